#!/usr/bin/env bash
# hold_left_shift.sh COMMAND...: runs COMMAND with the left Shift held down on
# the X display. Wine re-reads the keyboard from X when the focus moves, so a
# Shift pressed only through Windows input is lost when a dialog closes. Even
# so Wine drops it now and then (about one run in six on a busy machine): the
# command gets three tries, and each failed try is shown.
set -u
xdotool keydown Shift_L || exit 1
trap 'xdotool keyup Shift_L' EXIT
for attempt in 1 2 3; do
  "$@" && exit 0
  echo "hold_left_shift: try $attempt failed"
done
exit 1
