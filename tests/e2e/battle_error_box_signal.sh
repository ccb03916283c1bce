#!/usr/bin/env bash
# The real olvarin under Xvfb asked to end with SIGNAL (TERM or INT) while its
# "ERROR" box is up (a battle start message naming field 3 raised it): the
# box must go and the program end within a second, with -1 (255) as after the
# box's OK, and its error line must be on standard error. The sender is run
# only to raise the box.
# A background job of a non-interactive shell starts with SIGINT ignored, and
# an ignored SIGINT stays ignored (by SDL and by the kit), so olvarin is
# started through `env --default-signal=INT`: SIGINT then reaches it as it
# would in a terminal. The script checks that SDL catches the signal before
# it sends it.
# Usage: battle_error_box_signal.sh OLVARIN RES_DIR SENDER TERM|INT
set -u
program=$(realpath "$1")
res=$(realpath "$2")
sender=$(realpath "$3")
signal=$4
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin "battle-error-box-$signal"
e2e_private_channel
e2e_game_folder "$res"
e2e_start pid 60 "$work/out" "$work/err" env --default-signal=INT "$program"
id=$(e2e_find_window '^Olvarin$')
[[ -n "$id" ]] || fail "no window titled Olvarin"
e2e_await_channel Olvarin "$pid"

# The send gives up within 2 s: 15 s is ample.
e2e_start sender_pid 15 /dev/null "$work/sender.err" "$sender" 3 1
box=$(e2e_wait_for_error_box "$pid") || fail "no error box"
olvarin=$(pgrep -P "$pid" -x olvarin) || fail "no olvarin process under timeout"
number=$(kill -l "$signal") || fail "no signal named $signal"
caught=$(awk '/^SigCgt:/ {print $2}' "/proc/$olvarin/status")
(((16#$caught >> (number - 1)) & 1)) || fail "olvarin does not catch SIG$signal (caught mask $caught)"

# A zombie has ended; timeout reaps it at once.
running() { [[ -r "/proc/$olvarin/status" ]] && ! grep -q '^State:[[:space:]]*Z' "/proc/$olvarin/status"; }

kill -s "$signal" "$olvarin" || fail "could not send SIG$signal to olvarin"
sent=$(e2e_now_us)
e2e_await_box_gone "$box" "$sent" "SIG$signal"
box_gone=$((($(e2e_now_us) - sent) / 1000))
while :; do
    asked=$(e2e_now_us)
    running || break
    ((asked < sent + 1000000)) || fail "olvarin still runs a second after SIG$signal"
    sleep 0.02
done
ended=$((($(e2e_now_us) - sent) / 1000))

status=0
e2e_end "$pid" || status=$?
[[ $status -eq 255 ]] || fail "exit status $status after SIG$signal, not -1"
[[ $(grep -cFx 'ERROR: 不正なField IDが指定されました[3]' "$work/err") -eq 1 ]] ||
    fail "standard error lacks the one line expected"
status=0
e2e_end "$sender_pid" || status=$?
[[ $status -eq 0 ]] || fail "the sender failed (status $status)"
echo "error box ended by SIG$signal passed (box gone after $box_gone ms, olvarin ended after $ended ms)"
