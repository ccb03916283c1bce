#!/usr/bin/env bash
# The real olvarin under Xvfb in a folder holding a copy of res/: the start
# screen, a key that starts the default battle, the field drawn doubled in the
# window, and the close box ending the program with status 0.
# Usage: battle_core_e2e.sh OLVARIN RES_DIR X11_PROBE
set -u
program=$(realpath "$1")
res=$(realpath "$2")
probe=$(realpath "$3")
work=$(mktemp -d "${TMPDIR:-/tmp}/battle-core-e2e.XXXXXX")
# A private channel directory: no other test's sender can reach this window.
export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
pid=""
cleanup() {
    if [[ -n "$pid" ]]; then kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    cat "$work/err" >&2 2>/dev/null
    exit 1
}

mkdir "$work/game"
cp -r "$res" "$work/game/res"
cd "$work/game" || fail "no work folder"
# SDL catches SIGTERM once it runs: timeout needs -k.
timeout -k 5 60 "$program" >"$work/out" 2>"$work/err" &
pid=$!

id=$(timeout -k 2 20 xdotool search --sync --name '^Olvarin$' | head -n1)
[[ -n "$id" ]] || fail "no window titled Olvarin"
[[ $("$probe" size "$id") == "640 480" ]] || fail "client area is not 640 x 480"

# Distinct colours in a region: 1 for the start screen's black, more for a picture.
colours() { convert "$1" -crop "$2" +repage -format '%k' info:; }

sleep 0.5
import -window "$id" "$work/start.png" || fail "no screenshot of the start screen"
[[ $(colours "$work/start.png" 40x80+600+0) -eq 1 ]] || fail "the start screen is not plain"
[[ $(convert "$work/start.png" -crop 40x80+600+0 +repage -format '%[hex:p{0,0}]' info:) == 000000 ]] ||
    fail "the start screen is not black"

xdotool windowfocus --sync "$id" || fail "could not focus the window"
xdotool keydown x
sleep 0.3
xdotool keyup x
sleep 1.5
kill -0 "$pid" 2>/dev/null || fail "the program ended after the key"
import -window "$id" "$work/battle.png" || fail "no screenshot of the battle"

# The top right corner of the screen holds only the field: there the window
# shows field_01.png doubled, pixel for pixel.
convert "$res/graphs_02/field_01.png" -crop 20x40+300+0 +repage -filter point -resize 200% \
    -alpha off "$work/expected.png"
convert "$work/battle.png" -crop 40x80+600+0 +repage -alpha off "$work/actual.png"
differ=$(compare -metric AE "$work/expected.png" "$work/actual.png" null: 2>&1)
[[ "$differ" == "0" ]] || fail "the field is not drawn: $differ pixels differ from field_01.png"
# The whole picture is far from the plain start screen.
[[ $(colours "$work/battle.png" 640x480+0+0) -gt 50 ]] || fail "the battle screen is nearly plain"

"$probe" close "$id" || fail "could not close the window"
wait "$pid"
status=$?
pid=""
[[ $status -eq 0 ]] || fail "exit status $status after the close box"
echo "battle core end-to-end test passed"
