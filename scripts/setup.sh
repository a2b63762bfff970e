#!/usr/bin/env bash
# Installs what the build and the tests need, when it is missing (Debian packages).
set -euo pipefail
packages=(g++ cmake make pkg-config libsqlite3-dev sqlite3 mdbtools mdbtools-dev libgtest-dev
          libgmock-dev libbenchmark-dev clang-format time qt6-base-dev libgl1-mesa-dev
          qt6-translations-l10n libtomlplusplus-dev libcli11-dev help2man dpkg-dev file
          libxlsxwriter-dev python3-openpyxl)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
