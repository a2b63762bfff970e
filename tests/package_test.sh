#!/usr/bin/env bash
# The Debian package of this build: made by cpack from the build folder (it
# installs what the build made, compiling nothing), unpacked with dpkg -x into a
# scratch root, and run from there: --version, programs, and the demo
# conversion, whose file must be the same bytes as the build's own.
#
# package_test.sh CPACK BUILD_DIR BUILT_CLI EDITION WINDOW MANUAL_PAGE
#   WINDOW is the window's executable name, empty when the build has no window;
#   MANUAL_PAGE is ON when help2man made the manual page.
set -euo pipefail
cpack="$1" build="$2" built_cli="$3" edition="$4" window="$5" manual="$6"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cpack" --config "$build/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack"; }
deb=$(ls "$scratch"/package/quilvarte_*.deb)
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"
dpkg-deb --field "$deb" Depends
dpkg-deb --field "$deb" Depends | grep -q libsqlite3 || fail "no SQLite among the dependencies"
dpkg-deb --field "$deb" Depends | grep -q libmdb || fail "no mdbtools (libmdb) among the dependencies"
root="$scratch/root"
dpkg -x "$deb" "$root"

cli="$root/usr/bin/quilvarte-cli"
[ -x "$cli" ] || fail "usr/bin/quilvarte-cli missing"
version=$("$cli" --version)
echo "$version"
grep -qx "quilvarte-cli [0-9][0-9.]*" <<<"$version" || fail "--version without the version"
grep -qx "edizione $edition" <<<"$version" || fail "--version without the edition $edition"
programs=$("$cli" programs)
[ "$(wc -l <<<"$programs")" -eq 143 ] || fail "programs: $(wc -l <<<"$programs") lines, not 143"
grep -qxF "Paghe ZUCCHETTI°1" <<<"$programs" || fail "programs lacks Paghe ZUCCHETTI"

# The demo conversion, as scripts/demo.sh does it, by the package and by the build.
for who in package build; do
  run="$cli"
  [ "$who" = build ] && run="$built_cli"
  "$run" init-demo "$scratch/$who" >/dev/null
  input=$(ls "$scratch/$who"/export/*_G.TXT | head -n 1)
  "$run" convert --home "$scratch/$who" --program "Paghe ZUCCHETTI" --input "$input" \
    >"$scratch/$who.out" || fail "convert by the $who's quilvarte-cli"
  [ -s "$scratch/$who/export/TRRIPA.D" ] || fail "the $who's conversion wrote no TRRIPA.D"
done
cat "$scratch/package.out"
cmp "$scratch/package/export/TRRIPA.D" "$scratch/build/export/TRRIPA.D" ||
  fail "the packaged quilvarte-cli writes another file than the build's"

if [ "$manual" = ON ]; then
  page="$root/usr/share/man/man1/quilvarte-cli.1.gz"
  zcat "$page" | grep -q "^\.SH NAME" || fail "no manual page $page"
  zcat "$page" | grep -q "local/share/quilvarte" || fail "the manual page lacks the per-user folder"
fi
if [ -n "$window" ]; then
  [ -x "$root/usr/bin/$window" ] || fail "usr/bin/$window missing"
  [ -s "$root/usr/share/icons/hicolor/scalable/apps/quilvarte.svg" ] || fail "no icon"
  # The same window under every edition's name, each with its menu entry: the
  # edition is the name it is started by.
  for name in quilvarte60 quilvarte70 quilvarte80; do
    desktop="$root/usr/share/applications/$name.desktop"
    grep -qx "Exec=$name" "$desktop" || fail "$desktop does not start $name"
    grep -qx "Icon=quilvarte" "$desktop" || fail "$desktop names no icon"
    # --version and --help need no display.
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$root/usr/bin/$name" --version |
      grep -qx "Quilvarte [0-9][0-9.]* edizione ${name^^}" || fail "$name --version"
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$root/usr/bin/$name" --help |
      grep -q "^Uso: .*--home CARTELLA" || fail "$name --help"
  done
  # Started from usr/bin without --home, the window takes the user's folder and
  # makes it; it then stays on its start-up message until stopped.
  HOME="$scratch/user" XDG_DATA_HOME="" QT_QPA_PLATFORM=offscreen \
    timeout 3 "$root/usr/bin/$window" >/dev/null 2>&1 || true
  [ -d "$scratch/user/.local/share/quilvarte" ] ||
    fail "the installed window made no ~/.local/share/quilvarte"
fi
echo "package ok"
