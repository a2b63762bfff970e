#!/usr/bin/env bash
# Many installations, as a service bureau converts them: N independent demo
# installations converted one after the other, then as parallel
# `quilvarte-cli convert` processes (xargs -P). Each installation has its own
# database, work table and lock, so nothing is shared but the machine.
#
# Usage: bench/installations_bench.sh [INSTALLATIONS] [EMPLOYEES] [PARALLEL]
#        (defaults: 8 installations of 1000 employees, parallel = number of cores)
# Environment:
#   CLI=PATH       time this quilvarte-cli instead of building one
#   BUILD_DIR=DIR  build folder of the Release build (default build-release)
set -euo pipefail
cd "$(dirname "$0")/.."
count="${1:-8}"
employees="${2:-1000}"
parallel="${3:-$(nproc)}"
build="${BUILD_DIR:-build-release}"
program="Paghe ZUCCHETTI"

if [ -n "${CLI:-}" ]; then
  cli="$CLI"
else
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUILVARTE_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" -j"$(nproc)" --target quilvarte-cli >/dev/null
  cli="$build/src/cli/quilvarte-cli"
fi
cli=$(realpath "$cli")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for ((i = 1; i <= count; i++)); do
  "$cli" init-demo "$work/ufficio$i" --employees "$employees" --month 2024-04 >/dev/null
done

# One conversion of one installation; its output goes beside its own files.
cat >"$work/convert.sh" <<EOF
#!/usr/bin/env bash
set -euo pipefail
home="\$1"
mkdir -p "\$home/paghe"
exec "$cli" convert --home "\$home" --program "$program" --input "\$(ls "\$home"/export/*_G.TXT)" \
  --out "\$home/paghe" --processing-date 30/04/2024 >/dev/null 2>&1
EOF
chmod +x "$work/convert.sh"

seconds() { /usr/bin/time -f %e "$@" 2>&1 >/dev/null | tail -n 1; }
homes() { for ((i = 1; i <= count; i++)); do echo "$work/ufficio$i"; done; }

one=$(seconds "$work/convert.sh" "$work/ufficio1")
sequential=$(seconds bash -c "$(declare -f homes); count=$count work=$work; homes | xargs -n 1 $work/convert.sh")
sums=$(md5sum "$work"/ufficio*/paghe/* | cut -c1-32 | sort | md5sum | cut -c1-12)
rm -rf "$work"/ufficio*/paghe
concurrent=$(seconds bash -c "$(declare -f homes); count=$count work=$work; homes | xargs -n 1 -P $parallel $work/convert.sh")
sums2=$(md5sum "$work"/ufficio*/paghe/* | cut -c1-32 | sort | md5sum | cut -c1-12)
[ "$sums" = "$sums2" ] || { echo "le uscite in parallelo differiscono" >&2; exit 1; }

echo "$count installazioni da $employees dipendenti, \"$program\", $(nproc) core"
awk -v o="$one" -v s="$sequential" -v c="$concurrent" -v n="$count" -v p="$parallel" 'BEGIN {
  printf "una conversione:            %6.2f s\n", o
  printf "in sequenza:                %6.2f s (%.1f installazioni/minuto)\n", s, n * 60 / s
  printf "in parallelo (xargs -P %d):  %6.2f s (%.1f installazioni/minuto, %.2fx)\n", p, c, n * 60 / c, s / c
}'
echo "uscite identiche nei due modi (md5 $sums)"
