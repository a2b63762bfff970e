#!/usr/bin/env bash
# Runs one fuzz target for a budget of CPU time, not wall time: on a shared
# machine a wall-clock limit gives a target whatever the others leave it.
# Stops the fuzzer with SIGINT (libFuzzer then prints its final figures) once
# its user+system time reaches the budget, and prints a one-line summary.
#
# Usage: fuzz/run.sh TARGET [CPU_SECONDS] [BUILD_DIR]
#   TARGET       results_line, code_file, installation_files or layout_files
#   CPU_SECONDS  default 600
#   BUILD_DIR    default build-fuzz
# New inputs found go to a scratch copy of the corpus; a crash leaves its
# input in the current folder (crash-*), to be fixed and added to the corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
target="$1"
budget="${2:-600}"
build="${3:-build-fuzz}"
binary="$build/fuzz/${target}_fuzz"
[ -x "$binary" ] || { echo "manca $binary: costruire con -DQUILVARTE_FUZZ=ON" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "fuzz/corpus/$target" "$work/corpus"
log="$work/fuzz.log"

"$binary" -print_final_stats=1 "$work/corpus" >"$log" 2>&1 &
pid=$!
ticks=$(getconf CLK_TCK)
cpu=0
while kill -0 "$pid" 2>/dev/null; do
  # Fields 14 and 15 of /proc/PID/stat: user and system time in clock ticks.
  if stat=$(cat "/proc/$pid/stat" 2>/dev/null); then
    read -r utime stime <<<"$(echo "${stat##*) }" | awk '{ print $12, $13 }')"
    cpu=$(((utime + stime) / ticks))
    if ((cpu >= budget)); then
      kill -INT "$pid"
      break
    fi
  fi
  sleep 5
done
status=0 # libFuzzer leaves with 72 when interrupted
wait "$pid" || status=$?
runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | grep -o '[0-9]*' || echo "?")
echo "$target: ${cpu} s CPU, $runs esecuzioni, copertura $cov, corpus $(ls "$work/corpus" | wc -l) file, uscita $status"
if grep -q -E 'ERROR: (libFuzzer|AddressSanitizer)|runtime error' "$log"; then
  grep -E -A20 'ERROR: (libFuzzer|AddressSanitizer)|runtime error' "$log" | head -n 40
  exit 1
fi
