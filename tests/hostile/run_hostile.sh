#!/usr/bin/env bash
# Starts a program in a fresh folder and lets the hostile neighbour attack it
# (tests/hostile/hostile.cpp); the neighbour checks that it survives and ends it.
# The program starts with extended borders and show/hide animations on, so
# their windows are attacked too. Needs DISPLAY and a Wine prefix from the environment.
# Usage: run_hostile.sh path/to/hostile.exe path/to/program.exe program|gallery [seed]
set -uo pipefail

usage="usage: run_hostile.sh hostile.exe program.exe program|gallery [seed]"
HOSTILE=${1:?$usage}
EXE=${2:?$usage}
SCENES=${3:?$usage}
SEED=${4:-}
SKIP=77

for tool in wine winepath; do
  command -v "$tool" >/dev/null || { echo "hostile: $tool not installed, skipping"; exit $SKIP; }
done
[ -n "${DISPLAY:-}" ] || { echo "hostile: no DISPLAY, skipping"; exit $SKIP; }
for f in "$HOSTILE" "$EXE"; do [ -f "$f" ] || { echo "hostile: $f not found"; exit 1; }; done

WORK=$(mktemp -d /tmp/qn-hostile.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
name=$(basename "$EXE")
cp "$EXE" "$WORK/$name"
printf '[SKIN]\r\nEXTBORDERS=1\r\nANIMATION=100\r\n' >"$WORK/settings.ini"

args=(--start "$(winepath -w "$WORK/$name" 2>/dev/null)" --scenes "$SCENES")
[ -n "$SEED" ] && args+=(--seed "$SEED")
timeout 560 wine "$HOSTILE" "${args[@]}" </dev/null
rc=$?
[ $rc -eq 124 ] && echo "hostile: timed out"
exit $rc
