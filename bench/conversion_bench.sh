#!/usr/bin/env bash
# Whole-conversion speed: `quilvarte-cli convert` timed as a whole process on
# demo installations, against two baselines measured in the same run on the
# same rows: the sqlite3 command-line tool importing them as CSV into a table
# of the same columns, and a plain `cat` of the exported file to /dev/null.
# Each measure is the median of RUNS runs; the runs of the programs and of the
# baselines alternate, so that the load of a busy machine falls on all of them.
#
# Usage: bench/conversion_bench.sh [EMPLOYEES...]      (default: 5000 20000)
# Environment:
#   RUNS=N         runs of each measure (default 3)
#   BUILD_DIR=DIR  build folder of the Release build (default build-release)
#   CLI=PATH       time this quilvarte-cli instead of building one
#   WINDOW=PATH    time the first program along the window's path with this
#                  quilvarte_window_run too (built beside the CLI when Qt is there)
#   KEEP=DIR       keep the installations and the outputs in DIR
set -euo pipefail
cd "$(dirname "$0")/.."
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(5000 20000)
runs="${RUNS:-3}"
build="${BUILD_DIR:-build-release}"
programs=("Paghe ZUCCHETTI" "Paghe Team System Lyra" "PROVAGENERICO")
month=2024-04
processing_date=30/04/2024

if [ -n "${CLI:-}" ]; then
  cli="$CLI"
else
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUILVARTE_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" -j"$(nproc)" --target quilvarte-cli >/dev/null
  cli="$build/src/cli/quilvarte-cli"
  if cmake --build "$build" -j"$(nproc)" --target quilvarte_window_run >/dev/null 2>&1; then
    WINDOW="${WINDOW:-$build/bench/quilvarte_window_run}"
  fi
fi
window="${WINDOW:-}"

if [ -n "${KEEP:-}" ]; then
  work="$KEEP"
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi

# Runs a command under /usr/bin/time -v and prints "SECONDS PEAK_KB".
measure() {
  local report="$work/time.txt"
  if ! /usr/bin/time -v -o "$report" "$@" >"$work/cmd.out" 2>"$work/cmd.err"; then
    echo "fallito: $*" >&2
    cat "$work/cmd.err" >&2
    exit 1
  fi
  awk -F': ' '
    /Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i] }
    /Maximum resident set size/ { kb = $2 }
    END { printf "%.2f %d\n", s, kb }' "$report"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for employees in "${sizes[@]}"; do
  home="$work/demo$employees"
  rm -rf "$home"
  "$cli" init-demo "$home" --employees "$employees" --month "$month" >/dev/null
  input=$(ls "$home"/export/*_G.TXT)
  lines=$(wc -l <"$input")

  # The same rows as CSV, with the columns the import stores.
  python3 - "$input" "$work/rows.csv" <<'PY'
import csv, sys
src, dst = sys.argv[1], sys.argv[2]
with open(src, encoding='cp1252', newline='') as f, open(dst, 'w', newline='', encoding='utf-8') as o:
    w = csv.writer(o)
    for n, line in enumerate(f, 1):
        l = line.rstrip('\r\n')
        d = l[74:82]
        w.writerow([int(l[214:219] or 0), d, int(l[71:74]), d[6:8] + '/' + d[4:6] + '/' + d[2:4],
                    l[5:21], l[21:31], l[31:71], l[82:88], l[88:108], l[108:118], l[118:138],
                    l[138:148], l[148:198], l[194:214], str(int(l[0:5])), n])
PY

  declare -A times=() peaks=()
  record() { times[$1]+="${2% *} "; peaks[$1]+="${2#* } "; }
  for ((run = 1; run <= runs; run++)); do
    record cat "$(measure cat "$input")"
    rm -f "$work/base.db"
    sqlite3 "$work/base.db" "CREATE TABLE PAGHE (IDDipendente INTEGER, Datarisultato TEXT, Codice SMALLINT, Dataris TEXT, CodiceFiscale TEXT, CodiceMeccano TEXT, Nominativo TEXT, Risultato TEXT, Reparto TEXT, Matricola TEXT, Funzione TEXT, Livello TEXT, DesAzienda TEXT, CodiceMeccano2 TEXT, NumeroBadge TEXT, Ordinamento INTEGER);"
    record sqlite "$(measure sqlite3 "$work/base.db" ".mode csv" ".import $work/rows.csv PAGHE")"
    for p in "${programs[@]}"; do
      out="$work/out$employees/$p"
      rm -rf "$out"
      mkdir -p "$out"
      record "$p" "$(measure "$cli" convert --home "$home" --program "$p" --input "$input" \
        --out "$out" --processing-date "$processing_date")"
    done
    if [ -n "$window" ]; then
      p="${programs[0]}"
      out="$work/out$employees/finestra"
      rm -rf "$out"
      mkdir -p "$out"
      record finestra "$(QT_QPA_PLATFORM=offscreen measure "$window" "$home" "$p" "$input" "$out" \
        "$processing_date")"
    fi
  done

  sq=$(printf '%s\n' ${times[sqlite]} | median)
  echo
  echo "$employees dipendenti: $lines righe giornaliere ($(du -h "$input" | cut -f1)), mediana di $runs esecuzioni"
  printf '%-26s %9s %9s %12s %10s  %s\n' "" "secondi" "/sqlite3" "righe/s" "picco MB" "uscita"
  names=(cat sqlite "${programs[@]}")
  [ -n "$window" ] && names+=(finestra)
  for name in "${names[@]}"; do
    s=$(printf '%s\n' ${times[$name]} | median)
    kb=$(printf '%s\n' ${peaks[$name]} | sort -n | tail -n 1)
    case $name in
      cat) label="cat > /dev/null"; file="" ;;
      sqlite) label="sqlite3 .import"; file="" ;;
      finestra) label="finestra: ${programs[0]}"; file=$(ls "$work/out$employees/finestra") ;;
      *) label="$name"; file=$(ls "$work/out$employees/$name") ;;
    esac
    detail=""
    if [ -n "$file" ]; then
      detail="$file $(stat -c %s "$work/out$employees/$name/$file") byte, md5 $(md5sum <"$work/out$employees/$name/$file" | cut -c1-12)"
    fi
    awk -v l="$label" -v s="$s" -v q="$sq" -v n="$lines" -v kb="$kb" -v d="$detail" 'BEGIN {
      printf "%-26s %9.2f %9.2f %12d %10.1f  %s\n", l, s, s / q, (s > 0 ? n / s : 0), kb / 1024, d }'
  done
  if [ -n "$window" ]; then
    w=$(printf '%s\n' ${times[finestra]} | median)
    c=$(printf '%s\n' ${times[${programs[0]}]} | median)
    awk -v w="$w" -v c="$c" 'BEGIN { printf "finestra / riga di comando: %.2f\n", w / c }'
  fi
  unset times peaks
done
