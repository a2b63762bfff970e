#!/usr/bin/env bash
# Installs what is missing, builds, and makes the Debian package of the window
# and the command line in build/ (or $BUILD_DIR): quilvarte_<version>_<arch>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
build="${BUILD_DIR:-build}"
cpack --config "$build/CPackConfig.cmake" -B "$build" >/dev/null
ls "$build"/quilvarte_*.deb
