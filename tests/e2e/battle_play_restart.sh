#!/usr/bin/env bash
# The real olvarin under Xvfb in a folder holding a copy of res/: the default
# battle runs until a turn opens and target choice begins; then a battle start
# message (field 2, enemy party 1) replaces the battle at once: the new field
# shows, the command menu is gone, and the new battle's first turn opens the
# menu again. Reference pixels come from the golden pictures of the battle
# screen tests.
# Usage: battle_play_restart.sh OLVARIN RES_DIR SENDER X11_PROBE GOLDEN_DIR
set -u
program=$(realpath "$1")
res=$(realpath "$2")
sender=$(realpath "$3")
probe=$(realpath "$4")
golden=$(realpath "$5")
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin battle-play-restart
e2e_private_channel
e2e_start_olvarin "$program" "$res" 120
xdotool windowfocus --sync "$id" || fail "could not focus the window"

# A strip of the command menu's left edge (x 25 to 40, y 195 to 219): the
# menu's frame chips while it is shown, the bare enemy list beneath it when
# it is hidden (as in the victory picture, whose enemy list is empty).
strip=16x25+25+195
e2e_doubled "$golden/command_choice.png" $strip "$work/menu_shown.png" || fail "cannot read the golden pictures"
e2e_doubled "$golden/victory.png" $strip "$work/menu_hidden.png" || fail "cannot read the golden pictures"
shot() { import -window "$id" "$work/now.png" 2>/dev/null; }
strip_is() { [[ $(e2e_differing "$1" "$work/now.png" $strip) == "0" ]]; }
wait_for_menu() {
    local until=$((SECONDS + 30))
    while ((SECONDS < until)); do
        shot && strip_is "$work/menu_shown.png" && return 0
        sleep 0.3
    done
    return 1
}
press() { e2e_press "$1" 0.05 0.2; }

press x  # the start screen: any key starts the default battle
wait_for_menu || fail "no turn opened in the default battle"
press x  # "たたかう": target choice
shot || fail "no screenshot"
strip_is "$work/menu_shown.png" || fail "the command menu closed on X"

"$sender" 2 1 || fail "the battle start message was not delivered"
shot || fail "no screenshot after the message"
e2e_doubled "$res/graphs_02/field_02.png" 20x40+300+0 "$work/field.png"
[[ $(e2e_differing "$work/field.png" "$work/now.png" 20x40+300+0) == "0" ]] ||
    fail "the new battle's field is not shown"
strip_is "$work/menu_hidden.png" || fail "the command menu survived the new battle's start"

# The new party's first turn opens the menu afresh: the menu state started over.
wait_for_menu || fail "no turn opened in the new battle"
kill -0 "$pid" 2>/dev/null || fail "the program ended"

e2e_close_olvarin "$probe"
echo "battle start message during a menu passed"
