#!/usr/bin/env bash
# The real olvarin under Xvfb in a folder holding a copy of res/: a key starts
# the default battle, then X chooses "たたかう" and confirms the target
# offered, turn after turn, until the battle is won. Won means the
# information window shows exactly what the victory golden picture shows
# there, doubled. Each X is held until the window shows that the program
# took it, so no press is lost on a busy machine.
# Usage: battle_play_victory.sh OLVARIN RES_DIR X11_PROBE GOLDEN_DIR
set -u
program=$(realpath "$1")
res=$(realpath "$2")
probe=$(realpath "$3")
golden=$(realpath "$4")
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin battle-play-victory
e2e_private_channel
e2e_start_olvarin "$program" "$res" 360
xdotool windowfocus --sync "$id" || fail "could not focus the window"

# Parts of the back screen, and how they look in the golden pictures,
# doubled: the information window (20, 5, 280 x 25) of victory and defeat;
# a strip of the command menu's left edge, whose frame chips while the menu
# is shown; where the hand points at "たたかう" while a command is chosen,
# inside the menu's frame, which target choice leaves bare; the field's top
# right corner.
info=280x25+20+5
strip=16x25+25+195
hand=8x12+26+180
corner=20x40+300+0
e2e_doubled "$golden/victory.png" $info "$work/won.png" || fail "cannot read the golden pictures"
e2e_doubled "$golden/defeat.png" $info "$work/lost.png" || fail "cannot read the golden pictures"
e2e_doubled "$golden/command_choice.png" $strip "$work/menu_shown.png" || fail "cannot read the golden pictures"
e2e_doubled "$golden/command_choice.png" $hand "$work/hand_at_fight.png" || fail "cannot read the golden pictures"
e2e_doubled "$golden/target_choice.png" $hand "$work/hand_gone.png" || fail "cannot read the golden pictures"
e2e_doubled "$res/graphs_02/field_01.png" $corner "$work/field.png"

# What the last screenshot shows.
shown_is() { [[ $(e2e_differing "$1" "$work/shown.png" "$2") == "0" ]]; }
# What the window shows now: won, lost, command (the hand at "たたかう"),
# target (target choice) or other. The menu is looked at first: it is there
# most of the time, and each look costs a few tenths of a second.
look() {
    if ! import -window "$id" "$work/shown.png" 2>/dev/null; then
        echo other
    elif shown_is "$work/menu_shown.png" $strip; then
        if shown_is "$work/hand_at_fight.png" $hand; then
            echo command
        elif shown_is "$work/hand_gone.png" $hand; then
            echo target
        else
            echo other
        fi
    elif shown_is "$work/won.png" $info; then
        echo won
    elif shown_is "$work/lost.png" $info; then
        echo lost
    else
        echo other
    fi
}
left() { [[ $(look) != "$1" ]]; }

# The start screen: any key starts the default battle, whose field then shows.
e2e_hold x e2e_shows "$id" "$work/field.png" $corner || fail "the default battle did not start"

# About a minute of battle at 60 frames a second; the deadline guards
# against a battle that never ends.
deadline=$((SECONDS + 300))
while :; do
    state=$(look)
    case $state in
        won) break ;;
        lost) fail "the battle was lost" ;;
        command | target) e2e_hold x left "$state" || fail "X did not end the $state state" ;;
        *) sleep 0.1 ;;
    esac
    kill -0 "$pid" 2>/dev/null || fail "the program ended during the battle"
    ((SECONDS < deadline)) || fail "no victory within 300 s"
done

e2e_close_olvarin "$probe"
echo "battle play to victory passed"
