#!/usr/bin/env bash
# The released skintool.exe under Wine against the Linux build on the
# built-in skin: the same version, the same model printed (text and JSON; the
# Windows console program ends its lines in CRLF), the same pictures byte for
# byte, the same refusal of a bad request. Needs a Wine prefix (WINEPREFIX).
# Usage: skintool_wine.sh SKINTOOL_EXE NATIVE_SKINTOOL SOURCE_DIR
set -uo pipefail

[ $# -eq 3 ] || { echo "usage: skintool_wine.sh SKINTOOL_EXE NATIVE_SKINTOOL SOURCE_DIR" >&2; exit 2; }
exe=$(realpath "$1") native=$(realpath "$2") src=$(realpath "$3")
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d /tmp/qn-skintool.XXXXXX)
trap 'rm -rf "$work"' EXIT
export WINEDEBUG=-all
cp "$src/skins/AlterMetro.asz" "$work/"
cd "$work" || exit 1

# Each case: a name and the arguments; OUT stands for the picture written.
while IFS='|' read -r name args; do
  # shellcheck disable=SC2086
  "$native" ${args//OUT/$name-linux.png} >"$name-linux.txt" 2>"$name-linux.err"
  linux=$?
  # shellcheck disable=SC2086
  wine "$exe" ${args//OUT/$name-wine.png} </dev/null 2>"$name-wine.err" | tr -d '\r' >"$name-wine.txt"
  windows=${PIPESTATUS[0]}
  [ "$linux" = "$windows" ] || fail "$name: exit code $windows under Wine, $linux on Linux"
  cmp -s "$name-linux.txt" "$name-wine.txt" || fail "$name: the printed text differs: $(diff "$name-linux.txt" "$name-wine.txt" | head -5 | cut -c1-160)"
  if [ -f "$name-linux.png" ] || [ -f "$name-wine.png" ]; then
    cmp -s "$name-linux.png" "$name-wine.png" || fail "$name: the pictures differ"
  fi
  if [ "$linux" != 0 ]; then
    [ "$(tr -d '\r' <"$name-wine.err")" = "$(cat "$name-linux.err")" ] || fail "$name: the error messages differ"
  fi
done <<'CASES'
version|--version
info|info AlterMetro.asz
json|info AlterMetro.asz --json
edit|render AlterMetro.asz --section EDIT --size 129x26 --state 1 OUT
button|render AlterMetro.asz --section BUTTON --size 75x25 --state 2 --background 0x336699 OUT
frame|frame AlterMetro.asz --size 130x125 --style tool OUT
badsize|render AlterMetro.asz --section EDIT --size 0x10 OUT
CASES

grep -q '"ClassName":"TB_BTN"' json-wine.txt || fail "the JSON model under Wine lacks the last section"
[ -s edit-wine.png ] || fail "render wrote no picture under Wine"
if [ $failures -eq 0 ]; then echo "skintool.exe under Wine: the same output as on Linux"; fi
exit $((failures > 0))
