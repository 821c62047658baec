#!/usr/bin/env bash
# hold_left_shift.sh COMMAND...: runs COMMAND with the left Shift held down on
# the X display. Wine re-reads the keyboard from X when the focus moves, so a
# Shift pressed only through Windows input is lost when a dialog closes.
set -u
xdotool keydown Shift_L || exit 1
trap 'xdotool keyup Shift_L' EXIT
"$@"
