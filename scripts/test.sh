#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; then builds the core, the
# command line and their tests once more under AddressSanitizer and
# UndefinedBehaviorSanitizer (in build-asan/) and runs those tests again; then the
# tests of the threaded parts under ThreadSanitizer (in build-tsan/).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j"$(nproc)"

# The window's tests ran above; the sanitizers watch the core, where the files are read.
asan="${ASAN_BUILD_DIR:-build-asan}"
BUILD_DIR="$asan" scripts/build.sh -DQUILVARTE_SANITIZE=ON -DQUILVARTE_BUILD_GUI=OFF \
  -DQUILVARTE_BUILD_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir "$asan" --output-on-failure -j"$(nproc)"

# The tests that run threads, under ThreadSanitizer (in build-tsan/, only their
# program built): the installation lock and the archive copy waited on while
# another thread holds the installation. The window's worker thread is not among
# them: Qt 6 hands queued calls over with futexes the sanitizer cannot see in an
# uninstrumented Qt, so every hand-over would be reported as a race.
tsan="${TSAN_BUILD_DIR:-build-tsan}"
BUILD_DIR="$tsan" BUILD_TARGETS=quilvarte_tests scripts/build.sh -DQUILVARTE_TSAN=ON \
  -DQUILVARTE_BUILD_GUI=OFF -DQUILVARTE_BUILD_BENCH=OFF
# The Access file is read by a forked child: the sanitizer in that child sees the
# parent's finished test thread as never joined and calls it a leak, which would
# end the child; leaks of threads are no race, so they are not reported here.
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:report_thread_leaks=0 \
  ctest --test-dir "$tsan" --output-on-failure -j"$(nproc)" \
  -R '^(InstallationLock\.|AttendanceArchive\.DbSyncWaits)'

