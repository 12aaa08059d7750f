#!/usr/bin/env bash
# Fade benchmark of the skinned image button: builds bench_skin_fade and runs it headless at 1x and
# at 2x (HiDPI pictures); with --x11 also on a virtual X server (needs xvfb-run).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${QUAVIX_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DQUAVIX_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target bench_skin_fade >/dev/null
runs=${RUNS:-40}
QT_QPA_PLATFORM=offscreen "$build/bin/bench_skin_fade" "$runs" 2>/dev/null
QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2 "$build/bin/bench_skin_fade" "$runs" 2>/dev/null
if [ "${1:-}" = "--x11" ]; then
  xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bin/bench_skin_fade" "$runs" 2>/dev/null
fi
