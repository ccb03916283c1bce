#!/usr/bin/env bash
# Starts the battle program and the editor side by side in the folder that
# holds res/, and waits for both to end.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
cd "$(dirname "$0")/.."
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
