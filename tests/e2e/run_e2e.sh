#!/usr/bin/env bash
# End-to-end run of the program as a user starts it: real X input drives the
# system colour chooser (scenarios 1-4, QUARNEL_SYSTEM_CHOOSER=1) and the
# skinned colour dialog (scenarios 5-7), the clipboard is read from the Linux
# side, settings.ini is checked while the program runs and after exit, and
# the /export and /import command lines run without a window (scenario 7). Needs DISPLAY and a Wine prefix
# from the environment.
# Usage: run_e2e.sh path/to/quarnel.exe
set -uo pipefail

EXE=${1:?usage: run_e2e.sh quarnel.exe}
SKIP=77
CHOOSER_TITLE='^Color$'

for tool in wine xdotool xclip xte display; do
  command -v "$tool" >/dev/null || { echo "e2e: $tool not installed, skipping"; exit $SKIP; }
done
[ -n "${DISPLAY:-}" ] || { echo "e2e: no DISPLAY, skipping"; exit $SKIP; }
[ -f "$EXE" ] || { echo "e2e: $EXE not found"; exit 1; }

WORK=$(mktemp -d /tmp/qn-e2e.XXXXXX)
PID=
CLIP_PID=
OTHER_PID=
failures=0

cleanup() {
  xte 'keyup Shift_L' 'keyup Shift_R' 2>/dev/null || true
  if [ -n "$PID" ] && kill -0 "$PID" 2>/dev/null; then kill "$PID" 2>/dev/null; wait "$PID" 2>/dev/null; fi
  [ -n "$CLIP_PID" ] && kill "$CLIP_PID" 2>/dev/null
  [ -n "$OTHER_PID" ] && kill "$OTHER_PID" 2>/dev/null
  # A program started through a wrapper outlives the wrapper's kill: leave no
  # window behind for the test programs that run next on this display.
  pkill -f "${WORK##*/}" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
START=$SECONDS
check_eq() {  # what, expected, actual
  if [ "$2" == "$3" ]; then echo "ok: $1 = '$3'"; else fail "$1: expected '$2', got '$3'"; fi
}

# Starts a fresh copy of the program in its own folder; $2 = settings.ini
# content or ""; $3 = "skinned" for the skinned dialog, else the system chooser.
start_program() {
  local dir=$1 settings=$2 system=1
  [ "${3:-}" == skinned ] && system=0
  rm -rf "$dir" && mkdir -p "$dir"
  cp "$EXE" "$dir/quarnel.exe"
  [ -n "$settings" ] && printf '%s' "$settings" >"$dir/settings.ini"
  (cd "$dir" && QUARNEL_SYSTEM_CHOOSER=$system exec wine "$dir/quarnel.exe" </dev/null >"$dir/out.log" 2>&1) &
  PID=$!
}

# Waits for the chooser window and prints its X id.
wait_chooser() {
  timeout 60 xdotool search --sync --onlyvisible --name "$CHOOSER_TITLE" 2>/dev/null | head -n1
}

# Types red, green and blue into the chooser's fields (Alt+R focuses the red
# field through its label; Tab moves on and selects the next field's text).
type_rgb() {  # window, r, g, b
  local w=$1
  timeout 20 xdotool windowfocus --sync "$w" || return 1
  sleep 0.3
  xdotool key --window "$w" --clearmodifiers alt+r
  sleep 0.2
  xdotool key ctrl+a && xdotool type --delay 50 "$2"
  xdotool key Tab && xdotool type --delay 50 "$3"
  xdotool key Tab && xdotool type --delay 50 "$4"
  sleep 0.3
}

confirm() { timeout 20 xdotool windowfocus --sync "$1" key Return; }

# Puts a marker on the clipboard so a stale value from an earlier run cannot pass.
reset_clipboard() {  # [text, the marker by default]
  [ -n "$CLIP_PID" ] && kill "$CLIP_PID" 2>/dev/null
  printf '%s' "${1:-e2e-marker}" | timeout 120 xclip -quiet -i -selection clipboard >/dev/null 2>&1 &
  CLIP_PID=$!
  sleep 0.3
}

# Waits until the chooser window is gone (closing it takes a moment under Wine).
wait_chooser_gone() {  # window
  local i
  for ((i = 0; i < 150; i++)); do
    xdotool getwindowname "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}

# Polls the clipboard for the expected text for up to 10 s; prints what it last read.
read_clipboard() {  # expected
  local i v=
  for ((i = 0; i < 50; i++)); do
    v=$(timeout 5 xclip -o -selection clipboard 2>/dev/null)
    [ "$v" == "$1" ] && break
    sleep 0.2
  done
  printf '%s' "$v"
}

wait_exit() {  # seconds
  local i
  for ((i = 0; i < $1 * 10; i++)); do
    kill -0 "$PID" 2>/dev/null || { wait "$PID" 2>/dev/null; PID=; return 0; }
    sleep 0.1
  done
  return 1
}

# The tool window: the program's visible window with the empty caption.
main_window() {
  local w
  for w in $(timeout 20 xdotool search --sync --onlyvisible --class 'quarnel.exe' 2>/dev/null); do
    if [ -z "$(xdotool getwindowname "$w" 2>/dev/null)" ]; then
      echo "$w"
      return
    fi
  done
}

settings_value() {  # dir, section, key
  tr -d '\r' <"$1/settings.ini" | awk -v s="[$2]" -v k="$3" '
    /^\[/ { in_s = ($0 == s); next }
    in_s && index($0, k "=") == 1 { print substr($0, length(k) + 2); exit }'
}

# ---- 1: first run, auto-close off: confirm a colour, read the clipboard,
#         close the window, check the written settings.
echo "== scenario 1: first run, confirm #3C3D3D, close by hand"
D1=$WORK/run1
reset_clipboard
start_program "$D1" ""
W=$(wait_chooser)
if [ -z "$W" ]; then
  fail "colour chooser did not appear"
else
  type_rgb "$W" 60 61 61 || fail "could not focus the chooser"
  confirm "$W" || fail "could not confirm the chooser"
  wait_chooser_gone "$W" || fail "chooser still open after Return"
  sleep 0.5
  if kill -0 "$PID" 2>/dev/null; then
    check_eq "clipboard" "#3C3D3D" "$(read_clipboard '#3C3D3D')"
    M=$(main_window)
    if [ -z "$M" ]; then
      fail "main window not found"
    else
      # First run: right edge of the screen, bottom on the work area (Xvfb has no task bar).
      eval "$(xdotool getwindowgeometry --shell "$M")"
      read -r SW SH < <(xdotool getdisplaygeometry)
      check_eq "window right edge" "$SW" "$((X + WIDTH))"
      check_eq "window bottom" "$SH" "$((Y + HEIGHT))"
      WX=$X WY=$Y
      # A click on the swatch opens the chooser again; Escape cancels and changes nothing.
      xdotool mousemove --sync $((X + 30)) $((Y + HEIGHT - 30)) click 1
      W2=$(wait_chooser)
      if [ -z "$W2" ]; then
        fail "click on the swatch did not open the chooser"
      else
        timeout 20 xdotool windowfocus --sync "$W2" key Escape
        wait_chooser_gone "$W2" || fail "chooser still open after Escape"
        sleep 0.5
        check_eq "clipboard after cancel" "#3C3D3D" "$(read_clipboard '#3C3D3D')"
      fi
      timeout 20 xdotool windowfocus --sync "$M" key alt+F4
    fi
    wait_exit 30 || fail "program did not exit after Alt+F4"
  else
    fail "program exited although AUTOCLOSE is off"
  fi
  if [ -f "$D1/settings.ini" ]; then
    check_eq "AUTOCLOSE" "0" "$(settings_value "$D1" SYS AUTOCLOSE)"
    check_eq "X" "${WX:-?}" "$(settings_value "$D1" POS X)"
    check_eq "Y" "${WY:-?}" "$(settings_value "$D1" POS Y)"
    check_eq "key order" "[COLORS] HISTORY [POS] X Y [SYS] AUTOCLOSE" \
      "$(tr -d '\r' <"$D1/settings.ini" | sed -n 's/=.*//p; /^\[/p' | grep -v '^$' | tr '\n' ' ' | sed 's/ $//')"
  else
    fail "settings.ini not written"
  fi
fi

# ---- 2: auto-close on: confirming the chooser ends the program by itself.
echo "== scenario 2: AUTOCLOSE=1, confirm, program exits"
D2=$WORK/run2
start_program "$D2" $'[POS]\r\nX=100\r\nY=120\r\n[SYS]\r\nAUTOCLOSE=1\r\n'
W=$(wait_chooser)
if [ -z "$W" ]; then
  fail "colour chooser did not appear"
else
  type_rgb "$W" 255 0 128 || fail "could not focus the chooser"
  confirm "$W" || fail "could not confirm the chooser"
  if wait_exit 30; then
    echo "ok: program exited by itself"
    check_eq "AUTOCLOSE" "1" "$(settings_value "$D2" SYS AUTOCLOSE)"
    check_eq "X" "100" "$(settings_value "$D2" POS X)"
    check_eq "Y" "120" "$(settings_value "$D2" POS Y)"
  else
    fail "program still running after confirming with AUTOCLOSE=1"
  fi
fi

# ---- 3: auto-close on, left Shift held while confirming: it stays open.
echo "== scenario 3: AUTOCLOSE=1 with left Shift held, program stays"
D3=$WORK/run3
reset_clipboard
start_program "$D3" $'[SYS]\r\nAUTOCLOSE=1\r\n'
W=$(wait_chooser)
if [ -z "$W" ]; then
  fail "colour chooser did not appear"
else
  type_rgb "$W" 1 2 3 || fail "could not focus the chooser"
  timeout 20 xdotool windowfocus --sync "$W"
  # Left Shift stays down until the chooser is gone and the program has
  # read the key state after confirming.
  xte 'keydown Shift_L' 'key Return'
  wait_chooser_gone "$W" || fail "chooser still open after Return"
  clip=$(read_clipboard '#010203')
  sleep 0.5
  xte 'keyup Shift_L'
  sleep 1
  if kill -0 "$PID" 2>/dev/null; then
    echo "ok: program stays open with left Shift"
    check_eq "clipboard" "#010203" "$clip"
    M=$(main_window)
    [ -n "$M" ] && timeout 20 xdotool windowfocus --sync "$M" key alt+F4
    wait_exit 30 || fail "program did not exit after Alt+F4"
  else
    fail "program closed although left Shift was held"
  fi
fi

# ---- 4: auto-close on, right Shift held: only the left key keeps it open.
echo "== scenario 4: AUTOCLOSE=1 with right Shift held, program exits"
D4=$WORK/run4
start_program "$D4" $'[SYS]\r\nAUTOCLOSE=1\r\n'
W=$(wait_chooser)
if [ -z "$W" ]; then
  fail "colour chooser did not appear"
else
  timeout 20 xdotool windowfocus --sync "$W"
  xte 'keydown Shift_R' 'key Return'
  wait_chooser_gone "$W" || fail "chooser still open after Return"
  sleep 0.5
  xte 'keyup Shift_R'
  if wait_exit 30; then
    echo "ok: program exited with right Shift held"
  else
    fail "program stayed open although only right Shift was held"
  fi
fi

# ---- 5: the skinned dialog. Its X window is its client area, so dialog
#         coordinates below are client coordinates of the form.
echo "== scenario 5: skinned dialog: OK, palette, double click, typed codes, custom colour, Esc, screen pick, clamped number, typed CSS, context-menu paste, alpha"

dialog_origin() {  # window; sets DX DY to its client area's origin
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  # The dialog has a window region, so its X window is the whole window,
  # frame included: the client area starts 3 pixels in and 22 down (the
  # dialog frame and the caption of Wine's default metrics).
  DX=$((X + 3)) DY=$((Y + 22))
}
click_in() {  # window, x, y [, clicks]
  dialog_origin "$1"
  xdotool mousemove --sync $((DX + $2)) $((DY + $3)) click --repeat "${4:-1}" --delay 80 1
  sleep 0.2
}
main_cell() { echo $((17 + 27 * ($1 % 8))) $((37 + 27 * ($1 / 8))); }   # index -> x y
custom_cell() { echo $((17 + 27 * ($1 % 8))) $((221 + 27 * ($1 / 8))); }
OK_BUTTON="41 432" HEX_FIELD="177 312" DECIMAL_FIELD="177 333" PICKER_BUTTON="38 324" ADD_CUSTOM="112 364"
RED_FIELD="510 285" SELECTED_SHAPE="299 310"
# The screen's pixel at a client point of the dialog, as srgb(r,g,b).
dialog_pixel() {  # window, x, y
  dialog_origin "$1"
  import -window root -crop 1x1+$((DX + $2))+$((DY + $3)) -format '%[pixel:p{0,0}]' info: 2>/dev/null
}
# Replaces a field's text by typing, as a user would.
type_into() {  # window, x, y, text
  click_in "$1" "$2" "$3"
  xdotool key Home shift+End Delete Home
  xdotool type --delay 40 "$4"
  sleep 0.3
}
open_from_swatch() {  # prints the dialog's window id
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$M")"
  xdotool mousemove --sync $((X + 30)) $((Y + HEIGHT - 30)) click 1
  wait_chooser
}
# Ends the dialog with the given action and checks the clipboard.
expect_clip() {  # what, window, expected
  wait_chooser_gone "$2" || fail "$1: dialog still open"
  check_eq "$1" "$3" "$(read_clipboard "$3")"
}

D5=$WORK/run5
reset_clipboard
start_program "$D5" "" skinned
W=$(wait_chooser)
if [ -z "$W" ]; then
  fail "skinned dialog did not open by itself"
else
  check_eq "dialog title" "Color" "$(xdotool getwindowname "$W")"
  click_in "$W" $OK_BUTTON
  expect_clip "OK on the first dialog" "$W" "#FFFFFF"
  M=$(main_window)
  [ -n "$M" ] || fail "main window not found"
fi
if [ -n "${M:-}" ]; then
  W=$(open_from_swatch)
  click_in "$W" $(main_cell 28)
  click_in "$W" $OK_BUTTON
  expect_clip "palette click" "$W" "#FF0000"

  W=$(open_from_swatch)
  click_in "$W" $(main_cell 1) 2
  expect_clip "palette double click" "$W" "#80FFFF"

  W=$(open_from_swatch)
  type_into "$W" $HEX_FIELD 3c3d3d
  confirm "$W"
  expect_clip "typed hex, Enter" "$W" "#3C3D3D"

  W=$(open_from_swatch)
  type_into "$W" $DECIMAL_FIELD 1193046
  click_in "$W" $OK_BUTTON
  expect_clip "typed decimal" "$W" "#563412"

  # A custom colour added and the dialog cancelled: the clipboard stays, the
  # colour comes back and is offered on the next open.
  W=$(open_from_swatch)
  click_in "$W" $(main_cell 12)
  click_in "$W" $ADD_CUSTOM
  timeout 20 xdotool windowfocus --sync "$W" key Escape
  expect_clip "Esc leaves the clipboard" "$W" "#563412"
  W=$(open_from_swatch)
  click_in "$W" $(custom_cell 0)
  click_in "$W" $OK_BUTTON
  expect_clip "custom colour offered again" "$W" "#FFFF00"

  # The screen picker takes a pixel of another program's window.
  display -geometry +40+40 -size 120x120 xc:'#1E90C8' &
  OTHER_PID=$!
  shown=
  for ((i = 0; i < 50; i++)); do
    [ "$(import -window root -crop 1x1+100+100 -format '%[pixel:p{0,0}]' info: 2>/dev/null)" == 'srgb(30,144,200)' ] && { shown=1; break; }
    sleep 0.2
  done
  if [ -z "$shown" ]; then
    fail "the other window did not appear"
  else
    W=$(open_from_swatch)
    click_in "$W" $PICKER_BUTTON
    sleep 0.5
    xdotool mousemove --sync 100 100 click 1
    sleep 0.5
    if xdotool getwindowname "$W" >/dev/null 2>&1; then
      echo "ok: the dialog stays open after a pick"
      confirm "$W"
      expect_clip "screen pick" "$W" "#1E90C8"
    else
      fail "the dialog closed on a pick"
    fi
  fi
  kill "$OTHER_PID" 2>/dev/null
  OTHER_PID=

  # A number out of range is taken clamped and shown so: Red 300, Tab.
  W=$(open_from_swatch)
  type_into "$W" $RED_FIELD 300
  xdotool key Tab
  click_in "$W" $RED_FIELD
  xdotool key Home shift+End ctrl+c
  check_eq "Red 300, Tab: the field" "255" "$(read_clipboard 255)"
  confirm "$W"
  expect_clip "Red 300, Tab: the colour" "$W" "#FF90C8"

  # CSS typed key by key into the hex field: no colour until it is complete.
  W=$(open_from_swatch)
  type_into "$W" $HEX_FIELD "rgb(10 20 3"
  check_eq "half-typed rgb(10 20 3" "srgb(255,144,200)" "$(dialog_pixel "$W" $SELECTED_SHAPE)"
  xdotool type --delay 40 "0)"
  sleep 0.3
  check_eq "typed rgb(10 20 30)" "srgb(10,20,30)" "$(dialog_pixel "$W" $SELECTED_SHAPE)"
  confirm "$W"
  expect_clip "typed rgb(10 20 30), Enter" "$W" "#0A141E"

  # "Paste" from the edit box's own context menu repaints the swatch, before
  # any key comes up: the menu's P is still held when the swatch is read.
  reset_clipboard "#123456"
  eval "$(xdotool getwindowgeometry --shell "$M")"
  xdotool mousemove --sync $((X + 60)) $((Y + HEIGHT - 90)) click 1
  xdotool key Home shift+End
  xdotool click 3
  sleep 0.5
  xdotool keydown p
  sleep 0.5
  check_eq "swatch after Paste from the context menu" "srgb(18,52,86)" \
    "$(import -window root -crop 1x1+$((X + 30))+$((Y + HEIGHT - 30)) -format '%[pixel:p{0,0}]' info: 2>/dev/null)"
  xdotool keyup p
  reset_clipboard
  W=$(open_from_swatch)
  confirm "$W"
  expect_clip "the pasted code seeds the dialog" "$W" "#123456"

  # A translucent colour keeps its alpha byte on the clipboard.
  W=$(open_from_swatch)
  type_into "$W" $HEX_FIELD FF800080
  confirm "$W"
  expect_clip "typed translucent hex, Enter" "$W" "#FF800080"

  timeout 20 xdotool windowfocus --sync "$M" key alt+F4
  wait_exit 30 || fail "program did not exit after Alt+F4"
fi

# ---- 6: auto-close on, started as ./quarnel run starts it: the code copied
#         in FORMAT is still on the clipboard 10 s after the program ended.
echo "== scenario 6: AUTOCLOSE=1 FORMAT=rgb, pick, exit, clipboard kept"
D6=$WORK/run6
reset_clipboard
rm -rf "$D6" && mkdir -p "$D6" && cp "$EXE" "$D6/quarnel.exe"
printf '[SYS]\r\nAUTOCLOSE=1\r\nFORMAT=rgb\r\n' >"$D6/settings.ini"
KEEPER=$(dirname "$0")/../../tools/keep-clipboard.sh
(cd "$D6" && QUARNEL_SYSTEM_CHOOSER=0 exec "$KEEPER" wine "$D6/quarnel.exe" </dev/null >"$D6/out.log" 2>&1) &
PID=$!
W=$(wait_chooser)
if [ -z "$W" ]; then
  fail "skinned dialog did not open by itself"
  kill -0 "$PID" 2>/dev/null || echo "the program had ended"
  sed 's/^/  out.log: /' "$D6/out.log"
else
  type_into "$W" $HEX_FIELD FF800080
  timeout 20 xdotool windowfocus --sync "$W" key Return
  if wait_exit 60; then
    echo "ok: program exited by itself"
    sleep 10
    check_eq "clipboard 10 s after exit" "rgb(255 128 0 / 50.2%)" "$(timeout 5 xclip -o -selection clipboard 2>/dev/null)"
  else
    fail "program still running after confirming with AUTOCLOSE=1"
  fi
fi

# ---- 7: colours that stay: a pick is in settings.ini while the program
#         runs, "Recent colours" copies an earlier pick again, a custom colour
#         survives a restart, and /export and /import run without a window.
echo "== scenario 7: history, recent colours, custom colours kept, /export and /import"
D7=$WORK/run7
# A program an earlier scenario left running would take the focus and the clipboard.
if [ -n "${PID:-}" ] && kill -0 "$PID" 2>/dev/null; then
  pkill -f "$D6/quarnel.exe" 2>/dev/null
  kill "$PID" 2>/dev/null
  wait "$PID" 2>/dev/null
fi
PID=
restart_program() {  # dir: the same folder and settings, the skinned dialog
  (cd "$1" && QUARNEL_SYSTEM_CHOOSER=0 exec wine "$1/quarnel.exe" </dev/null >"$1/out.log" 2>&1) &
  PID=$!
}
reset_clipboard
start_program "$D7" "" skinned
W=$(wait_chooser)
if [ -z "$W" ]; then
  fail "skinned dialog did not open by itself"
else
  type_into "$W" $HEX_FIELD FF800080
  confirm "$W"
  expect_clip "first pick, translucent" "$W" "#FF800080"
  check_eq "history while the program runs" "#FF800080" "$(settings_value "$D7" COLORS HISTORY)"
  M=$(main_window)
  W=$(open_from_swatch)
  click_in "$W" $(main_cell 12)
  click_in "$W" $ADD_CUSTOM
  click_in "$W" $OK_BUTTON
  # The palette's colour takes the opacity the dialog opened with; the custom colour is opaque.
  expect_clip "second pick" "$W" "#FFFF0080"
  check_eq "history, most recent first" "#FFFF0080,#FF800080" "$(settings_value "$D7" COLORS HISTORY)"
  check_eq "custom colours" "#FFFF00,,,,,,,,,,,,,,," "$(settings_value "$D7" COLORS CUSTOM)"
  # The swatch menu: the skin, a divider, "Copy as", "After picking, copy",
  # then "Recent colours"; its second entry is the first pick.
  eval "$(xdotool getwindowgeometry --shell "$M")"
  xdotool mousemove --sync $((X + 30)) $((Y + HEIGHT - 30)) click 3
  sleep 0.5
  xdotool key --delay 100 Down Down Down Down Right Down Return
  check_eq "recent colour copied" "#FF800080" "$(read_clipboard '#FF800080')"
  check_eq "history after the recent colour" "#FF800080,#FFFF0080" "$(settings_value "$D7" COLORS HISTORY)"
  timeout 20 xdotool windowfocus --sync "$M" key alt+F4
  wait_exit 30 || fail "program did not exit after Alt+F4"

  restart_program "$D7"
  W=$(wait_chooser)
  if [ -z "$W" ]; then
    fail "skinned dialog did not open after the restart"
  else
    click_in "$W" $(custom_cell 0)
    click_in "$W" $OK_BUTTON
    expect_clip "custom colour after a restart" "$W" "#FFFF00"
    M=$(main_window)
    [ -n "$M" ] && timeout 20 xdotool windowfocus --sync "$M" key alt+F4
    wait_exit 30 || fail "program did not exit after Alt+F4"
  fi

  run_command() {  # args...: runs the program in D7, sets RC, OUT and ERR
    (cd "$D7" && wine quarnel.exe "$@" </dev/null >cmd.out 2>cmd.err)
    RC=$?
    OUT=$(tr -d '\r' <"$D7/cmd.out") ERR=$(tr -d '\r' <"$D7/cmd.err")
  }
  run_command /export colours.gpl
  check_eq "/export exit code" 0 "$RC"
  check_eq "/export message" "Exported 2 colours to colours.gpl." "$OUT"
  check_eq "/export file" $'GIMP Palette\nName: Quarnel\nColumns: 8\n#\n255 255   0\tyellow\n255 128   0\tcolor-2' \
    "$(cat "$D7/colours.gpl" 2>/dev/null)"
  run_command /export colours.doc
  [ "$RC" -ne 0 ] && echo "ok: /export to an unknown type fails ($RC)" || fail "/export colours.doc exited 0"
  [ -e "$D7/colours.doc" ] && fail "/export left colours.doc behind"
  [[ "$ERR" == *'type ".doc" is not known'* ]] && echo "ok: /export says why" || fail "/export message: '$ERR'"
  printf 'a { color: tomato; background: rgb(1 2 3); }\n' >"$D7/site.css"
  run_command /import site.css
  check_eq "/import exit code" 0 "$RC"
  check_eq "/import message" "Imported 2 colours from site.css as the custom colours." "$OUT"
  check_eq "custom colours after /import" "#FF6347,#010203,,,,,,,,,,,,,," "$(settings_value "$D7" COLORS CUSTOM)"
  printf 'ASEF\0\1\0\0\100\0\0\0' >"$D7/damaged.ase"
  run_command /import damaged.ase
  [ "$RC" -ne 0 ] && echo "ok: /import of a damaged file fails ($RC)" || fail "/import damaged.ase exited 0"
  [[ "$ERR" == *"damaged.ase"*"damaged"* ]] && echo "ok: /import names the file and the damage" || fail "/import message: '$ERR'"
  check_eq "custom colours unchanged" "#FF6347,#010203,,,,,,,,,,,,,," "$(settings_value "$D7" COLORS CUSTOM)"
fi

if [ $failures -ne 0 ]; then
  echo "e2e: $failures failure(s)"
  exit 1
fi
echo "e2e: all scenarios passed in $((SECONDS - START)) s"
