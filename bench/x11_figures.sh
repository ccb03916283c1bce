#!/usr/bin/env bash
# The benchmark figures that need a display; run by scripts/bench.sh on a
# private Xvfb (tests/e2e/run-with-xvfb.sh). Prints "name value" lines on
# standard output, progress on standard error.
# Usage: x11_figures.sh BUILD_DIR GAME_DIR [CAPPED_DIR]
#   GAME_DIR holds a copy of res/ and is the programs' working folder.
#   CAPPED_DIR holds a copy of res/ whose six sounds are at the 32 MiB cap:
#   olvarin's peak memory is read there too, through a battle start.
# BENCH_SECONDS (default 10): the span over which CPU time is read.
# BENCH_RUNS (default 7): start-ups timed per program.
# BENCH_MESSAGES (default 60): rounds of messages sent to olvarin.
# BENCH_ROWS (default 100000): rows of Field.csv and EnemyPartyTable.csv for
# the editor's start-up with large tables.
set -u
build=$1
game=$2
capped=${3:-}
seconds=${BENCH_SECONDS:-10}
runs=${BENCH_RUNS:-7}

olvarin=$build/battle/olvarin
full_present=$build/bench/bench_full_present
tamvelde=$build/editor/tamvelde
bare=$build/bench/bench_bare_present
probe=$build/bench/bench_startup_probe
sender=$build/bench/bench_send_battle_start
close_window=$build/tests/kit/kit_x11_probe

