#!/usr/bin/env bash
# The waveform of a long source: how soon its first part shows while it is read, when it is ready, and
# how soon it is back when opened again from the peaks kept in the cache folder; against the ffmpeg
# command's plain decode of the same file (`ffmpeg -i FILE -f null -`), in the same run, interleaved.
# The source is a 3-hour MP3 made once into $BENCH_DIR (default build/bench-media), or FILE=path.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${QUAVIX_BUILD_DIR:-$root/build}
media=${BENCH_DIR:-$build/bench-media}
runs=${RUNS:-3}
cmake -S "$root" -B "$build" -DQUAVIX_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target bench_waveform >/dev/null
export HOME=$(mktemp -d) QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
trap 'rm -rf "$HOME"' EXIT

file=${FILE:-}
if [ -z "$file" ]; then
  mkdir -p "$media"
  file="$media/3h.mp3"
  if [ ! -s "$file" ]; then
    echo "making 3h.mp3 ..." >&2
    ffmpeg -nostdin -v error -y -f lavfi -i \
      "anoisesrc=color=pink:sample_rate=44100:duration=10800:amplitude=0.5,volume='0.4+0.4*sin(2*PI*t*2)':eval=frame" \
      -ac 2 -b:a 192k "$file.part.mp3" && mv "$file.part.mp3" "$file"
  fi
fi
cat "$file" >/dev/null

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
field() { sed -E "s/.*\"$1\": (-?[0-9.]+).*/\1/" <<<"$2"; }

first=() ready=() cached=() ff=()
for i in $(seq "$runs"); do
  # A cache folder of its own for each run: the first open reads, the second finds the kept peaks.
  export XDG_CACHE_HOME="$HOME/cache$i"
  line=$("$build/bin/bench_waveform" "$file" ${SHOT:+"$SHOT"} 2>/dev/null)
  first+=("$(field first_draw_ms "$line")")
  ready+=("$(field ready_ms "$line")")
  line=$("$build/bin/bench_waveform" "$file" 2>/dev/null)
  [ "$(sed -E 's/.*"from_cache": (true|false).*/\1/' <<<"$line")" = true ] || echo "run $i: not from the cache" >&2
  cached+=("$(field ready_ms "$line")")
  start=$(date +%s%N)
  ffmpeg -nostdin -v error -i "$file" -f null -
  ff+=("$(( ($(date +%s%N) - start) / 1000000 ))")
done
f=$(printf '%s\n' "${first[@]}" | median)
r=$(printf '%s\n' "${ready[@]}" | median)
c=$(printf '%s\n' "${cached[@]}" | median)
d=$(printf '%s\n' "${ff[@]}" | median)
printf '| source | first partial draw | ready | first draw / ready | cached reopen | cached / ready | ffmpeg -f null | ready / ffmpeg |\n'
printf '|---|---|---|---|---|---|---|---|\n'
printf '| %s | %s ms | %s ms | %s | %s ms | %s | %s ms | %s |\n' "$(basename "$file")" "$f" "$r" \
  "$(awk -v a="$f" -v b="$r" 'BEGIN {printf "%.3f", a / b}')" "$c" \
  "$(awk -v a="$c" -v b="$r" 'BEGIN {printf "%.3f", a / b}')" "$d" \
  "$(awk -v a="$r" -v b="$d" 'BEGIN {printf "%.2f", a / b}')"
