#!/usr/bin/env bash
# Adding a source, end to end: a 4-minute MP3, a 60-minute MP3 and a 3-hour stereo WAV (shown as it
# is, without an extraction). For context, the same run times the ffmpeg command decoding each
# source to a WAV of the same format. Media are made once into $BENCH_DIR (default build/bench-media).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${QUAVIX_BUILD_DIR:-$root/build}
media=${BENCH_DIR:-$build/bench-media}
runs=${RUNS:-3}
cmake -S "$root" -B "$build" -DQUAVIX_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target bench_addfile >/dev/null
mkdir -p "$media"
export HOME=$(mktemp -d) QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
trap 'rm -rf "$HOME"' EXIT

song() { # seconds, output: a music-like signal (pink noise shaped by a slow beat)
  [ -f "$2" ] || ffmpeg -nostdin -v error -y -f lavfi -i "anoisesrc=color=pink:sample_rate=44100:duration=$1:amplitude=0.5" \
    -af "volume='0.4+0.4*sin(2*PI*t*2)':eval=frame" -ac 2 "${@:3}" "$2"
}
song 240 "$media/4min.mp3" -b:a 192k
song 3600 "$media/60min.mp3" -b:a 192k
song 10800 "$media/3h.wav" -c:a pcm_s16le

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

printf '| source | load (median of %s) | longest UI stall: extraction | longest UI stall: waveform | peak memory | ffmpeg decode to WAV |\n' "$runs"
printf '|---|---|---|---|---|---|\n'
for f in 4min.mp3 60min.mp3 3h.wav; do
  loads=() stalls=() vstalls=() rss=() ff=()
  for _ in $(seq "$runs"); do
    sync; cat "$media/$f" >/dev/null
    line=$("$build/bin/bench_addfile" "$media/$f" 2>/dev/null)
    loads+=("$(sed -E 's/.*"load_ms": ([0-9]+).*/\1/' <<<"$line")")
    stalls+=("$(sed -E 's/.*"extract_stall_ms": ([0-9]+).*/\1/' <<<"$line")")
    vstalls+=("$(sed -E 's/.*"view_stall_ms": ([0-9]+).*/\1/' <<<"$line")")
    rss+=("$(sed -E 's/.*"peak_rss_mb": ([0-9.]+).*/\1/' <<<"$line")")
    start=$(date +%s%N)
    ffmpeg -nostdin -v error -y -i "$media/$f" -ac 2 -ar 44100 -c:a pcm_s16le -f wav /dev/null
    ff+=("$(( ($(date +%s%N) - start) / 1000000 ))")
  done
  printf '| %s | %s ms | %s ms | %s ms | %s MB | %s ms |\n' "$f" \
    "$(printf '%s\n' "${loads[@]}" | median)" "$(printf '%s\n' "${stalls[@]}" | sort -n | tail -1)" \
    "$(printf '%s\n' "${vstalls[@]}" | sort -n | tail -1)" \
    "$(printf '%s\n' "${rss[@]}" | sort -n | tail -1)" "$(printf '%s\n' "${ff[@]}" | median)"
done
