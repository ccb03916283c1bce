#!/usr/bin/env bash
# The real olvarin under Xvfb in a folder holding a copy of res/: a key starts
# the default battle, then X pressed again and again chooses "たたかう" and
# confirms the target offered, turn after turn, until the battle is won. Won
# means the information window shows exactly what the victory golden picture
# shows there, doubled.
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

# The information window (20, 5, 280 x 25) of victory and defeat, and the
# field's top right corner, doubled.
info=280x25+20+5
corner=20x40+300+0
e2e_doubled "$golden/victory.png" $info "$work/won.png" || fail "cannot read the golden pictures"
e2e_doubled "$golden/defeat.png" $info "$work/lost.png" || fail "cannot read the golden pictures"
e2e_doubled "$res/graphs_02/field_01.png" $corner "$work/field.png"

# The start screen: any key starts the default battle, whose field then shows.
e2e_hold x e2e_shows "$id" "$work/field.png" $corner || fail "the default battle did not start"

# X, eight times: held for a few frames, then up long enough to count as a new
# press. The battle goes on while the party waits for its commands, so the
# presses come blind and fast rather than each after a look at the window.
# A press the program misses, or one where X does nothing, only makes the
# battle longer. One xdotool makes them all: a busy machine starts programs
# slowly.
presses=()
for _ in 1 2 3 4 5 6 7 8; do presses+=(keydown x sleep 0.05 keyup x sleep 0.1); done

# About a minute of battle at 60 frames a second; the deadline guards
# against a battle that never ends.
deadline=$((SECONDS + 300))
while :; do
    xdotool "${presses[@]}"
    kill -0 "$pid" 2>/dev/null || fail "the program ended during the battle"
    if import -window "$id" "$work/shown.png" 2>/dev/null; then
        [[ $(e2e_differing "$work/won.png" "$work/shown.png" $info) == "0" ]] && break
        [[ $(e2e_differing "$work/lost.png" "$work/shown.png" $info) == "0" ]] && fail "the battle was lost"
    fi
    ((SECONDS < deadline)) || fail "no victory within 300 s"
done

e2e_close_olvarin "$probe"
echo "battle play to victory passed"
