#!/usr/bin/env bash
# The real olvarin under Xvfb in a folder holding a copy of res/: the start
# screen in a fixed window with caption and close box only, a key that starts
# the default battle, the field drawn doubled in the window, and the close box
# ending the program with status 0.
# Usage: battle_core_e2e.sh OLVARIN RES_DIR X11_PROBE
set -u
program=$(realpath "$1")
res=$(realpath "$2")
probe=$(realpath "$3")
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin battle-core-e2e
e2e_private_channel
e2e_start_olvarin "$program" "$res" 60
[[ $("$probe" size "$id") == "640 480" ]] || fail "client area is not 640 x 480"
e2e_close_box_only_frame "$id" 640 480

# Distinct colours in a region: 1 for the start screen's black, more for a picture.
colours() { convert "$1" -crop "$2" +repage -format '%k' info:; }

sleep 0.5
import -window "$id" "$work/start.png" || fail "no screenshot of the start screen"
[[ $(colours "$work/start.png" 40x80+600+0) -eq 1 ]] || fail "the start screen is not plain"
[[ $(convert "$work/start.png" -crop 40x80+600+0 +repage -format '%[hex:p{0,0}]' info:) == 000000 ]] ||
    fail "the start screen is not black"

xdotool windowfocus --sync "$id" || fail "could not focus the window"
e2e_press x 0.3 1.5
kill -0 "$pid" 2>/dev/null || fail "the program ended after the key"
import -window "$id" "$work/battle.png" || fail "no screenshot of the battle"

# The top right corner of the screen holds only the field: there the window
# shows field_01.png doubled, pixel for pixel.
e2e_doubled "$res/graphs_02/field_01.png" 20x40+300+0 "$work/expected.png"
differ=$(e2e_differing "$work/expected.png" "$work/battle.png" 20x40+300+0)
[[ "$differ" == "0" ]] || fail "the field is not drawn: $differ pixels differ from field_01.png"
# The whole picture is far from the plain start screen.
[[ $(colours "$work/battle.png" 640x480+0+0) -gt 50 ]] || fail "the battle screen is nearly plain"

e2e_close_olvarin "$probe"
echo "battle core end-to-end test passed"
