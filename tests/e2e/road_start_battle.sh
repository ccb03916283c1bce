#!/usr/bin/env bash
# The whole road between the two programs, on the display of run-with-xvfb.sh:
# the real olvarin and the real tamvelde in one folder holding a copy of res/.
# With the keyboard alone, the editor loads ./res/default.csv through its open
# dialog, picks field 2 and enemy party 6 and presses "開始"; the battle
# window must then show field 2 with the party's first enemy at its place.
# A second start with field 1 and enemy party 1 must replace that battle.
# Usage: road_start_battle.sh OLVARIN TAMVELDE RES_DIR
set -u
olvarin=$(realpath "$1")
tamvelde=$(realpath "$2")
res=$(realpath "$3")
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin road-e2e
# The editor can reach only this battle window.
e2e_private_channel
e2e_game_folder "$res"

e2e_start battle_pid 120 /dev/null "$work/battle.err" "$olvarin"
e2e_start editor_pid 120 /dev/null "$work/editor.err" env LC_ALL=C.UTF-8 "$tamvelde"

battle=$(e2e_find_window '^Olvarin$')
[[ -n "$battle" ]] || fail "no window titled Olvarin"
editor=$(e2e_find_window --onlyvisible '^Tamvelde$')
[[ -n "$editor" ]] || fail "no window titled Tamvelde"
# "開始" finds the battle window by its message socket, bound after it shows.
e2e_await_channel Olvarin "$battle_pid"
# Side by side, so that nothing covers the battle window's picture.
xdotool windowmove --sync "$battle" 0 0 || fail "could not move the battle window"
xdotool windowmove --sync "$editor" 545 482 || fail "could not move the editor"

# Keys go to the window that has the focus; there is no window manager to
# give it back when a dialog closes.
keys() {
    xdotool windowfocus --sync "$editor" || fail "could not focus the editor"
    xdotool key --delay 30 "$@"
}

# The expected look of one enemy standing on a field, doubled as the window
# shows it; prints the part of the back screen it covers.
expect_enemy() { # FIELD_PNG ENEMY_PNG X Y OUT
    local w h
    read -r w h < <(identify -format '%w %h\n' "$2")
    convert "$1" "$2" -geometry "+$3+$4" -composite -crop "${w}x${h}+$3+$4" +repage \
        -filter point -resize 200% -alpha off "$5"
    echo "${w}x${h}+$3+$4"
}

# Waits until the window shows the field's top right corner (where no
# combatant stands) and the enemy at its place, pixel for pixel.
expect_battle() { # NAME FIELD_PNG ENEMY_PNG X Y
    local name=$1 enemy_part shot=$work/$1.png
    local field_part=20x40+300+0
    e2e_doubled "$2" $field_part "$work/$name-field.png"
    enemy_part=$(expect_enemy "$2" "$3" "$4" "$5" "$work/$name-enemy.png")
    local field_diff enemy_diff
    shows_battle() {
        import -window "$battle" "$shot" 2>/dev/null || fail "no screenshot of the battle window"
        field_diff=$(e2e_differing "$work/$name-field.png" "$shot" $field_part)
        enemy_diff=$(e2e_differing "$work/$name-enemy.png" "$shot" "$enemy_part")
        [[ "$field_diff" == 0 && "$enemy_diff" == 0 ]] && return 0
        kill -0 "$battle_pid" 2>/dev/null || fail "$name: the battle program ended"
        return 1
    }
    e2e_poll 30 shows_battle ||
        fail "$name: $field_diff field pixels and $enemy_diff enemy pixels differ from the expected picture"
}

# The two fields must look different where they are compared, or the second
# battle would prove nothing.
convert "$res/graphs_02/field_01.png" -crop 20x40+300+0 +repage "$work/f1.png"
convert "$res/graphs_02/field_02.png" -crop 20x40+300+0 +repage "$work/f2.png"
[[ $(e2e_compare "$work/f1.png" "$work/f2.png") != 0 ]] || fail "the fields look alike in the compared corner"

# Tab order from the first tab stop ("チェック"): party size, money, enemy
# party, "読込", "保存", "開始", field.
keys Tab Tab Tab Home Down Down Down Down Down Tab Tab Tab Tab Home Down
# From the field back to "読込", which opens the open dialog.
keys shift+Tab shift+Tab shift+Tab space
open=$(e2e_find_window --onlyvisible '^Open$')
[[ -n "$open" ]] || fail "the open dialog did not appear"
xdotool windowfocus --sync "$open" || fail "could not focus the open dialog"
xdotool type --delay 20 "res/default.csv"
xdotool key Return
open_closed() { ! xdotool search --onlyvisible --name '^Open$' >/dev/null 2>&1; }
e2e_poll 30 open_closed || fail "the open dialog did not close"

# The focus is back on "読込": two tabs to "開始".
keys Tab Tab space
# Arrangement 6 puts enemy party 6's first enemy, the golem (enemy 7), at 60, 50.
expect_battle cave "$res/graphs_02/field_02.png" "$res/graphs_03/enemy_007.png" 60 50

# From "開始": field 1; back to the enemy party, party 1; on to "開始".
keys Tab Home shift+Tab shift+Tab shift+Tab shift+Tab Home Tab Tab Tab space
# Arrangement 1 puts enemy party 1's first slime (enemy 1) at 90, 80.
expect_battle plain "$res/graphs_02/field_01.png" "$res/graphs_03/enemy_001.png" 90 80

keys Escape
status=0
e2e_end "$editor_pid" || status=$?
[[ $status -eq 0 ]] || fail "tamvelde ended with status $status after Esc"
kill -0 "$battle_pid" 2>/dev/null || fail "the battle program ended"
echo "road end-to-end test passed"
