#!/usr/bin/env bash
# The real window under Xvfb: size, the doubled picture, 60 frames in about a
# second, a copy-data message through the channel, the close box, and no
# window at all without a display.
# Usage: window_smoke.sh KIT_WINDOW_SMOKE X11_PROBE
set -u
smoke=$1
probe=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/kit-window.XXXXXX")
export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
title="KitSmoke-$$"
pid=""
cleanup() {
    if [[ -n "$pid" ]]; then kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; cat "$work/out" >&2; exit 1; }

# Without a display Init fails (exit 3) rather than running windowless.
env -u DISPLAY -u WAYLAND_DISPLAY timeout -k 2 20 "$smoke" "$title-nodisplay" >"$work/out" 2>"$work/err"
status=$?
[[ $status -eq 3 ]] || fail "exit status $status without a display, expected 3"

timeout -k 5 40 "$smoke" "$title" >"$work/out" 2>"$work/err" &
pid=$!

for _ in $(seq 1 200); do
    grep -q 'frames in' "$work/out" && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended early: $(cat "$work/err")"
    sleep 0.05
done
grep -q 'frames in' "$work/out" || fail "no frames measured"
echo "$(grep 'frames in' "$work/out") (expected about 1 s)"

id=$(timeout -k 2 10 xdotool search --sync --name "^${title}\$" | head -n1)
[[ -n "$id" ]] || fail "window \"$title\" not found"

size=$("$probe" size "$id")
[[ "$size" == "640 480" ]] || fail "client area is $size, expected 640 480"

check_pixel() {
    local got
    got=$("$probe" pixel "$id" "$1" "$2")
    [[ "$got" == "$3" ]] || fail "pixel ($1, $2) is $got, expected $3"
}
check_pixel 0 0 FF0000
check_pixel 319 479 FF0000
check_pixel 320 0 0000FF
check_pixel 639 479 0000FF
check_pixel 20 20 FFFFFF
check_pixel 21 21 FFFFFF
check_pixel 22 20 FF0000
check_pixel 19 21 FF0000

sent=$(timeout -k 2 10 "$smoke" --send "$title") || fail "send failed: $sent"
[[ "$sent" == "sent, result 0" ]] || fail "send answered: $sent"
grep -q '^message 4A wParam 42 dwData 100 data hello$' "$work/out" || fail "the hook did not see the message"

"$probe" close "$id" || fail "could not send the close request"
wait "$pid"
status=$?
pid=""
[[ $status -eq 0 ]] || fail "exit status $status after close"
grep -q '^closed$' "$work/out" || fail "the close was not reported"
echo "window test passed"
