#!/usr/bin/env bash
# Starts the battle program and the editor side by side in the folder that
# holds res/, and waits for both to end. Both draw on an X display (the
# editor's toolkit has no other way here): without a usable one nothing is
# started.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
cd "$(dirname "$0")/.."

no_display() {
  echo "make run: $1; to try the programs on a virtual X server: xvfb-run -a make run" >&2
  exit 1
}
if [[ -z "${DISPLAY:-}" ]]; then
  no_display "no X display to show the programs on (DISPLAY is not set)"
fi
status=0
timeout 5 xdpyinfo >/dev/null 2>&1 || status=$?
if [[ $status -eq 127 ]]; then
  no_display "cannot check the display: xdpyinfo is missing (x11-utils; make deps installs it)"
elif [[ $status -ne 0 ]]; then
  no_display "the X display \"$DISPLAY\" cannot be reached"
fi

pids=()
for prog in battle/olvarin editor/tamvelde; do
  if [[ -x "$build/$prog" ]]; then
    "$build/$prog" & pids+=($!)
  else
    echo "$(basename "$prog") is not built yet."
  fi
done
[[ ${#pids[@]} -gt 0 ]] && wait "${pids[@]}"
exit 0
