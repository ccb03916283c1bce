#!/usr/bin/env bash
# Runs a command on a private Xvfb whose display number the server picks
# (-displayfd), so that tests can run side by side. The server is stopped when
# the command ends; the command's exit status is returned.
# -noreset: by default the server resets when its last client leaves, and a
# client that connects in that moment is dropped. Tests poll with short-lived
# clients (xdotool, the probe) while the program connects, so on a busy
# machine the program would now and then find no display at all.
set -u

dispfile=$(mktemp "${TMPDIR:-/tmp}/xvfb-display.XXXXXX") || exit 125
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$dispfile" 2>/dev/null &
xvfb_pid=$!

cleanup() {
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    rm -f "$dispfile"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

# The server writes the display number once it accepts clients.
for _ in $(seq 1 200); do
    if [[ -s "$dispfile" ]] && grep -q '^[0-9][0-9]*$' "$dispfile"; then break; fi
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then
        echo "run-with-xvfb: Xvfb did not start" >&2
        exit 125
    fi
    sleep 0.05
done
display=$(head -n1 "$dispfile")
if [[ -z "$display" ]]; then
    echo "run-with-xvfb: Xvfb gave no display number within 10 s" >&2
    exit 125
fi
export DISPLAY=":$display"

"$@"
exit $?
