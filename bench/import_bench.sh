#!/usr/bin/env bash
# Import speed: the work-table import of the daily file of a demo installation,
# against the sqlite3 command-line tool importing the same rows as CSV into a
# table of the same columns, measured in the same run.
# Usage: bench/import_bench.sh [EMPLOYEES]   (default 5000)
set -euo pipefail
cd "$(dirname "$0")/.."
employees="${1:-5000}"
build=build-release
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUILVARTE_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target quilvarte-cli quilvarte_import_run >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/src/cli/quilvarte-cli" init-demo "$work/demo" --employees "$employees" >/dev/null
input=$(ls "$work"/demo/export/*_G.TXT)
lines=$(wc -l < "$input")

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

best() { sort -n | head -n 1; }
sqlite_times=(); import_times=()
for run in 1 2 3; do
  rm -f "$work/base.db"
  sqlite3 "$work/base.db" "CREATE TABLE PAGHE (IDDipendente INTEGER, Datarisultato TEXT, Codice SMALLINT, Dataris TEXT, CodiceFiscale TEXT, CodiceMeccano TEXT, Nominativo TEXT, Risultato TEXT, Reparto TEXT, Matricola TEXT, Funzione TEXT, Livello TEXT, DesAzienda TEXT, CodiceMeccano2 TEXT, NumeroBadge TEXT, Ordinamento INTEGER);"
  s=$( { /usr/bin/time -f "%e %M" sqlite3 "$work/base.db" ".mode csv" ".import $work/rows.csv PAGHE" ; } 2>&1 | tail -n 1)
  sqlite_times+=("$s")
  q=$( { /usr/bin/time -f "%e %M" "$build/bench/quilvarte_import_run" "$work/demo" "$input" >"$work/import.out"; } 2>&1 | tail -n 1)
  import_times+=("$q")
done
sq=$(printf '%s\n' "${sqlite_times[@]}" | sort -n | sed -n 2p)
qi=$(printf '%s\n' "${import_times[@]}" | sort -n | sed -n 2p)
sq_s=${sq% *}; qi_s=${qi% *}
echo "file: $lines lines ($(du -h "$input" | cut -f1)), $employees employees"
echo "quilvarte import (median of 3): ${qi_s} s, peak ${qi#* } KB, $(cat "$work/import.out")"
echo "sqlite3 .import  (median of 3): ${sq_s} s, peak ${sq#* } KB"
python3 -c "print('ratio: %.2f' % ($qi_s / $sq_s))"
