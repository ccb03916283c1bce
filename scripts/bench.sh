#!/usr/bin/env bash
# The benchmarks (make bench): every figure measured side by side in one run,
# a report, and at the end one figure a line as "name value target" for
# scripts to read ("none": reported, no target), the last four always
# olvarin_startup_ms, bare_startup_ms, startup_ratio and frame_cost_ratio.
# Usage: scripts/bench.sh [BUILD_DIR]
# Run lengths: BENCH_SECONDS (CPU time span, default 10), BENCH_RUNS (start-ups
# per program, default 7), BENCH_MESSAGES (message rounds, default 60),
# BENCH_FRAMES (frames of the battle logic, default 36000), BENCH_ROWS (rows of
# the two listed tables for the editor's start-up with large tables, default
# 100000).
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)

for tool in battle/olvarin editor/tamvelde tests/kit/kit_x11_probe bench/bench_bare_present \
    bench/bench_send_battle_start bench/bench_logic_frames bench/bench_startup_probe bench/bench_full_present \
    bench/bench_startup_steps bench/bench_effect_load_peak; do
    if [[ ! -x "$build/$tool" ]]; then
        echo "bench: $build/$tool is not built" >&2
        exit 1
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/olv-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/game"
cp -r "$root/res" "$work/game/res"
figures=$work/figures

cores=$(nproc)
cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
load=$(cut -d' ' -f1-3 /proc/loadavg)
echo "Benchmarks of $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo "this tree"), $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "Machine: $cores cores, ${cpu:-unknown CPU}; load average $load at the start"
echo

echo "bench: battle logic on the kit's test mode, ${BENCH_FRAMES:-36000} frames" >&2
(cd "$work/game" && "$build/bench/bench_logic_frames" --frames "${BENCH_FRAMES:-36000}") >"$figures"

# id3v2_padding BYTES: an ID3v2 tag (a 10-byte header) whose body is BYTES of
# zeros. The size in its header is syncsafe: seven bits a byte.
id3v2_padding() {
    local bits
    printf 'ID3\004\000\000'
    for bits in 21 14 7 0; do printf "\\$(printf %o $(($1 >> bits & 0x7F)))"; done
    head -c "$1" /dev/zero
}

# A file of the project's sounds joined end to end up to the 32 MiB file
# limit, its header claiming only the short first piece, loaded as an effect
# in a process of its own.
echo "bench: a 32 MiB file of joined sounds loaded as an effect" >&2
joined=$work/joined.mp3
cp "$root/res/sounds_02/001.mp3" "$joined"
for _ in $(seq 1 200); do
    for track in "$root"/res/sounds_01/battle_00[123].mp3; do
        (($(stat -c %s "$joined") + $(stat -c %s "$track") <= 32 << 20)) || break 2
        cat "$track" >>"$joined"
    done
done
echo "effect_load.file_bytes $(stat -c %s "$joined")" >>"$figures"
(cd "$work/game" && "$build/bench/bench_effect_load_peak" "$joined") >>"$figures" 2>"$work/effect_load.err" || {
    cat "$work/effect_load.err" >&2
    exit 1
}

# An effect that is held: the project's tracks joined to 179 s, just under
# the 180 s bound, then an ID3v2 tag of padding up to the 32 MiB file limit.
echo "bench: a 32 MiB file of 179 s of sounds and a tag loaded as an effect" >&2
tagged=$work/tagged.mp3
for track in 1 2 3 1 2 3 1; do cat "$root/res/sounds_01/battle_00$track.mp3"; done >"$tagged"
id3v2_padding $(((32 << 20) - $(stat -c %s "$tagged") - 10)) >>"$tagged"
echo "effect_load_tagged.file_bytes $(stat -c %s "$tagged")" >>"$figures"
(cd "$work/game" && "$build/bench/bench_effect_load_peak" "$tagged" effect_load_tagged) >>"$figures" \
    2>"$work/effect_load.err" || {
    cat "$work/effect_load.err" >&2
    exit 1
}

