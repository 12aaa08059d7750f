#!/usr/bin/env bash
# Making a ringtone through the conversion library alone (korvel_convert_bench, the program's calls),
# against the ffmpeg command making the same ringtone, timed by farm-bench in interleaved pairs: a 40-s
# ringtone at 0:30 of a 4-minute MP3 and at 55:00 of a 60-minute MP3, with the AAC encoded in two halves
# at once (as the program does) and with one encoder (QUAVIX_KORVEL_ENCODE_HALVES=0). Media are those of
# bench/export/run.sh ($BENCH_DIR, default build/bench-media). RUNS=n (default 7) pairs per row.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${QUAVIX_BUILD_DIR:-$root/build}
media=${BENCH_DIR:-$build/bench-media}
runs=${RUNS:-7}
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target korvel_convert_bench >/dev/null
mkdir -p "$media"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

song() { # seconds, output: a music-like signal (pink noise shaped by a slow beat), as bench/export/run.sh
  [ -f "$2" ] || ffmpeg -nostdin -v error -y -f lavfi -i "anoisesrc=color=pink:sample_rate=44100:duration=$1:amplitude=0.5" \
    -af "volume='0.4+0.4*sin(2*PI*t*2)':eval=frame" -ac 2 "${@:3}" "$2"
}
song 240 "$media/4min.mp3" -b:a 192k
song 3600 "$media/60min.mp3" -b:a 192k

for row in "4min.mp3 30" "60min.mp3 3300"; do
  set -- $row
  cat "$media/$1" >/dev/null
  for halves in 1 0; do
    echo "== $1 from $2 s, $([ $halves = 1 ] && echo 'two encoders' || echo 'one encoder') vs the ffmpeg command"
    QUAVIX_KORVEL_ENCODE_HALVES=$halves farm-bench -n "$runs" --timeout 600 \
      --vs "ffmpeg -nostdin -v error -y -ss $2 -i $media/$1 -t 40 -map 0:a:0 -ac 2 -ar 48000 -c:a aac -b:a 128k -f ipod -movflags +faststart $out/ffmpeg.m4r" \
      -- "$build/bin/korvel_convert_bench" m4r "$media/$1" "$out/quavix.m4r" "$2" 40
  done
done
