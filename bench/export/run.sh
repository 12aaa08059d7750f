#!/usr/bin/env bash
# Making a ringtone, end to end through the real window: a 40-s segment at 0:30 of a 4-minute MP3 and
# at 55:00 of a 60-minute MP3. For each run, the same ringtone is also made by the ffmpeg command, in
# the same run and interleaved, for comparison. Media are made once into $BENCH_DIR (default
# build/bench-media, shared with the add-file benchmark).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${QUAVIX_BUILD_DIR:-$root/build}
media=${BENCH_DIR:-$build/bench-media}
runs=${RUNS:-5}
cmake -S "$root" -B "$build" -DQUAVIX_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target bench_export >/dev/null
mkdir -p "$media"
export HOME=$(mktemp -d) QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
out=$HOME/out
mkdir -p "$out"
trap 'rm -rf "$HOME"' EXIT

song() { # seconds, output: a music-like signal (pink noise shaped by a slow beat)
  [ -f "$2" ] || ffmpeg -nostdin -v error -y -f lavfi -i "anoisesrc=color=pink:sample_rate=44100:duration=$1:amplitude=0.5" \
    -af "volume='0.4+0.4*sin(2*PI*t*2)':eval=frame" -ac 2 "${@:3}" "$2"
}
song 240 "$media/4min.mp3" -b:a 192k
song 3600 "$media/60min.mp3" -b:a 192k

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
field() { sed -E "s/.*\"$1\": ([0-9.]+).*/\1/" <<<"$2"; }

printf '| source, segment | click to result, less 200 ms (median of %s) | of which probing and set-up | ffmpeg command (median) | ratio | longest UI stall (phase) | ringtone |\n' "$runs"
printf '|---|---|---|---|---|---|---|\n'
for row in "4min.mp3 30" "60min.mp3 3300"; do
  set -- $row
  f=$1 start=$2
  exports=() setups=() ff=() valid=yes worst=0 phase=none
  cat "$media/$f" >/dev/null
  for _ in $(seq "$runs"); do
    rm -f "$out"/*.m4r
    line=$("$build/bin/bench_export" "$media/$f" "$start" 40 "$out/quavix.m4r" 2>/dev/null) || valid=no
    exports+=("$(field export_ms "$line")")
    setups+=("$(field to_conversion_ms "$line")")
    stall=$(field stall_ms "$line")
    if [ "$stall" -ge "$worst" ]; then worst=$stall; phase=$(sed -E 's/.*"stall_phase": "([a-z]+)".*/\1/' <<<"$line"); fi
    t0=$(date +%s%N)
    ffmpeg -nostdin -v error -y -ss "$start" -i "$media/$f" -t 40 -map 0:a:0 -ac 2 -ar 48000 -c:a aac -b:a 128k \
      -f ipod -movflags +faststart "$out/ffmpeg.m4r"
    ff+=("$(( ($(date +%s%N) - t0) / 1000000 ))")
    # The window's ringtone is what a phone needs and lasts the 40 s.
    probe=$(ffprobe -v error -show_entries format=duration:stream=codec_name,channels,sample_rate -of csv=p=0 "$out/quavix.m4r")
    grep -q "aac,48000,2" <<<"$probe" && grep -Eq "^40\.0" <<<"$probe" || valid=no
  done
  e=$(printf '%s\n' "${exports[@]}" | median)
  fm=$(printf '%s\n' "${ff[@]}" | median)
  printf '| %s from %s s | %s ms | %s ms | %s ms | %.2f | %s ms (%s) | %s |\n' "$f" "$start" "$e" \
    "$(printf '%s\n' "${setups[@]}" | median)" "$fm" "$(awk -v a="$e" -v b="$fm" 'BEGIN {print a / b}')" \
    "$worst" "$phase" "$([ $valid = yes ] && echo valid || echo INVALID)"
done
