#!/usr/bin/env bash
# The real window under Xvfb: size, the frame asked of the window manager,
# the doubled picture, whole again after another window covered it, 60 frames
# in about a second, a copy-data message through the channel, the close box,
# no window at all without a display, and, where no sound device opens, one
# line saying so while the window runs on.
# Usage: window_smoke.sh KIT_WINDOW_SMOKE X11_PROBE
set -u
smoke=$1
probe=$2
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"
e2e_begin kit-window
e2e_private_channel
title="KitSmoke-$$"
e2e_logs+=("$work/out")

# Without a display Init fails (exit 3) rather than running windowless.
env -u DISPLAY -u WAYLAND_DISPLAY timeout -k 2 20 "$smoke" "$title-nodisplay" >"$work/out" 2>"$work/err"
status=$?
[[ $status -eq 3 ]] || fail "exit status $status without a display, expected 3"

# A driver that cannot open stands for a machine without sound.
e2e_start pid 40 "$work/out" "$work/err" env SDL_AUDIODRIVER=nosuchdriver "$smoke" "$title"

measured() {
    kill -0 "$pid" 2>/dev/null || fail "the program ended early: $(cat "$work/err")"
    grep -q 'frames in' "$work/out"
}
e2e_poll 30 measured || fail "no frames measured"
echo "$(grep 'frames in' "$work/out") (expected about 1 s)"

id=$(e2e_find_window "^${title}\$")
[[ -n "$id" ]] || fail "window \"$title\" not found"

size=$("$probe" size "$id")
[[ "$size" == "640 480" ]] || fail "client area is $size, expected 640 480"
e2e_close_box_only_frame "$id" 640 480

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

# Every pixel of the window: the picture doubled, nothing else.
colours=""
whole_picture() {
    colours=$("$probe" colours "$id") || {
        colours="(its pixels could not be read)"
        return 1
    }
    [[ "$colours" == $'0000FF 153600\nFF0000 153596\nFFFFFF 4' ]]
}
whole_picture || fail "before being covered the window shows: $colours"
# The program redraws the same picture every frame, so only the expose can
# bring back what the cover painted over.
"$probe" cover "$id" || fail "could not cover the window"
# The program runs 20 s after its first 60 frames: the wait ends before.
e2e_poll 15 whole_picture || fail "after being covered and shown again the window shows: $colours"

e2e_await_channel "$title" "$pid"
sent=$(timeout -k 2 10 "$smoke" --send "$title") || fail "send failed: $sent"
[[ "$sent" == "sent, result 0" ]] || fail "send answered: $sent"
grep -q '^message 4A wParam 42 dwData 100 data hello$' "$work/out" || fail "the hook did not see the message"

"$probe" close "$id" || fail "could not send the close request"
status=0
e2e_end "$pid" || status=$?
[[ $status -eq 0 ]] || fail "exit status $status after close"
grep -q '^closed$' "$work/out" || fail "the close was not reported"
[[ $(grep -c '^kit: no sound device could be opened (.*nosuchdriver.*); playing without sound$' "$work/err") -eq 1 &&
    $(grep -c 'sound' "$work/err") -eq 1 ]] || fail "standard error does not say once why there is no sound: $(cat "$work/err")"
echo "window test passed"
