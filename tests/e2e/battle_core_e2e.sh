#!/usr/bin/env bash
# The real olvarin under Xvfb in a folder holding a copy of res/: the start
# screen in a fixed window with caption and close box only, a key that starts
# the default battle, the field drawn doubled in the window, and the close box
# ending the program with status 0.
# Usage: battle_core_e2e.sh OLVARIN RES_DIR X11_PROBE GOLDEN_DIR
set -u
program=$(realpath "$1")
res=$(realpath "$2")
probe=$(realpath "$3")
golden=$(realpath "$4")
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin battle-core-e2e
e2e_private_channel
e2e_start_olvarin "$program" "$res" 60
[[ $("$probe" size "$id") == "640 480" ]] || fail "client area is not 640 x 480"
e2e_close_box_only_frame "$id" 640 480

# The whole start screen as the battle screen tests draw it, doubled: the
# window shows it once the first frame is up.
whole=320x240+0+0
e2e_doubled "$golden/start_screen.png" $whole "$work/start.png" || fail "cannot read the start screen golden picture"
e2e_poll 30 e2e_shows "$id" "$work/start.png" $whole ||
    fail "the window does not show the start screen: $(e2e_differing "$work/start.png" "$work/shown.png" $whole) pixels differ"

# The top right corner of the screen holds only the field: there the window
# shows field_01.png doubled, pixel for pixel, once the battle has started.
corner=20x40+300+0
e2e_doubled "$res/graphs_02/field_01.png" $corner "$work/expected.png"
xdotool windowfocus --sync "$id" || fail "could not focus the window"
e2e_hold x e2e_shows "$id" "$work/expected.png" $corner ||
    fail "the field is not drawn: $(e2e_differing "$work/expected.png" "$work/shown.png" $corner) pixels differ from field_01.png"
kill -0 "$pid" 2>/dev/null || fail "the program ended after the key"
# The whole picture is far from the plain start screen.
[[ $(convert "$work/shown.png" -format '%k' info:) -gt 50 ]] || fail "the battle screen is nearly plain"

e2e_close_olvarin "$probe"
echo "battle core end-to-end test passed"
