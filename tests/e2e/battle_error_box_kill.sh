#!/usr/bin/env bash
# The real olvarin under Xvfb killed with SIGKILL while its "ERROR" box is up
# (a battle start message naming field 3 raised it): the box must go within a
# second. The sender, still waiting in its send call, returns at its own
# deadline whatever became of the box: it is run only to raise the box.
# Usage: battle_error_box_kill.sh OLVARIN RES_DIR SENDER
set -u
program=$(realpath "$1")
res=$(realpath "$2")
sender=$(realpath "$3")
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin battle-error-box-kill
e2e_private_channel
e2e_start_olvarin "$program" "$res" 60

# The send gives up within 2 s: 15 s is ample.
e2e_start sender_pid 15 /dev/null "$work/sender.err" "$sender" 3 1
box=$(e2e_wait_for_error_box "$pid") || fail "no error box"
olvarin=$(pgrep -P "$pid" -x olvarin) || fail "no olvarin process under timeout"
kill -KILL "$olvarin" || fail "could not kill olvarin"
# The second starts with the kill, not once timeout has noticed it.
killed=$(e2e_now_us)
e2e_end "$pid" 2>/dev/null  # timeout ends by the same signal: no job report
e2e_await_box_gone "$box" "$killed" "its program was killed"

status=0
e2e_end "$sender_pid" || status=$?
[[ $status -eq 0 ]] || fail "the sender failed (status $status)"
echo "error box of a killed program passed"
