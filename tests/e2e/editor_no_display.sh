#!/usr/bin/env bash
# The real editor where no display can be opened: one line on standard error
# that says so and names the display settings, nothing on standard output,
# and the failure status 1, whatever platform plugin the toolkit tried.
# Needs no X server: the displays named here do not exist.
# Usage: editor_no_display.sh TAMVELDE
set -u
tamvelde=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin editor-no-display
e2e_private_channel
cd "$work" || fail "no work folder"

# An X display number that nothing listens on, as a file socket or an
# abstract one.
display=
for n in $(seq 917 999); do
    if [[ ! -e /tmp/.X11-unix/X$n ]] && ! grep -q "/tmp/.X11-unix/X$n\$" /proc/net/unix; then
        display=:$n
        break
    fi
done
[[ -n "$display" ]] || fail "no free display number"

# name | environment changes | what the line names
cases=(
    "unreachable X display|DISPLAY=$display|(DISPLAY is \"$display\", WAYLAND_DISPLAY is not set)"
    "no display set|-u DISPLAY|(DISPLAY is not set, WAYLAND_DISPLAY is not set)"
    "Wayland asked for, no compositor|DISPLAY=$display WAYLAND_DISPLAY=no-such-wayland QT_QPA_PLATFORM=wayland|(DISPLAY is \"$display\", WAYLAND_DISPLAY is \"no-such-wayland\", QT_QPA_PLATFORM is \"wayland\")"
)
for c in "${cases[@]}"; do
    IFS='|' read -r name changes names <<<"$c"
    # shellcheck disable=SC2086
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE $changes \
        timeout -k 2 20 "$tamvelde" >"$work/out" 2>"$work/err"
    status=$?
    [[ $status -eq 1 ]] || fail "$name: exit status $status, not 1: $(cat "$work/err")"
    [[ ! -s "$work/out" ]] || fail "$name: standard output is not empty: $(cat "$work/out")"
    [[ $(wc -l <"$work/err") -eq 1 ]] || fail "$name: not one line: $(cat "$work/err")"
    line=$(cat "$work/err")
    [[ $line == "tamvelde: no display could be opened $names: "?* ]] ||
        fail "$name: the line does not say so with the settings $names: $line"
    grep -qi 'reinstall' "$work/err" && fail "$name: the line gives the toolkit's advice: $line"
    echo "$name: $line"
done
echo "editor without a display passed"
