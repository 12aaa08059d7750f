#!/usr/bin/env bash
# Waveform load benchmark: peaks from a WAV in the page cache, for a 4-minute and a 3-hour stereo 16-bit
# 44.1 kHz WAV made here, in GB/s and peak RSS; with `ffmpeg -f null` reading the same files for context.
#
#   bash bench/wave/run.sh            # RUNS=5 by default
# Environment: QUAVIX_BENCH_DIR (build and data folder, default build-bench-wave/), RUNS.
# Needs about 2 GB of disk and memory for the page cache of the 3-hour file.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=${QUAVIX_BENCH_DIR:-$root/build-bench-wave}
runs=${RUNS:-5}
data=$dir/data
mkdir -p "$data"

cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUAVIX_BUILD_BENCH=ON -DQUAVIX_BUILD_TESTS=OFF >/dev/null
cmake --build "$dir" --target wave_bench >/dev/null
bench=$dir/bin/wave_bench

song=$data/song-4min.wav
long=$data/song-3h.wav
if [ ! -s "$song" ]; then
  echo "making $song"
  # Drums (pink-noise hits), a bass line, a slowly swelling two-tone pad; loud and quiet sections, a fade
  # in and out, a slow stereo sway, limited to -0.4 dBFS like a mastered track.
  ffmpeg -v error -y \
    -f lavfi -i "anoisesrc=d=240:c=pink:r=44100:a=0.6" -f lavfi -i "sine=f=55:d=240:r=44100" \
    -f lavfi -i "sine=f=220:d=240:r=44100" -f lavfi -i "sine=f=331:d=240:r=44100" \
    -filter_complex "[0]volume='0.08+0.92*exp(-mod(t,0.5)*14)':eval=frame[drum];\
[1]volume='0.9*exp(-mod(t+0.25,0.5)*5)':eval=frame[bass];\
[2][3]amix=2,volume='0.45+0.35*sin(2*PI*t/16)':eval=frame[pad];\
[drum][bass][pad]amix=3:normalize=0,\
volume='0.8*(0.35+0.65*between(mod(t,64),16,48))*min(1,t/6)*min(1,(240-t)/8)':eval=frame,\
apulsator=hz=0.125:amount=0.4,volume=3.5,alimiter=limit=0.95:level=0,\
aformat=sample_fmts=s16:sample_rates=44100:channel_layouts=stereo" \
    -c:a pcm_s16le "$song"
fi
if [ ! -s "$long" ]; then
  echo "making $long (45 x 4 minutes)"
  ffmpeg -v error -y -stream_loop 44 -i "$song" -c copy "$long"
fi

"$bench" shot "$song" "$dir/waveform_view.png" 0 70
"$bench" shot "$song" "$dir/waveform_view@2x.png" 0 70 2

now_ns() { date +%s%N; }
for f in "$song" "$long"; do
  bytes=$(stat -c %s "$f")
  echo
  echo "== $(basename "$f"): $bytes bytes"
  cat "$f" >/dev/null # into the page cache
  "$bench" peaks "$f" "$runs"
  "$bench" view "$f" "$runs" 2>/dev/null
  "$bench" zoom "$f" "$runs" 2>/dev/null
  best=
  for _ in $(seq "$runs"); do
    t0=$(now_ns)
    /usr/bin/time -f %M -o "$dir/ffmpeg_rss.txt" ffmpeg -v error -nostdin -i "$f" -f null -
    t1=$(now_ns)
    ns=$((t1 - t0))
    if [ -z "$best" ] || [ "$ns" -lt "$best" ]; then best=$ns; fi
  done
  awk -v b="$bytes" -v ns="$best" -v rss="$(cat "$dir/ffmpeg_rss.txt")" \
    'BEGIN { printf "ffmpeg -f null: best_s=%.4f best_GBps=%.2f peak_rss_MiB=%.1f\n", ns/1e9, b/ns, rss/1024 }'
done
