#!/usr/bin/env bash
# Installs what is missing, builds, creates a demo installation in demo/ (or $1)
# and converts its month of results for a payroll program (or $2).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
cli="${BUILD_DIR:-build}/src/cli/quilvarte-cli"
demo="${1:-demo}"
rm -rf "$demo"
"$cli" init-demo "$demo"
program="${2:-Paghe ZUCCHETTI}"
input=$(ls "$demo"/export/*_G.TXT | head -n 1)
echo
echo "Converting $input for \"$program\":"
"$cli" convert --home "$demo" --program "$program" --input "$input"
echo
echo "Output files in $demo/export:"
ls -l "$demo/export"
echo
echo "Other programs: $cli programs --home $demo"
