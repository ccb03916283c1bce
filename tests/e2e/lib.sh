# Shared steps of the end-to-end scripts, sourced after `set -u` (safe under
# `set -e` too). Everything a script makes lives in $work, which goes away on
# exit together with every program started through e2e_start.

work=""
e2e_pids=()
e2e_logs=()

# Kills the program and timeout's own process: killing timeout alone with
# SIGKILL would leave the program running on.
e2e_kill() {
    pkill -KILL -P "$1" 2>/dev/null || true
    kill -KILL "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

e2e_cleanup() {
    local pid
    for pid in "${e2e_pids[@]}"; do e2e_kill "$pid"; done
    if [[ -n "$work" ]]; then rm -rf "$work"; fi
}

# e2e_begin NAME: a fresh $work folder, removed on exit.
e2e_begin() {
    work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX") || { echo "FAIL: no temp folder" >&2; exit 1; }
    trap e2e_cleanup EXIT
}

# A private channel directory: no other test's sender can reach our windows.
e2e_private_channel() {
    export XDG_RUNTIME_DIR=$work/run
    mkdir -m 700 "$XDG_RUNTIME_DIR"
}

# fail MESSAGE: the message, then the end of every log kept by e2e_start.
fail() {
    local log
    echo "FAIL: $*" >&2
    for log in "${e2e_logs[@]}"; do
        if [[ -s "$log" ]]; then
            echo "--- ${log##*/}" >&2
            tail -n 40 "$log" >&2
        fi
    done
    exit 1
}

# e2e_game_folder RES: $work/game holding a copy of RES as res/, made the
# current folder.
e2e_game_folder() {
    mkdir "$work/game"
    cp -r "$1" "$work/game/res"
    cd "$work/game" || fail "no work folder"
}

# e2e_start VAR SECONDS OUT ERR COMMAND...: COMMAND in the background for at
# most SECONDS, its pid in VAR; ERR is shown by fail. SDL catches SIGTERM once
# it runs: timeout needs -k.
e2e_start() {
    local var=$1 seconds=$2 out=$3 err=$4
    shift 4
    timeout -k 5 "$seconds" "$@" >"$out" 2>"$err" &
    e2e_pids+=("$!")
    e2e_logs+=("$err")
    printf -v "$var" '%s' "$!"
}

# e2e_end PID: waits for a program started by e2e_start; returns its status.
e2e_end() {
    local status=0 kept=() pid
    wait "$1" || status=$?
    for pid in "${e2e_pids[@]}"; do [[ "$pid" == "$1" ]] || kept+=("$pid"); done
    e2e_pids=("${kept[@]}")
    return "$status"
}

# e2e_poll SECONDS COMMAND...: runs COMMAND every 50 ms until it succeeds.
# Returns 1 when it has not succeeded within SECONDS. The deadline only
# guards against a hang: callers wait for a state, not for a time.
e2e_poll() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

# e2e_find_window [xdotool search options] TITLE_REGEX: the first window whose
# title matches, waiting up to 30 s; empty when none appears.
e2e_find_window() {
    timeout -k 2 30 xdotool search --sync "${@:1:$#-1}" --name "${!#}" | head -n1
}

# e2e_await_channel TITLE PID: waits until the program started by e2e_start
# as PID has bound the message socket of its window TITLE, 30 s at most.
# The window shows before that (the sound device opens in between), and a
# message sent then finds no window. Fails when the program ends first.
e2e_await_channel() {
    local title=$1 started=$2 key
    # The socket's name: the hex of the ASCII-lowercased title, a dot, the pid.
    key=$(printf '%s' "$title" | LC_ALL=C tr 'A-Z' 'a-z' | od -An -v -tx1 | tr -d ' \n')
    channel_bound() {
        local program
        kill -0 "$started" 2>/dev/null || fail "the program ended before its window \"$title\" could receive messages"
        # Under timeout the program is timeout's child.
        program=$(pgrep -P "$started" | head -n1)
        [[ -n "$program" && -S "$XDG_RUNTIME_DIR/kitwin/$key.$program" ]]
    }
    e2e_poll 30 channel_bound || fail "the window \"$title\" bound no message socket within 30 s"
}

# e2e_start_olvarin PROGRAM RES SECONDS: olvarin in a game folder with a copy
# of RES; sets pid and id (its window), with its output in $work/out and
# $work/err. Returns once the window can receive messages.
e2e_start_olvarin() {
    e2e_game_folder "$2"
    e2e_start pid "$3" "$work/out" "$work/err" "$1"
    id=$(e2e_find_window '^Olvarin$')
    [[ -n "$id" ]] || fail "no window titled Olvarin"
    e2e_await_channel Olvarin "$pid"
}

# e2e_close_olvarin PROBE: the close box of window $id must end $pid with 0.
e2e_close_olvarin() {
    local status=0
    "$1" close "$id" || fail "could not close the window"
    e2e_end "$pid" || status=$?
    [[ $status -eq 0 ]] || fail "exit status $status after the close box"
}

# e2e_close_box_only_frame ID WIDTH HEIGHT: window ID must ask the window
# manager for caption, system menu and close box only, at a fixed size. The
# Motif hints: flags functions|decorations (0x3), functions move|close (0x24),
# decorations border|title|menu (0x1a).
e2e_close_box_only_frame() {
    local hints size
    hints=$(xprop -id "$1" _MOTIF_WM_HINTS)
    [[ "${hints#*= }" == "0x3, 0x24, 0x1a, 0x0, 0x0" ]] || fail "frame hints: $hints"
    size=$(xprop -id "$1" WM_NORMAL_HINTS)
    grep -q "minimum size: $2 by $3" <<<"$size" && grep -q "maximum size: $2 by $3" <<<"$size" ||
        fail "the size is not fixed at $2 x $3: $size"
}

# e2e_hold KEY COMMAND...: KEY held down until COMMAND succeeds (the program
# shows what the key leads to), 30 s at most, then let go; returns 1 when
# COMMAND never succeeded. The program reads the keys once a frame, so a
# key that goes up again before a frame comes is never seen.
e2e_hold() {
    local key=$1 status=0
    shift
    xdotool keydown "$key"
    e2e_poll 30 "$@" || status=$?
    xdotool keyup "$key"
    return "$status"
}

# e2e_compare A B: how many pixels of A and B differ ("0" when none; a message
# when they cannot be compared).
e2e_compare() { compare -metric AE "$1" "$2" null: 2>&1; }

# e2e_doubled PICTURE WxH+X+Y OUT: that part of a 320 x 240 picture as the
# window shows it, doubled pixel for pixel.
e2e_doubled() { convert "$1" -crop "$2" +repage -filter point -resize 200% -alpha off "$3"; }

# e2e_differing EXPECTED SHOT WxH+X+Y: how many pixels of a window screenshot
# differ from EXPECTED (made by e2e_doubled) at that part of the back screen.
e2e_differing() {
    local w h x y part=${1%.png}-actual.png
    IFS='x+' read -r w h x y <<<"$3"
    convert "$2" -crop "$((w * 2))x$((h * 2))+$((x * 2))+$((y * 2))" +repage -alpha off "$part" || return 1
    e2e_compare "$1" "$part"
}

# e2e_shows ID EXPECTED WxH+X+Y: whether window ID shows EXPECTED (made by
# e2e_doubled) at that part of the back screen now. The screenshot stays in
# $work/shown.png.
e2e_shows() {
    import -window "$1" "$work/shown.png" 2>/dev/null || return 1
    [[ $(e2e_differing "$2" "$work/shown.png" "$3") == "0" ]]
}

# e2e_wait_for_error_box PID: the id of the window titled "ERROR", waiting up to
# 30 s while PID runs; fails when none shows. SDL's box stores its title as a
# UTF-8 property, which xdotool's name search misses.
e2e_wait_for_error_box() {
    local box deadline=$((SECONDS + 30))
    while ((SECONDS < deadline)); do
        box=$(xwininfo -root -tree 2>/dev/null | awk '/"ERROR"/ {print $1; exit}')
        if [[ -n "$box" ]]; then
            echo "$box"
            return 0
        fi
        kill -0 "$1" 2>/dev/null || return 1
        sleep 0.05
    done
    return 1
}

# e2e_now_us: the time in microseconds.
e2e_now_us() { echo "${EPOCHREALTIME/./}"; }

# e2e_await_box_gone BOX SINCE_US WHAT: waits until window BOX has left the
# screen. Fails, naming WHAT, when a look begun a second or more after
# SINCE_US still finds the box. A look can take long on a busy machine, and
# one begun before the second is up proves nothing about the second's end.
e2e_await_box_gone() {
    local deadline=$(($2 + 1000000)) asked
    while :; do
        asked=$(e2e_now_us)
        xwininfo -root -tree 2>/dev/null | grep -q "^ *$1 " || return 0
        ((asked < deadline)) || fail "the box is still up a second after $3"
        sleep 0.02
    done
}

# e2e_geometry -id ID | -root: the window's place on the screen and its size,
# "X Y WIDTH HEIGHT".
e2e_geometry() {
    xwininfo "$@" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
        /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF} END {if (h != "") print x, y, w, h; else exit 1}'
}
