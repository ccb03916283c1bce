#!/usr/bin/env bash
# The error box of the real window under Xvfb: its text goes to standard error
# as one UTF-8 line before the box shows, and the program goes on once the box
# has gone. END says how it goes:
#   Return  pressed in the box: the window stays open.
#   TERM    SIGTERM, which SDL catches: the box goes within a second, and the
#           window is then asked to close, as SIGTERM does without a box.
# Usage: error_box.sh KIT_ERROR_BOX Return|TERM
set -u
program=$1
end=$2
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"
e2e_begin kit-errorbox
e2e_private_channel

e2e_start pid 40 "$work/out" "$work/err" "$program" "KitError-$$"
e2e_logs+=("$work/out")

expected='ERROR: 画像読み込み失敗 [./res/graphs_02/cursor.png]'
box=$(e2e_wait_for_error_box "$pid") || fail "no error box, or the program ended before it showed"
# Audio libraries may add their own complaints on a machine without sound.
[[ $(grep -cFx "$expected" "$work/err") -eq 1 ]] || fail "standard error lacks the one line expected"
grep -q 'box closed' "$work/out" && fail "the box did not wait"

case $end in
Return)
    xdotool windowfocus --sync "$box" key Return || fail "could not press Return in the box"
    window="window open"
    ;;
TERM)
    program_pid=$(pgrep -P "$pid") || fail "no program under timeout"
    kill -TERM "$program_pid" || fail "could not send SIGTERM"
    sent=$(e2e_now_us)
    e2e_await_box_gone "$box" "$sent" SIGTERM
    window="window closed"
    ;;
*) fail "unknown end: $end" ;;
esac
status=0
e2e_end "$pid" || status=$?
[[ $status -eq 0 ]] || fail "exit status $status"
grep -qx "$window" "$work/out" || fail "the program did not say \"$window\" after the box"
grep -q '^box closed$' "$work/out" || fail "the program did not go on after the box"
echo "error box test ($end) passed"
