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
work=$(mktemp -d "${TMPDIR:-/tmp}/battle-play-victory.XXXXXX")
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
timeout -k 5 200 "$program" >"$work/out" 2>"$work/err" &
pid=$!

id=$(timeout -k 2 20 xdotool search --sync --name '^Olvarin$' | head -n1)
[[ -n "$id" ]] || fail "no window titled Olvarin"
xdotool windowfocus --sync "$id" || fail "could not focus the window"

# The information window (20, 5, 280 x 25) of the victory frame, doubled.
convert "$golden/victory.png" -crop 280x25+20+5 +repage -filter point -resize 200% -alpha off \
    "$work/expected.png" || fail "cannot read the victory golden picture"
won() {
    import -window "$id" "$work/now.png" 2>/dev/null || return 1
    convert "$work/now.png" -crop 560x50+40+10 +repage -alpha off "$work/info.png" || return 1
    [[ $(compare -metric AE "$work/expected.png" "$work/info.png" null: 2>&1) == "0" ]]
}
# Held for a few frames, then up long enough to count as a new press.
press_x() {
    xdotool keydown x
    sleep 0.05
    xdotool keyup x
    sleep 0.1
}

press_x  # the start screen: any key starts the default battle
# About a minute of battle at 60 frames a second.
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

"$probe" close "$id" || fail "could not close the window"
wait "$pid"
status=$?
pid=""
[[ $status -eq 0 ]] || fail "exit status $status after the close box"
echo "battle play to victory passed"
