#!/usr/bin/env bash
# scripts/run.sh and the display. Without a usable X display it prints one
# line that says so and how to try on a virtual X server, starts neither
# program and fails at once; on the display of run-with-xvfb.sh it starts
# both. Stand-ins for the two programs only note that they were started.
# Usage: run_display_check.sh RUN_SH
set -u
run=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin run-display

for prog in battle/olvarin editor/tamvelde; do
    mkdir -p "$work/build/$(dirname "$prog")"
    printf '#!/bin/sh\ntouch "%s/started-%s"\n' "$work" "$(basename "$prog")" >"$work/build/$prog"
    chmod +x "$work/build/$prog"
done
started() { ls "$work" | grep '^started-' | tr '\n' ' '; }

# name | environment changes | what the line must name
cases=(
    "unset|-u DISPLAY -u WAYLAND_DISPLAY|DISPLAY is not set"
    "wayland only|-u DISPLAY WAYLAND_DISPLAY=wayland-0|DISPLAY is not set"
    "unreachable|DISPLAY=:9999|\":9999\" cannot be reached"
    "no such host|DISPLAY=nonexistent.invalid:0|\"nonexistent.invalid:0\" cannot be reached"
)
for c in "${cases[@]}"; do
    IFS='|' read -r name changes names <<<"$c"
    # shellcheck disable=SC2086
    env $changes timeout -k 2 20 "$run" "$work/build" >"$work/out" 2>&1
    status=$?
    [[ $status -ne 0 && $status -ne 124 ]] || fail "$name: exit status $status"
    [[ $(wc -l <"$work/out") -eq 1 ]] || fail "$name: not one line: $(cat "$work/out")"
    grep -qF "$names" "$work/out" || fail "$name: the line does not say \"$names\": $(cat "$work/out")"
    grep -qF "xvfb-run -a make run" "$work/out" || fail "$name: the line does not say how to try: $(cat "$work/out")"
    [[ -z $(started) ]] || fail "$name: started $(started)"
    echo "$name: $(cat "$work/out")"
done

timeout -k 2 20 "$run" "$work/build" >"$work/out" 2>&1 || fail "with a display: exit status $?: $(cat "$work/out")"
[[ $(started) == "started-olvarin started-tamvelde " ]] || fail "with a display, started: $(started)"
echo "run.sh display check passed"
