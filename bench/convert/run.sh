#!/usr/bin/env bash
# Benchmark of the conversion library against the ffmpeg command doing the same work on the same files.
# Run by hand: bash bench/convert/run.sh [runs]   (default 7 runs per row; 0 only makes the media, which is kept)
# KORVEL_BENCH_ROWS=text runs only the rows whose label contains the text.
# Needs the ffmpeg command and python3. Prints a Markdown table of median times and peak memory.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${QUAVIX_BUILD_DIR:-$root/build}
work=${KORVEL_BENCH_DIR:-$build/bench-convert}
runs=${1:-7}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE:-RelWithDebInfo} >/dev/null
cmake --build "$build" --target korvel_convert_bench >/dev/null
mkdir -p "$work"

make_media() { # name, ffmpeg arguments...
  local out="$work/$1"; shift
  [ -s "$out" ] && return 0
  echo "making $(basename "$out") ..." >&2
  ffmpeg -nostdin -v error -y "$@" "$out.part.${out##*.}" && mv "$out.part.${out##*.}" "$out"
}
# Music-like material: noise shaped by a slow tremolo, so encoders work as on real music.
music() { echo "anoisesrc=d=$1:c=pink:seed=3:a=0.4,tremolo=f=2:d=0.6"; }
make_media song4.mp3  -f lavfi -i "$(music 240)" -ac 2 -ar 44100 -c:a libmp3lame -b:a 192k
make_media mix60.mp3  -f lavfi -i "$(music 3600)" -ac 2 -ar 44100 -c:a libmp3lame -b:a 192k
make_media film60.mp4 -f lavfi -i testsrc2=d=3600:s=320x180:r=25 -f lavfi -i "$(music 3600)" \
  -c:v libx264 -preset ultrafast -crf 30 -c:a aac -b:a 160k -ac 2 -ar 48000 -shortest
make_media film10.mp4 -f lavfi -i testsrc2=d=600:s=1280x720:r=25 -f lavfi -i "$(music 600)" \
  -c:v libx264 -preset veryfast -crf 28 -c:a aac -b:a 160k -ac 2 -ar 48000 -shortest

[ "$runs" = 0 ] && exit 0 # media only
python3 "$root/bench/convert/measure.py" "$build/bin/korvel_convert_bench" "$work" "$runs"
