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
work=$(mktemp -d "${TMPDIR:-/tmp}/battle-play-restart.XXXXXX")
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
timeout -k 5 120 "$program" >"$work/out" 2>"$work/err" &
pid=$!

id=$(timeout -k 2 20 xdotool search --sync --name '^Olvarin$' | head -n1)
[[ -n "$id" ]] || fail "no window titled Olvarin"
xdotool windowfocus --sync "$id" || fail "could not focus the window"

# A strip of the command menu's left edge (x 25 to 40, y 195 to 219): the
# menu's frame chips while it is shown, the bare enemy list beneath it when
# it is hidden (as in the victory picture, whose enemy list is empty).
strip() { convert "$1" -crop 16x25+25+195 +repage -filter point -resize 200% -alpha off "$2"; }
strip "$golden/command_choice.png" "$work/menu_shown.png" || fail "cannot read the golden pictures"
strip "$golden/victory.png" "$work/menu_hidden.png" || fail "cannot read the golden pictures"
shot() { import -window "$id" "$work/now.png" 2>/dev/null; }
strip_is() {
    convert "$work/now.png" -crop 32x50+50+390 +repage -alpha off "$work/strip.png" || return 1
    [[ $(compare -metric AE "$1" "$work/strip.png" null: 2>&1) == "0" ]]
}
wait_for_menu() {
    local until=$((SECONDS + 30))
    while ((SECONDS < until)); do
        shot && strip_is "$work/menu_shown.png" && return 0
        sleep 0.3
    done
    return 1
}
press() {
    xdotool keydown "$1"
    sleep 0.05
    xdotool keyup "$1"
    sleep 0.2
}

press x  # the start screen: any key starts the default battle
wait_for_menu || fail "no turn opened in the default battle"
press x  # "たたかう": target choice
shot || fail "no screenshot"
strip_is "$work/menu_shown.png" || fail "the command menu closed on X"

"$sender" 2 1 || fail "the battle start message was not delivered"
shot || fail "no screenshot after the message"
convert "$res/graphs_02/field_02.png" -crop 20x40+300+0 +repage -filter point -resize 200% -alpha off \
    "$work/field.png"
convert "$work/now.png" -crop 40x80+600+0 +repage -alpha off "$work/corner.png"
[[ $(compare -metric AE "$work/field.png" "$work/corner.png" null: 2>&1) == "0" ]] ||
    fail "the new battle's field is not shown"
strip_is "$work/menu_hidden.png" || fail "the command menu survived the new battle's start"

# The new party's first turn opens the menu afresh: the menu state started over.
wait_for_menu || fail "no turn opened in the new battle"
kill -0 "$pid" 2>/dev/null || fail "the program ended"

"$probe" close "$id" || fail "could not close the window"
wait "$pid"
status=$?
pid=""
[[ $status -eq 0 ]] || fail "exit status $status after the close box"
echo "battle start message during a menu passed"
