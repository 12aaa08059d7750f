#!/usr/bin/env bash
# Adding a source, end to end: from confirming the file dialog to the waveform on screen, through the
# real window, for a 4-minute MP3 and the long sources (a 60-minute and a 3-hour MP3, a 60-minute video
# with AAC sound, a 3-hour stereo WAV, which is shown as it is, without an extraction). In the same run,
# interleaved, the ffmpeg command decodes each source to a WAV of the same format on the same disk.
# Media are made once into $BENCH_DIR (default build/bench-media). ROWS="60min.mp3 3h.mp3" runs only those.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${QUAVIX_BUILD_DIR:-$root/build}
media=${BENCH_DIR:-$build/bench-media}
runs=${RUNS:-3}
rows=${ROWS:-4min.mp3 60min.mp3 3h.mp3 60min.mp4 3h.wav}
cmake -S "$root" -B "$build" -DQUAVIX_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target bench_addfile >/dev/null
mkdir -p "$media"
export HOME=$(mktemp -d) QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
trap 'rm -rf "$HOME"' EXIT

music() { # seconds: a music-like signal (pink noise shaped by a slow beat)
  echo "anoisesrc=color=pink:sample_rate=44100:duration=$1:amplitude=0.5,volume='0.4+0.4*sin(2*PI*t*2)':eval=frame"
}
make_media() { # name, ffmpeg arguments...
  local out="$media/$1"; shift
  [ -s "$out" ] && return 0
  echo "making $(basename "$out") ..." >&2
  ffmpeg -nostdin -v error -y "$@" "$out.part.${out##*.}" && mv "$out.part.${out##*.}" "$out"
}
for f in $rows; do
  case $f in
    4min.mp3) make_media "$f" -f lavfi -i "$(music 240)" -ac 2 -b:a 192k ;;
    60min.mp3) make_media "$f" -f lavfi -i "$(music 3600)" -ac 2 -b:a 192k ;;
    3h.mp3) make_media "$f" -f lavfi -i "$(music 10800)" -ac 2 -b:a 192k ;;
    60min.mp4) make_media "$f" -f lavfi -i testsrc2=d=3600:s=320x180:r=25 -f lavfi -i "$(music 3600)" \
      -c:v libx264 -preset ultrafast -crf 30 -c:a aac -b:a 160k -ac 2 -ar 48000 -shortest ;;
    3h.wav) make_media "$f" -f lavfi -i "$(music 10800)" -ac 2 -c:a pcm_s16le ;;
  esac
done

[ "$runs" = 0 ] && exit 0 # media only

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
field() { sed -E "s/.*\"$1\": ([0-9.]+).*/\1/" <<<"$2"; }

printf '| source | load (median of %s) | ffmpeg decode to WAV | ratio | longest UI stall: extraction | longest UI stall: waveform | peak memory |\n' "$runs"
printf '|---|---|---|---|---|---|---|\n'
for f in $rows; do
  loads=() stalls=() vstalls=() rss=() ff=() ratios=()
  cat "$media/$f" >/dev/null
  for _ in $(seq "$runs"); do
    line=$("$build/bin/bench_addfile" "$media/$f" 2>/dev/null)
    load=$(field load_ms "$line")
    loads+=("$load")
    stalls+=("$(field extract_stall_ms "$line")")
    vstalls+=("$(field view_stall_ms "$line")")
    rss+=("$(field peak_rss_mb "$line")")
    start=$(date +%s%N)
    ffmpeg -nostdin -v error -y -i "$media/$f" -map 0:a:0 -ac 2 -ar 44100 -c:a pcm_s16le -f wav "$HOME/ff.wav"
    ms=$(( ($(date +%s%N) - start) / 1000000 ))
    rm -f "$HOME/ff.wav"
    ff+=("$ms")
    ratios+=("$(awk -v a="$load" -v b="$ms" 'BEGIN {printf "%.2f", a / b}')")
  done
  printf '| %s | %s ms | %s ms | %s | %s ms | %s ms | %s MB |\n' "$f" \
    "$(printf '%s\n' "${loads[@]}" | median)" "$(printf '%s\n' "${ff[@]}" | median)" \
    "$(printf '%s\n' "${ratios[@]}" | median)" \
    "$(printf '%s\n' "${stalls[@]}" | sort -n | tail -1)" \
    "$(printf '%s\n' "${vstalls[@]}" | sort -n | tail -1)" \
    "$(printf '%s\n' "${rss[@]}" | sort -n | tail -1)"
done
