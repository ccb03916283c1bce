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
# Where the hand points at "たたかう" while a command is chosen, inside the
# menu's frame (x 26 to 33, y 180 to 191): target choice leaves it bare.
hand=8x12+26+180
# The top right corner of the screen, where only the field shows.
corner=20x40+300+0
e2e_doubled "$golden/command_choice.png" $strip "$work/menu_shown.png" || fail "cannot read the golden pictures"
e2e_doubled "$golden/victory.png" $strip "$work/menu_hidden.png" || fail "cannot read the golden pictures"
e2e_doubled "$golden/target_choice.png" $hand "$work/hand_gone.png" || fail "cannot read the golden pictures"
e2e_doubled "$res/graphs_02/field_01.png" $corner "$work/field_01.png"
e2e_doubled "$res/graphs_02/field_02.png" $corner "$work/field_02.png"

# What the last screenshot shows.
shown_is() { [[ $(e2e_differing "$1" "$work/shown.png" "$2") == "0" ]]; }
menu_open() { e2e_shows "$id" "$work/menu_shown.png" $strip; }
target_choice() { menu_open && shown_is "$work/hand_gone.png" $hand; }
new_battle() { e2e_shows "$id" "$work/field_02.png" $corner; }

# The start screen: any key starts the default battle.
e2e_hold x e2e_shows "$id" "$work/field_01.png" $corner || fail "the default battle did not start"
e2e_poll 30 menu_open || fail "no turn opened in the default battle"
# "たたかう": target choice, with the menu still shown.
e2e_hold x target_choice || fail "X in the command menu did not lead to target choice"

"$sender" 2 1 || fail "the battle start message was not delivered"
# The answer comes before the frame that shows the new battle is drawn.
e2e_poll 30 new_battle || fail "the new battle's field is not shown"
shown_is "$work/menu_hidden.png" $strip || fail "the command menu survived the new battle's start"

# The new party's first turn opens the menu afresh: the menu state started over.
e2e_poll 30 menu_open || fail "no turn opened in the new battle"
kill -0 "$pid" 2>/dev/null || fail "the program ended"

e2e_close_olvarin "$probe"
echo "battle start message during a menu passed"
