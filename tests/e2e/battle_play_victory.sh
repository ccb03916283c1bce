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
e2e_start_olvarin "$program" "$res" 200
xdotool windowfocus --sync "$id" || fail "could not focus the window"

# The information window (20, 5, 280 x 25) of the victory frame, doubled.
info=280x25+20+5
e2e_doubled "$golden/victory.png" $info "$work/expected.png" || fail "cannot read the victory golden picture"
won() { e2e_shows "$id" "$work/expected.png" $info; }
# Held for a few frames, then up long enough to count as a new press. A
# press missed on a busy machine only makes the battle longer.
press_x() { e2e_press x 0.05 0.1; }

# The start screen: any key starts the default battle, whose field then shows.
corner=20x40+300+0
e2e_doubled "$res/graphs_02/field_01.png" $corner "$work/field.png"
e2e_hold x e2e_shows "$id" "$work/field.png" $corner || fail "the default battle did not start"

# About a minute of battle at 60 frames a second; the deadline guards
# against a battle that never ends.
deadline=$((SECONDS + 150))
victory=0
while ((SECONDS < deadline)); do
    for _ in 1 2 3 4 5 6 7 8; do press_x; done
    kill -0 "$pid" 2>/dev/null || fail "the program ended during the battle"
    if won; then
        victory=1
        break
    fi
done
((victory)) || fail "no victory within 150 s"

e2e_close_olvarin "$probe"
echo "battle play to victory passed"
