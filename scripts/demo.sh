#!/usr/bin/env bash
# Installs what is missing, builds, creates a demo installation in demo/ (or $1)
# and shows what a conversion there works with.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
cli="${BUILD_DIR:-build}/src/cli/quilvarte-cli"
demo="${1:-demo}"
rm -rf "$demo"
"$cli" init-demo "$demo"
echo
echo "Demo installation in $demo:"
find "$demo" -type f | sort
echo
echo "Payroll programs of the catalogue:"
"$cli" programs --home "$demo"
