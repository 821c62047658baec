#!/usr/bin/env bash
# `./quarnel run` as a user starts it on an X display without a window
# manager: its prefix leaves the windows unmanaged, so Esc closes the colour
# dialog at once (a managed window waits about 2 s for a manager at every
# hide); with a manager announced on the display, the next run puts Wine's
# default back. Needs DISPLAY (a bare Xvfb started with -noreset) and a fresh
# QUARNEL_WINEPREFIX from the environment.
# Usage: run_bare_display.sh SOURCE_DIR
set -uo pipefail

SRC=${1:?usage: run_bare_display.sh SOURCE_DIR}
LIMIT_MS=500
failures=0
RUN_PID=
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

: "${DISPLAY:?needs an X display}" "${QUARNEL_WINEPREFIX:?needs a private prefix}"
export WINEPREFIX=$QUARNEL_WINEPREFIX WINEDEBUG=-all

stop_program() {
  wineserver -k </dev/null >/dev/null 2>&1
  [ -n "$RUN_PID" ] && wait "$RUN_PID" 2>/dev/null
  RUN_PID=
}
trap stop_program EXIT

managed_value() {
  wine reg query 'HKCU\Software\Wine\X11 Driver' /v Managed </dev/null 2>/dev/null | tr -d '\r' |
    sed -n 's/.*Managed[[:space:]]*REG_SZ[[:space:]]*//p'
}

start_run() {
  "$SRC/quarnel" run </dev/null >"$QUARNEL_WINEPREFIX/run.log" 2>&1 &
  RUN_PID=$!
}

# The X id of the colour dialog once it shows.
wait_dialog() { timeout 120 xdotool search --sync --onlyvisible --name '^Color$' 2>/dev/null | head -n1; }

viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# ---- no window manager: unmanaged windows, Esc closes the dialog at once.
start_run
dialog=$(wait_dialog)
if [ -z "$dialog" ]; then
  fail "the colour dialog did not show"
  tail -20 "$QUARNEL_WINEPREFIX/run.log"
else
  [ "$(managed_value)" = N ] || fail "no window manager, yet Managed is '$(managed_value)', not N"
  sleep 1  # the dialog settles (first paint, focus)
  start=$(date +%s%N)
  xdotool key Escape
  while viewable "$dialog" && [ $(($(date +%s%N) - start)) -lt 5000000000 ]; do :; done
  ms=$((($(date +%s%N) - start) / 1000000))
  if viewable "$dialog"; then
    fail "the colour dialog is still open 5 s after Esc"
  elif [ "$ms" -ge $LIMIT_MS ]; then
    fail "the colour dialog took $ms ms to close on Esc (limit $LIMIT_MS ms)"
  else
    echo "ok: Esc closed the colour dialog in $ms ms"
  fi
  kill -0 "$RUN_PID" 2>/dev/null || fail "the program ended with the dialog"
fi
stop_program

# ---- a window manager runs: Wine's default again.
coproc MANAGER { /usr/bin/python3 "$SRC/tests/release/fake_window_manager.py"; }
read -r ready <&"${MANAGER[0]}"
[ "$ready" = ready ] || fail "the stand-in window manager did not start"
start_run
dialog=$(wait_dialog)
[ -n "$dialog" ] || fail "the colour dialog did not show with a window manager"
value=$(managed_value)
[ -z "$value" ] || fail "with a window manager Managed is still '$value'"
stop_program
exec {MANAGER[1]}>&-
wait "$MANAGER_PID" 2>/dev/null

if [ $failures -eq 0 ]; then echo "quarnel run on a bare display: all checks passed"; fi
exit $((failures > 0))