work=$(mktemp -d "${TMPDIR:-/tmp}/bench-x11.XXXXXX")
# A private channel directory: only our sender reaches our olvarin.
export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
probes=()
cleanup() {
    for p in "${probes[@]}"; do kill -9 "$p" 2>/dev/null; done
    for p in "${probes[@]}"; do wait "$p" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
say() { echo "bench: $*" >&2; }
fail() {
    say "FAILED: $*"
    exit 1
}
cd "$game" || fail "no game folder $game"

# launch NAME TITLE [--look ...] -- PROGRAM: starts PROGRAM under the probe in
# the background; the probe's output goes to $work/NAME.out. Sets probe_pid.
launch() {
    local name=$1 title=$2
    shift 2
    "$probe" --title "$title" --timeout 20 "$@" >"$work/$name.out" 2>"$work/$name.err" &
    probe_pid=$!
    probes+=("$probe_pid")
}

# await NAME KEY [TRIES]: waits until the probe has printed KEY (or has
# ended), polling TRIES times (default 500) every 20 ms.
await() {
    local name=$1 key=$2
    for _ in $(seq 1 "${3:-500}"); do
        grep -q "^$key " "$work/$name.out" 2>/dev/null && return 0
        kill -0 "$probe_pid" 2>/dev/null || break
        sleep 0.02
    done
    cat "$work/$name.err" >&2
    return 1
}

field() { awk -v k="$2" '$1 == k { print $2 }' "$work/$1.out"; }

# await_channel NAME: waits, 10 s at most, until the program that the probe
# NAME started has bound its message socket. The window can show before that
# (audio opens in between), and a message sent then finds no window.
await_channel() {
    local pid
    pid=$(field "$1" pid)
    for _ in $(seq 1 500); do
        compgen -G "$XDG_RUNTIME_DIR/kitwin/*.$pid" >/dev/null && return 0
        sleep 0.02
    done
    return 1
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# finish NAME: closes the window as its close box does and waits for the end;
# sets exit_ms to the time from the close to the end (polled every 5 ms). One that has not ended
# after 5 s is killed and the run fails: a hang is not a timing.
finish() {
    local name=$1 window start
    window=$(field "$name" window)
    [[ -n "$window" ]] && "$close_window" close "$window" >/dev/null 2>&1
    # From the close delivered: the closer's own start is not the program's.
    start=$(now_ms)
    for _ in $(seq 1 1000); do
        kill -0 "$probe_pid" 2>/dev/null || break
        sleep 0.005
    done
    local hung=
    if kill -0 "$probe_pid" 2>/dev/null; then
        hung=1
        kill -9 "$(field "$name" pid)" 2>/dev/null
    fi
    wait "$probe_pid" 2>/dev/null
    exit_ms=$(($(now_ms) - start))
    [[ -z "$hung" ]] || fail "$name had not ended 5 s after its close box"
}

peak_kib() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }
# User and system time of a process or thread, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# The same to the nanosecond, summed over the process's threads.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ sum += $1 } END { printf "%.0f\n", sum }'; }
# One thread's, to the nanosecond: thread_ns PID TID.
thread_ns() { awk '{ print $1 }' "/proc/$1/task/$2/schedstat"; }

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'; }

# The start screen's first text line, "waiting start message" at (105, 115),
# doubled: white pixels in this rectangle mean the first frame is shown.
start_text=(--look 200 220 260 40 FFFFFF)

# The bare presenter's background, which every frame shows (its white column
# moves on each frame and can be missed by the look).
bare_look=(--look 600 0 40 40 203040)

# Turn about, so that both see the same load, and each goes first in every
# other run (the first run of each is then a cold start, the other's libraries
# not yet loaded by the other program). The step clocks run in every round.
start_bare() {
    launch bare bench-bare "${bare_look[@]}" -- "$bare" bench-bare
    await bare shown_ms || fail "the bare presenter showed nothing"
    bare_shown+=("$(field bare shown_ms)")
    finish bare
}
start_olvarin() {
    launch olvarin Olvarin "${start_text[@]}" -- "$olvarin"
    await olvarin shown_ms || fail "olvarin showed no start screen"
    shown+=("$(field olvarin shown_ms)")
    mapped+=("$(field olvarin mapped_ms)")
    peaks+=("$(peak_kib "$(field olvarin pid)")")
    sleep 0.2  # past the start, as a player closes it
    finish olvarin
    exits+=("$exit_ms")
}
say "olvarin and bare presenter start-up, and olvarin's start-up step by step, $runs runs each"
shown=() mapped=() bare_shown=() exits=() peaks=()
: >"$work/steps.out"
for run in $(seq 1 "$runs"); do
    if ((run % 2)); then
        start_olvarin
        start_bare
    else
        start_bare
        start_olvarin
    fi
    # Its standard error (the audio libraries' complaints on a machine without
    # sound) is shown only when it fails.
    "$build/bench/bench_startup_steps" >>"$work/steps.out" 2>"$work/steps.err" || {
        cat "$work/steps.err" >&2
        fail "the start-up steps were not measured"
    }
done
echo "olvarin.startup_shown_ms $(printf '%s\n' "${shown[@]}" | median)"
echo "olvarin.startup_shown_first_ms ${shown[0]}"
echo "olvarin.startup_mapped_ms $(printf '%s\n' "${mapped[@]}" | median)"
echo "olvarin.startup_peak_kib $(printf '%s\n' "${peaks[@]}" | sort -n | tail -1)"
echo "bare.startup_shown_ms $(printf '%s\n' "${bare_shown[@]}" | median)"
echo "olvarin.exit_ms $(printf '%s\n' "${exits[@]}" | median)"
# Each step's median, in the order the steps ran.
for step in $(awk '!seen[$1]++ { print $1 }' "$work/steps.out"); do
    echo "$step $(awk -v k="$step" '$1 == k { print $2 }' "$work/steps.out" | median)"
done

# The olvarin that gets the messages and whose frames are measured.
launch olvarin Olvarin "${start_text[@]}" -- "$olvarin"
await olvarin shown_ms || fail "olvarin showed no start screen"
await_channel olvarin || fail "olvarin took no messages"
olv_pid=$(field olvarin pid)
olv_probe=$probe_pid

say "battle start messages"
"$sender" --party 4 --count "${BENCH_MESSAGES:-60}" >"$work/messages.out" || fail "the messages were not answered"
sed 's/^/message./' "$work/messages.out"
kill -0 "$olv_pid" 2>/dev/null || fail "olvarin ended during the battle start messages"

say "frame cost, ${seconds} s side by side with the bare presenter"
launch bare bench-bare "${bare_look[@]}" -- "$bare" bench-bare
bare_probe=$probe_pid
await bare shown_ms || fail "the bare presenter showed nothing"
bare_pid=$(field bare pid)
# A fresh ten-enemy battle, then a second for both programs to settle.
"$sender" --party 4 --count 1 >/dev/null || fail "the battle did not start"
sleep 1
declare -A thread_before thread_ns_before
for task in /proc/"$olv_pid"/task/*; do
    thread_before[${task##*/}]=$(cpu_ticks "$olv_pid/task/${task##*/}")
    thread_ns_before[${task##*/}]=$(thread_ns "$olv_pid" "${task##*/}")
done
olv_before=$(cpu_ticks "$olv_pid") olv_ns_before=$(cpu_ns "$olv_pid")
bare_before=$(cpu_ticks "$bare_pid") bare_ns_before=$(cpu_ns "$bare_pid")
sleep "$seconds"
# Read in the same order as before the span, so that every figure spans the same time.
declare -A thread_after thread_ns_after
for task in /proc/"$olv_pid"/task/*; do
    thread_after[${task##*/}]=$(cpu_ticks "$olv_pid/task/${task##*/}")
    thread_ns_after[${task##*/}]=$(thread_ns "$olv_pid" "${task##*/}")
done
olv_after=$(cpu_ticks "$olv_pid") olv_ns_after=$(cpu_ns "$olv_pid")
bare_after=$(cpu_ticks "$bare_pid") bare_ns_after=$(cpu_ns "$bare_pid")
# Per thread: the main thread (update, draw, present) apart from the sound
# threads (the mixer and the music's reader).
other_ns=0
for task in /proc/"$olv_pid"/task/*; do
    tid=${task##*/}
    [[ -n "${thread_after[$tid]:-}" ]] || continue
    name=$(tr -c 'A-Za-z0-9_\n' '_' <"$task/comm")
    echo "olvarin.thread_ticks.$name $((${thread_after[$tid]} - ${thread_before[$tid]:-0}))"
    spent=$((${thread_ns_after[$tid]} - ${thread_ns_before[$tid]:-0}))
    if [[ $tid == "$olv_pid" ]]; then
        echo "olvarin.main_thread_ns $spent"
    else
        other_ns=$((other_ns + spent))
    fi
done
echo "olvarin.other_threads_ns $other_ns"
echo "olvarin.cpu_ticks $((olv_after - olv_before))"
echo "bare.cpu_ticks $((bare_after - bare_before))"
echo "olvarin.cpu_ns $((olv_ns_after - olv_ns_before))"
echo "bare.cpu_ns $((bare_ns_after - bare_ns_before))"
echo "cpu.seconds $seconds"
echo "cpu.ticks_per_second $(getconf CLK_TCK)"
echo "olvarin.battle_peak_kib $(peak_kib "$olv_pid")"
echo "bare.peak_kib $(peak_kib "$bare_pid")"
probe_pid=$olv_probe
finish olvarin

# The same program made to present every row, against the same bare
# presenter, still running.
say "frame cost, ${seconds} s: the battle presenting every row, side by side with the bare presenter"
launch full Olvarin "${start_text[@]}" -- "$full_present"
full_probe=$probe_pid
await full shown_ms || fail "the full-present battle showed no start screen"
await_channel full || fail "the full-present battle took no messages"
full_pid=$(field full pid)
"$sender" --party 4 --count 1 >/dev/null || fail "the full-present battle did not start"
sleep 1
full_ns_before=$(cpu_ns "$full_pid") bare_ns_before=$(cpu_ns "$bare_pid")
sleep "$seconds"
full_ns_after=$(cpu_ns "$full_pid") bare_ns_after=$(cpu_ns "$bare_pid")
echo "full.cpu_ns $((full_ns_after - full_ns_before))"
echo "full.bare_cpu_ns $((bare_ns_after - bare_ns_before))"
probe_pid=$full_probe
finish full

probe_pid=$bare_probe
finish bare
awk '$1 == "frames" { print "bare.fps " $6 }' "$work/bare.out"

if [[ -n "$capped" ]]; then
    say "olvarin with its six sounds at 32 MiB, through a battle start"
    cd "$capped" || fail "no folder $capped"
    launch capped Olvarin "${start_text[@]}" -- "$olvarin"
    await capped shown_ms 1500 || fail "olvarin showed no start screen with its sounds at 32 MiB"
    await_channel capped || fail "olvarin took no messages with its sounds at 32 MiB"
    "$sender" --party 4 --count 1 >/dev/null || fail "no battle started with the sounds at 32 MiB"
    sleep 2  # the battle music plays
    echo "olvarin.capped_sounds_peak_kib $(peak_kib "$(field capped pid)")"
    finish capped
    # Each sound loads whole: no line of the kit's about a sound.
    ! grep -E "^kit: (cannot load sound|sound )" "$work/capped.err" >&2 || fail "a sound at 32 MiB did not load"
    cd "$game" || fail "no game folder $game"
fi

say "tamvelde start-up, $runs runs"
mapped=()
for run in $(seq 1 "$runs"); do
    launch tamvelde Tamvelde -- "$tamvelde"
    await tamvelde mapped_ms || fail "the tamvelde dialog did not appear"
    mapped+=("$(field tamvelde mapped_ms)")
    if [[ $run -eq $runs ]]; then
        sleep 1
        echo "tamvelde.peak_kib $(peak_kib "$(field tamvelde pid)")"
    fi
    finish tamvelde
done
echo "tamvelde.startup_mapped_ms $(printf '%s\n' "${mapped[@]}" | median)"
echo "tamvelde.startup_mapped_first_ms ${mapped[0]}"

# Large tables: ids in a scrambled order (a permutation of 1 to rows), so
# that the sorted entries are far from file order.
rows=${BENCH_ROWS:-100000}
say "tamvelde start-up with $rows rows in Field.csv and EnemyPartyTable.csv, $runs runs"
big=$work/big
mkdir -p "$big/res/tables"
cp "$game"/res/tables/*.csv "$big/res/tables/"
awk -v n="$rows" -v fields="$big/res/tables/Field.csv" -v parties="$big/res/tables/EnemyPartyTable.csv" 'BEGIN {
    printf "id,name\r\nID,NAME\r\n" > fields
    printf "id,name,count,arrange,e0,e1,e2,e3,e4,e5,e6,e7,e8,e9,u0,u1,u2,u3\r\nID,NAME,C,A,0,1,2,3,4,5,6,7,8,9,0,1,2,3\r\n" > parties
    for (i = 0; i < n; i++) {
        id = (i * 7919) % n + 1
        printf "%d,Field %d\r\n", id, n - id > fields
        printf "%d,Party %d,3,1,1,2,1,0,0,0,0,0,0,0,0,0,0,0\r\n", id, n - id > parties
    }
}' || fail "the large tables were not written"
cd "$big" || fail "no folder $big"
mapped=()
for run in $(seq 1 "$runs"); do
    launch tamvelde_big Tamvelde --timeout 60 -- "$tamvelde"
    await tamvelde_big mapped_ms 3000 || fail "the tamvelde dialog did not appear with $rows rows"
    mapped+=("$(field tamvelde_big mapped_ms)")
    finish tamvelde_big
done
cd "$game" || fail "no game folder $game"
echo "tamvelde.big_rows $rows"
echo "tamvelde.big_startup_mapped_ms $(printf '%s\n' "${mapped[@]}" | median)"
echo "tamvelde.big_startup_mapped_first_ms ${mapped[0]}"
exit 0
