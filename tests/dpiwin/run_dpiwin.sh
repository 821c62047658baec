#!/usr/bin/env bash
# Runs the scaling checks once per DPI, each on a Wine prefix whose system DPI
# is set to it. The prefix and the virtual display are this script's own
# (a display large enough for the gallery at 200 %), so the rest of a test
# run keeps its 96-DPI prefix untouched.
# Usage: run_dpiwin.sh path/to/dpiwin_tests.exe [dpi...]  (default: 144 192)
set -uo pipefail

EXE=${1:?usage: run_dpiwin.sh dpiwin_tests.exe [dpi...]}
shift
DPIS=("$@")
[ ${#DPIS[@]} -gt 0 ] || DPIS=(144 192)
SKIP=77

for tool in wine wineserver xvfb-run; do
  command -v "$tool" >/dev/null || { echo "dpiwin: $tool not installed, skipping"; exit $SKIP; }
done
[ -f "$EXE" ] || { echo "dpiwin: $EXE not found"; exit 1; }

PREFIX=$(mktemp -d /tmp/qn-dpiwin.XXXXXX)
trap 'rm -rf "$PREFIX"' EXIT
export WINEPREFIX=$PREFIX WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export QN_DPIWIN_EXE=$EXE

# The system DPI is read when the Wine server starts: set it, then start one.
xvfb-run -a -s "-screen 0 2560x2048x24" bash -c '
  wineserver -p </dev/null >/dev/null 2>&1
  wine wineboot -i </dev/null >/dev/null 2>&1
  # No window manager here: unmanaged windows close without waiting for one.
  wine reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /t REG_SZ /d N /f </dev/null >/dev/null 2>&1
  status=0
  for dpi in "$@"; do
    wine reg add "HKCU\\Control Panel\\Desktop" /v LogPixels /t REG_DWORD /d "$dpi" /f </dev/null >/dev/null 2>&1
    wine reg add "HKLM\\System\\CurrentControlSet\\Hardware Profiles\\Current\\Software\\Fonts" \
      /v LogPixels /t REG_DWORD /d "$dpi" /f </dev/null >/dev/null 2>&1
    wineserver -k </dev/null >/dev/null 2>&1
    wineserver -w </dev/null >/dev/null 2>&1
    wineserver -p </dev/null >/dev/null 2>&1
    echo "== $dpi DPI"
    QN_EXPECT_DPI=$dpi timeout 280 wine "$QN_DPIWIN_EXE" --gtest_color=no </dev/null || status=1
  done
  wineserver -k </dev/null >/dev/null 2>&1
  exit $status' dpiwin "${DPIS[@]}"
