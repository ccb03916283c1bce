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

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin editor-e2e

mkdir -p "$work/res"
cp -r "$tables" "$work/res/tables"
cd "$work"
e2e_start pid 60 "$work/out" "$work/err" "$tamvelde"

win=$(e2e_find_window --onlyvisible '^Tamvelde$')
[[ -n "$win" ]] || fail "the Tamvelde dialog did not appear"
# The window can map before its first paint has landed.
colours=0
painted() {
    import -window "$win" shot.png 2>/dev/null || return 1
    colours=$(identify -format '%k' shot.png)
    [[ $colours -gt 16 ]]
}
e2e_poll 30 painted || true  # the checks below say what is wrong
[[ -s shot.png ]] || fail "no screenshot of the dialog"
size=$(identify -format '%w %h' shot.png)
read -r width height <<<"$size"
echo "dialog ${width}x${height}, $colours colours"
[[ -n "$keep" ]] && cp shot.png "$keep"
(( width >= 400 && height >= 300 )) || fail "the dialog is ${width}x${height}, smaller than its template"
(( colours > 16 )) || fail "the dialog looks blank"

# Under heavy load the property has been seen to arrive after the first paint.
has_icon() { xprop -id "$win" _NET_WM_ICON 2>/dev/null | grep -q 'CARDINAL'; }
e2e_poll 30 has_icon || fail "the dialog has no window icon"

xdotool windowfocus --sync "$win" key Escape
status=0
e2e_end "$pid" || status=$?
[[ $status -eq 0 ]] || fail "tamvelde ended with status $status after Esc"