# The whole program with every sound at its 32 MiB cap, in a folder of its
# own: the three music files long tracks joined from the project's music
# (streamed), the three effects about 150 s of it; each behind an ID3v2 tag of
# padding that fills it to exactly 32 MiB.
echo "bench: the six sounds at 32 MiB" >&2
# capped FILE TRACK...: the tag, then the tracks (by number) in turn, each
# taken while it fits; with no track named, as many of them as fit.
capped() {
    local file=$1 size=0 track
    shift
    local tracks=("$@") cap=$(((32 << 20) - 10))
    {
        if ((${#tracks[@]})); then
            for track in "${tracks[@]}"; do cat "$root/res/sounds_01/battle_00$track.mp3"; done
        else
            while :; do
                for track in 1 2 3; do
                    local bytes
                    bytes=$(stat -c %s "$root/res/sounds_01/battle_00$track.mp3")
                    ((size + bytes <= cap)) || break 2
                    cat "$root/res/sounds_01/battle_00$track.mp3"
                    size=$((size + bytes))
                done
            done
        fi
    } >"$file.frames"
    {
        id3v2_padding $((cap - $(stat -c %s "$file.frames")))
        cat "$file.frames"
    } >"$file"
    rm "$file.frames"
}
mkdir "$work/capped"
cp -r "$root/res" "$work/capped/res"
for n in 1 2 3; do
    capped "$work/capped/res/sounds_01/battle_00$n.mp3"
    capped "$work/capped/res/sounds_02/00$n.mp3" 1 2 3 1 2 3
done
for file in "$work"/capped/res/sounds_0[12]/*.mp3; do
    (($(stat -c %s "$file") == 32 << 20)) || {
        echo "bench: $file is not 32 MiB" >&2
        exit 1
    }
done
echo "capped.sound_bytes $((32 << 20))" >>"$figures"

"$root/tests/e2e/run-with-xvfb.sh" "$root/bench/x11_figures.sh" "$build" "$work/game" "$work/capped" >>"$figures"

# All arithmetic on the collected "name value" lines.
end_load=$(cut -d' ' -f1-3 /proc/loadavg)
awk -v end_load="$end_load" '
{ v[$1] = $2 }
/^steps\./ { steps = steps sprintf(" %s %s ms,", substr($1, 7, length($1) - 9), $2) }
function mib(kib) { return kib / 1024 }
END {
    frame_us = 1e6 / 60
    frames = v["cpu.seconds"] * 60
    olv_ms = v["olvarin.cpu_ns"] / 1e6 / frames
    bare_ms = v["bare.cpu_ns"] / 1e6 / frames
    tick_ms = 1000 / v["cpu.ticks_per_second"]
    olv_tick_ms = v["olvarin.cpu_ticks"] * tick_ms / frames
    bare_tick_ms = v["bare.cpu_ticks"] * tick_ms / frames
    ratio = bare_ms > 0 ? olv_ms / bare_ms : 0
    main_ms = v["olvarin.main_thread_ns"] / 1e6 / frames
    other_ms = v["olvarin.other_threads_ns"] / 1e6 / frames
    main_ratio = bare_ms > 0 ? main_ms / bare_ms : 0
    handling_frames = v["message.handling_mean_us"] / frame_us
    full_ms = v["full.cpu_ns"] / 1e6 / frames
    full_bare_ms = v["full.bare_cpu_ns"] / 1e6 / frames
    full_ratio = full_bare_ms > 0 ? full_ms / full_bare_ms : 0
    startup_ratio = v["bare.startup_shown_ms"] > 0 ? v["olvarin.startup_shown_ms"] / v["bare.startup_shown_ms"] : 0
    effect_growth_mib = mib(v["effect_load.peak_after_kib"] - v["effect_load.peak_before_kib"])
    tagged_growth_mib = mib(v["effect_load_tagged.peak_after_kib"] - v["effect_load_tagged.peak_before_kib"])
    olv_peak = v["olvarin.startup_peak_kib"] > v["olvarin.battle_peak_kib"] ? v["olvarin.startup_peak_kib"] : v["olvarin.battle_peak_kib"]
    capped_peak_mib = mib(v["olvarin.capped_sounds_peak_kib"])

    printf "Frame cost: CPU time per frame over %d s, ten-enemy battle, both at once on one Xvfb\n", v["cpu.seconds"]
    printf "  olvarin                 %7.3f ms  (clock ticks: %.3f ms)\n", olv_ms, olv_tick_ms
    printf "    main thread           %7.3f ms  (update, draw, present)\n", main_ms
    printf "    other threads         %7.3f ms  (the sound mixer and the music reader)\n", other_ms
    printf "  bare SDL2 presenter     %7.3f ms  (clock ticks: %.3f ms; %.2f frames/s; its idle sound mixer included)\n", bare_ms, bare_tick_ms, v["bare.fps"]
    printf "  ratio                   %7.2f     target <= 1.0 (main thread alone %.2f)\n", ratio, main_ratio
    printf "  the same battle made to present every row: %.3f ms against the bare presenter'"'"'s %.3f ms, ratio %.2f (for comparison)\n", full_ms, full_bare_ms, full_ratio
    printf "Battle logic per frame (update + draw, kit test mode, %d frames, %d enemies, scripted player)\n", v["logic.frames"], v["logic.enemies"]
    printf "  mean %.1f us, 99th percentile %.1f us, max %.1f us: %.2f%% of a 16.7 ms frame (target <= 2%%)\n", v["logic.frame_mean_us"], v["logic.frame_p99_us"], v["logic.frame_max_us"], v["logic.frame_share_pct"]
    printf "Battle start message (enemy party 4, %d rounds, send to answer)\n", v["message.count"]
    printf "  ignored message         median %6.2f ms, mean %6.2f ms, max %6.2f ms (the wait for the next frame)\n", v["message.ignored.median_us"] / 1000, v["message.ignored.mean_us"] / 1000, v["message.ignored.max_us"] / 1000
    printf "  battle start            median %6.2f ms, mean %6.2f ms, max %6.2f ms\n", v["message.start.median_us"] / 1000, v["message.start.mean_us"] / 1000, v["message.start.max_us"] / 1000
    printf "  handling (difference)   %.2f ms +- %.2f ms = %.2f frame (target <= 0.5); set-up on test mode: median %.2f ms, first %.2f ms\n", v["message.handling_mean_us"] / 1000, v["message.handling_stderr_us"] / 1000, handling_frames, v["logic.build_median_ms"], v["logic.build_first_ms"]
    printf "Start-up, from exec to the first frame shown (median of %d runs; the first, cold run also shown)\n", ENVIRON["BENCH_RUNS"] ? ENVIRON["BENCH_RUNS"] : 7
    printf "  olvarin                 %6.1f ms (first run %.1f ms; window mapped at %.1f ms)  target <= 250\n", v["olvarin.startup_shown_ms"], v["olvarin.startup_shown_first_ms"], v["olvarin.startup_mapped_ms"]
    printf "  bare SDL2 presenter     %6.1f ms (started in turn with olvarin; opens audio as the kit does)\n", v["bare.startup_shown_ms"]
    printf "  ratio                   %6.2f     target <= 1.5\n", startup_ratio
    sub(/,$/, "", steps)
    printf "  olvarin step by step (medians):%s\n", steps
    printf "  olvarin exit, from the close box to the process end (median, polled every 5 ms) %.0f ms\n", v["olvarin.exit_ms"]
    printf "  tamvelde, dialog mapped %6.1f ms (first run %.1f ms)\n", v["tamvelde.startup_mapped_ms"], v["tamvelde.startup_mapped_first_ms"]
    printf "  tamvelde, %d rows in Field.csv and EnemyPartyTable.csv: %.1f ms (first run %.1f ms)  target <= 1000\n", v["tamvelde.big_rows"], v["tamvelde.big_startup_mapped_ms"], v["tamvelde.big_startup_mapped_first_ms"]
    printf "Peak resident memory (VmHWM)\n"
    printf "  olvarin %.1f MiB (target <= 64), tamvelde %.1f MiB, bare presenter %.1f MiB\n", mib(olv_peak), mib(v["tamvelde.peak_kib"]), mib(v["bare.peak_kib"])
    printf "  a %.1f MiB file of joined sounds loaded as an effect (kit test mode, a process of its own): %.1f MiB before the load, %.1f MiB after, +%.1f MiB (target: under 64); %s in %.0f ms\n", v["effect_load.file_bytes"] / 1048576, mib(v["effect_load.peak_before_kib"]), mib(v["effect_load.peak_after_kib"]), effect_growth_mib, v["effect_load.refused"] ? "refused as too long" : "held", v["effect_load.ms"]
    printf "  a %.1f MiB file of 179 s of sounds and an ID3v2 tag loaded as an effect (the same way): %.1f MiB before the load, %.1f MiB after, +%.1f MiB (target: under 64); %s in %.0f ms\n", v["effect_load_tagged.file_bytes"] / 1048576, mib(v["effect_load_tagged.peak_before_kib"]), mib(v["effect_load_tagged.peak_after_kib"]), tagged_growth_mib, v["effect_load_tagged.refused"] ? "refused as too long" : "held", v["effect_load_tagged.ms"]
    printf "  olvarin with its six sounds at %.0f MiB each (three long tracks, streamed; three effects of about 150 s behind an ID3v2 tag), a battle started and its music playing: %.1f MiB (target <= 160)\n", v["capped.sound_bytes"] / 1048576, capped_peak_mib
    printf "Load average %s at the end\n", end_load
    printf "\n"
    printf "frame_cost_ratio_main_thread %.2f none\n", main_ratio
    printf "frame_cost_sound_thread_ms %.3f none\n", other_ms
    printf "logic_frame_share_pct %.2f <=2\n", v["logic.frame_share_pct"]
    printf "battle_start_frames %.2f <=0.5\n", handling_frames
    printf "olvarin_exit_ms %.0f none\n", v["olvarin.exit_ms"]
    printf "olvarin_peak_rss_mib %.1f <=64\n", mib(olv_peak)
    printf "tamvelde_startup_ms %.0f none\n", v["tamvelde.startup_mapped_ms"]
    printf "tamvelde_peak_rss_mib %.1f none\n", mib(v["tamvelde.peak_kib"])
    printf "effect_load_peak_growth_mib %.1f <64\n", effect_growth_mib
    printf "effect_load_tagged_peak_growth_mib %.1f <64\n", tagged_growth_mib
    printf "frame_cost_ratio_full_present %.2f none\n", full_ratio
    printf "tamvelde_startup_%dk_rows_ms %.0f <=1000\n", v["tamvelde.big_rows"] / 1000, v["tamvelde.big_startup_mapped_ms"]
    printf "olvarin_capped_sounds_peak_rss_mib %.1f <=160\n", capped_peak_mib
    # These four stay last, in this order: scripts read them from the end.
    printf "olvarin_startup_ms %.0f <=250\n", v["olvarin.startup_shown_ms"]
    printf "bare_startup_ms %.0f none\n", v["bare.startup_shown_ms"]
    printf "startup_ratio %.2f <=1.5\n", startup_ratio
    printf "frame_cost_ratio %.2f <=1.0\n", ratio
}' "$figures"
