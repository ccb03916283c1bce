#!/usr/bin/env bash
# The real editor on the display of run-with-xvfb.sh: started in a folder that
# holds a copy of the tables, its dialog must open at its full size with the
# lists and the page drawn and the program icon set, and Esc must end the
# program with status 0.
# Usage: editor_screenshot.sh TAMVELDE TABLES_DIR [PNG_TO_KEEP]
set -euo pipefail
tamvelde=$1
tables=$2
keep=${3:-}

work=$(mktemp -d "${TMPDIR:-/tmp}/editor-e2e.XXXXXX")
pid=""
cleanup() {
    if [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/res"
cp -r "$tables" "$work/res/tables"
cd "$work"
timeout -k 5 60 "$tamvelde" &
pid=$!

win=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tamvelde$' | head -n1)
[[ -n "$win" ]] || { echo "the Tamvelde dialog did not appear" >&2; exit 1; }
# Let the first paint land before capturing.
for _ in $(seq 1 50); do
    import -window "$win" shot.png 2>/dev/null
    colours=$(identify -format '%k' shot.png)
    [[ $colours -gt 16 ]] && break
    sleep 0.1
done
size=$(identify -format '%w %h' shot.png)
read -r width height <<<"$size"
echo "dialog ${width}x${height}, $colours colours"
[[ -n "$keep" ]] && cp shot.png "$keep"
(( width >= 400 && height >= 300 )) || { echo "the dialog is ${width}x${height}, smaller than its template" >&2; exit 1; }
(( colours > 16 )) || { echo "the dialog looks blank" >&2; exit 1; }

xprop -id "$win" _NET_WM_ICON | grep -q 'CARDINAL' || { echo "the dialog has no window icon" >&2; exit 1; }

xdotool windowfocus --sync "$win" key Escape
status=0
wait "$pid" || status=$?
pid=""
[[ $status -eq 0 ]] || { echo "tamvelde ended with status $status after Esc" >&2; exit 1; }
