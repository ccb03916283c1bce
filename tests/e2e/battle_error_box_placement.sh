#!/usr/bin/env bash
# The real olvarin under Xvfb with its window moved near the screen's bottom
# right corner: a battle start message naming field 3 raises the "ERROR" box,
# which must stand whole on the screen, centred across the screen or the
# window, and be marked transient for the battle window, so that a window
# manager keeps it above. Return closes it and the program ends with -1.
# Usage: battle_error_box_placement.sh OLVARIN RES_DIR SENDER
set -u
program=$(realpath "$1")
res=$(realpath "$2")
sender=$(realpath "$3")
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin battle-error-box-placement
e2e_private_channel
e2e_start_olvarin "$program" "$res" 60
xdotool windowmove --sync "$id" 900 700 || fail "could not move the battle window"

e2e_start sender_pid 60 /dev/null "$work/sender.err" "$sender" 3 1
box=$(e2e_wait_for_error_box "$pid") || fail "no error box"
read -r bx by bw bh < <(e2e_geometry -id "$box") || fail "no geometry of the box"
read -r wx _ ww _ < <(e2e_geometry -id "$id") || fail "no geometry of the battle window"
read -r _ _ sw sh < <(e2e_geometry -root) || fail "no geometry of the screen"
where="box ${bw}x${bh} at ($bx, $by) on a ${sw}x${sh} screen, window ${ww} wide at x $wx"
((bx >= 0 && by >= 0 && bx + bw <= sw && by + bh <= sh)) || fail "the box is not whole on the screen: $where"
# Off centre by at most half a pixel: twice the distance, squared, at most 1.
off_screen=$((2 * bx + bw - sw))
off_window=$((2 * bx + bw - 2 * wx - ww))
((off_screen * off_screen <= 1 || off_window * off_window <= 1)) ||
    fail "the box is centred neither across the screen nor across the window: $where"

owner=$(xprop -id "$box" WM_TRANSIENT_FOR)
[[ "${owner##*# }" == "$(printf '0x%x' "$id")" ]] || fail "the box is not transient for the battle window: $owner"
[[ $(grep -cFx 'ERROR: 不正なField IDが指定されました[3]' "$work/err") -eq 1 ]] ||
    fail "standard error lacks the one line expected"

xdotool windowfocus --sync "$box" key Return || fail "could not press Return in the box"
status=0
e2e_end "$pid" || status=$?
[[ $status -eq 255 ]] || fail "exit status $status after the box, not -1"
echo "error box placement passed"
