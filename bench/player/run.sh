#!/usr/bin/env bash
# Preview start latency: from Play to the first audio the player hands to the sound output, from 0:00 and
# from 55:00 of 60-minute sources in the formats whose packets do not tell their length (Vorbis in Ogg,
# E-AC-3 and HE-AAC in MP4) and, for comparison, an MP3 (counted packets) and a FLAC (exact seek). In the
# same run and interleaved, the ffmpeg command seeks to the same start and decodes 10 ms
# (`ffmpeg -ss START -i IN -t 0.01 -f null -`, a whole process: its start-up is in its figure).
# BEFORE=/path/to/an/older/build/bin adds a column with that build's player library (the same benchmark
# program, with the older library first on the library path). Media are made once into $BENCH_DIR
# (default build/bench-media, shared with the other benchmarks).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${QUAVIX_BUILD_DIR:-$root/build}
media=${BENCH_DIR:-$build/bench-media}
runs=${RUNS:-5}
cmake -S "$root" -B "$build" -DQUAVIX_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target bench_player_start >/dev/null
mkdir -p "$media"

song() { # seconds, output, encoder options: a music-like signal (pink noise shaped by a slow beat)
  [ -f "$2" ] || ffmpeg -nostdin -v error -y -f lavfi -i "anoisesrc=color=pink:sample_rate=44100:duration=$1:amplitude=0.5" \
    -af "volume='0.4+0.4*sin(2*PI*t*2)':eval=frame" -ac 2 "${@:3}" "$2"
}
song 3600 "$media/60min.ogg" -c:a libvorbis -q:a 5
song 3600 "$media/60min-eac3.mp4" -ar 48000 -c:a eac3 -b:a 192k
song 3600 "$media/60min.mp3" -b:a 192k
song 3600 "$media/60min.flac"
# HE-AAC: no HE-AAC encoder comes with the ffmpeg command, so the AAC-LC file it makes at 22.05 kHz has its
# decoder configuration set to HE-AAC (SBR on, 44.1 kHz out), which the decoder then runs as HE-AAC.
if [ ! -f "$media/60min-he.m4a" ]; then
  song 3600 "$media/60min-lc22.m4a" -ar 22050 -c:a aac -b:a 48k
  python3 - "$media/60min-lc22.m4a" "$media/60min-he.m4a" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
off = bytes.fromhex('058080800513' '9056e500')  # stereo, 22.05 kHz, SBR named but off
assert data.count(off) == 1, 'unexpected AAC configuration'
open(sys.argv[2], 'wb').write(data.replace(off, off[:-1] + b'\xa0'))
PY
fi

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
field() { sed -E "s/.*\"$1\": ([0-9.]+).*/\1/" <<<"$2"; }

head="| source | from | player: median (best .. worst) |"
[ -n "${BEFORE:-}" ] && head+=" older build: median (best .. worst) |"
printf '%s ffmpeg -ss (median) |\n' "$head"
printf '|---|---|---|%s---|\n' "$([ -n "${BEFORE:-}" ] && echo -n '---|')"
for f in 60min.ogg 60min-eac3.mp4 60min-he.m4a 60min.mp3 60min.flac; do
  cat "$media/$f" >/dev/null
  for start in 0 3300; do
    now=$("$build/bin/bench_player_start" "$media/$f" "$start" "$runs")
    row="| $f | $start s | $(field median_ms "$now") ms ($(field best_ms "$now") .. $(field worst_ms "$now")) |"
    if [ -n "${BEFORE:-}" ]; then
      old=$(LD_LIBRARY_PATH="$BEFORE" "$build/bin/bench_player_start" "$media/$f" "$start" "$runs")
      row+=" $(field median_ms "$old") ms ($(field best_ms "$old") .. $(field worst_ms "$old")) |"
    fi
    ff=()
    for _ in $(seq "$runs"); do
      t0=$(date +%s%N)
      ffmpeg -nostdin -v error -ss "$start" -i "$media/$f" -map 0:a:0 -t 0.01 -f null -
      ff+=("$(( ($(date +%s%N) - t0) / 1000000 ))")
    done
    printf '%s %s ms |\n' "$row" "$(printf '%s\n' "${ff[@]}" | median)"
  done
done

# Through a sound server: the first sound recorded from a PulseAudio null sink's monitor after the program's
# Open, Play and Seek (a WAV, from second 100), with the sink playing another stream, idle or suspended.
# This is the sound server test's own measurement (tests/engines/test_avplayer_pulse.cpp), run here RUNS
# times on a private server; it needs pulseaudio and the test built. A preview plays first: the recorder's
# first stream of a fresh server stamps its blocks late (by about 1.4 s with the sink playing another stream).
if [ "${SINK:-1}" = 1 ] && command -v pulseaudio >/dev/null; then
  cmake --build "$build" --target test_avplayer_pulse >/dev/null
  dir=$(mktemp -d)
  chmod 700 "$dir"
  trap 'rm -rf "$dir"' EXIT
  for _ in $(seq "$runs"); do
    (cd "$dir" && HOME=$dir XDG_RUNTIME_DIR=$dir QUAVIX_TEST_PULSE=1 QT_QPA_PLATFORM=offscreen \
      "$build/bin/test_avplayer_pulse" previewPlaysThroughTheSinkFromItsStart previewBeginsOnTheSelection 2>&1 || true)
  done | sed -nE 's/.*\((sink [a-z ]+)\) first sound recorded ([0-9]+) ms.*/\1|\2/p' >"$dir/heard"
  printf '\n| sink before the preview | first sound after Play: median (best .. worst) of %s |\n|---|---|\n' "$runs"
  for state in "sink playing another stream" "sink idle" "sink suspended"; do
    grep -F "$state|" "$dir/heard" | cut -d'|' -f2 | sort -n >"$dir/one" || true
    [ -s "$dir/one" ] || continue
    printf '| %s | %s ms (%s .. %s) |\n' "$state" "$(median <"$dir/one")" "$(head -1 "$dir/one")" "$(tail -1 "$dir/one")"
  done
fi
