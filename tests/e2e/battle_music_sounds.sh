#!/usr/bin/env bash
# The real olvarin under Xvfb, its sound on SDL's disk audio driver, which
# writes what the mixer gives it to a file in real time. On the start screen
# nothing sounds; after the row's event its music does. No battle key is
# pressed (the battle starts with the space bar), so no effect sounds: what
# the file holds is music or silence.
#
# Rows (ROW):
#   battle_start             the key starts the default battle: the battle music
#   victory                  every enemy starts without hit points, so the battle is won in its first
#                            frame: the victory music
#   defeat                   the party starts without hit points: the defeat music
#   long_music_plain         the battle music replaced by 30 s of the project's three pieces end to end
#   long_music_text_before   the same behind a few lines of text
#   long_music_ape_tag_before  the same behind an APEv2 tag
#   long_music_riff_wave     the same inside a RIFF/WAVE file
#   long_music_layer1        30 s of MPEG Layer I frames
# The victory and defeat rows take the battle music out of their folder, so
# that what sounds after the event can only be the event's own music.
#
# Usage: battle_music_sounds.sh OLVARIN RES_DIR GOLDEN_DIR MAKE_MUSIC X11_PROBE ROW
set -u
program=$(realpath "$1")
res=$(realpath "$2")
golden=$(realpath "$3")
make_music=$(realpath "$4")
probe=$(realpath "$5")
row=$6
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin "battle-music-$row"
e2e_private_channel
e2e_game_folder "$res"

# The kit opens the mixer at 44.1 kHz, signed 16-bit, stereo, and the disk
# driver takes that as it is.
bytes_a_second=176400
# The disk driver's file grows at that rate whatever the program does: its
# size is our clock. A window of one second of samples is looked at, starting
# this long after the window was seen showing the event (the mixer's next
# pass; generous for a loaded machine).
margin_seconds=1
raw=$work/sound.raw
battle_music=res/sounds_01/battle_001.mp3

event=battle_start
long_music() { "$make_music" "$battle_music" "$1" 30 "${@:2}" || fail "cannot make the music ($1)"; }
pieces=("$res/sounds_01/battle_001.mp3" "$res/sounds_01/battle_002.mp3" "$res/sounds_01/battle_003.mp3")
case $row in
    battle_start) ;;
    victory)
        event=victory
        LC_ALL=C awk -F, -v OFS=, 'NR > 2 { $4 = 0 } { print }' res/tables/EnemyTable.csv >"$work/enemies.csv" &&
            mv "$work/enemies.csv" res/tables/EnemyTable.csv || fail "cannot change the enemy table"
        rm "$battle_music"
        ;;
    defeat)
        event=defeat
        LC_ALL=C awk -F, -v OFS=, 'NR > 1 { $7 = " 0" } { print }' res/default.csv >"$work/party.csv" &&
            mv "$work/party.csv" res/default.csv || fail "cannot change the default party"
        rm "$battle_music"
        ;;
    long_music_plain) long_music None "${pieces[@]}" ;;
    long_music_text_before) long_music TextBefore "${pieces[@]}" ;;
    long_music_ape_tag_before) long_music ApeTagBefore "${pieces[@]}" ;;
    long_music_riff_wave) long_music RiffWave "${pieces[@]}" ;;
    long_music_layer1) long_music None --layer1 ;;
    *)
        echo "unknown row: $row" >&2
        exit 2
        ;;
esac

export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$raw
e2e_start pid 80 "$work/out" "$work/err" "$program"
id=$(e2e_find_window '^Olvarin$')
[[ -n "$id" ]] || fail "no window titled Olvarin"
xdotool windowfocus --sync "$id" || fail "could not focus the window"

# What the window shows once the event has happened: the field's top right
# corner for the battle's start, else the information window (20, 5,
# 280 x 25) of the event's frame; doubled.
if [[ $event == battle_start ]]; then
    part=20x40+300+0
    e2e_doubled res/graphs_02/field_01.png $part "$work/expected.png"
else
    part=280x25+20+5
    e2e_doubled "$golden/$event.png" $part "$work/expected.png" || fail "cannot read the $event golden picture"
fi

raw_size() { stat -c %s "$raw" 2>/dev/null || echo 0; }

# peak_after BYTES: the largest sample magnitude in the second of samples
# that starts margin_seconds after the file held BYTES, once written.
peak_after() {
    local start=$((($1 + margin_seconds * bytes_a_second) / 4 * 4))
    grown() {
        kill -0 "$pid" 2>/dev/null || fail "the program ended"
        (($(raw_size) >= start + bytes_a_second))
    }
    e2e_poll 30 grown || fail "the sound file stopped growing at $(raw_size) bytes"
    od -An -v -t d2 -j "$start" -N "$bytes_a_second" "$raw" |
        awk '{ for (i = 1; i <= NF; i++) { v = $i < 0 ? -$i : $i; if (v > m) m = v } } END { print m + 0 }'
}

# The file appears when the kit opens the mixer, before the sounds load.
written() { (($(raw_size) > 0)); }
e2e_poll 30 written || fail "SDL's disk audio driver wrote nothing to $raw"

peak=$(peak_after "$(raw_size)") || exit 1
[[ $peak -eq 0 ]] || fail "the start screen is not silent: peak $peak"

# The space bar, held until the window shows the event; the music is looked
# for in the file from there on.
e2e_hold space e2e_shows "$id" "$work/expected.png" $part || fail "no $event after the key"
peak=$(peak_after "$(raw_size)") || exit 1
((peak >= 1000)) || fail "silence after the $event (peak $peak of 32767)"

e2e_close_olvarin "$probe"
echo "$row: silent on the start screen, music after the $event (peak $peak)"
