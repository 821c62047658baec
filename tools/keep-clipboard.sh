#!/usr/bin/env bash
# keep-clipboard.sh COMMAND...: runs the program (under Wine) and keeps the
# text it left on the X clipboard once it has ended. Wine drops the
# clipboard's data with the program's last process (about a second after it
# ends, a persistent wine server or not), so the last text seen while the
# program ran is served on by xclip until another program copies.
set -uo pipefail

"$@" &
pid=$!
if ! command -v xclip >/dev/null || [ -z "${DISPLAY:-}" ]; then
  wait "$pid"
  exit $?
fi

read_clip() { timeout 1 xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null; }

last=
while kill -0 "$pid" 2>/dev/null; do
  if v=$(read_clip) && [ -n "$v" ]; then last=$v; fi
  sleep 0.2
done
wait "$pid"
status=$?
# Taken over while Wine still serves it; text another program copied since stays.
now=$(read_clip) || now=
if [ -n "$last" ] && { [ -z "$now" ] || [ "$now" == "$last" ]; }; then
  printf '%s' "$last" | xclip -i -selection clipboard >/dev/null 2>&1
fi
exit $status
