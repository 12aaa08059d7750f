#!/usr/bin/env bash
# The hook finder's benchmark (see README.md): time and memory of `quavix --suggest` on a 4-minute song
# against `ffmpeg -f null`, median of 7 by turns, and the quality table against two baselines.
#
#   bash bench/hooks/run.sh          # RUNS=7 SONGS=20 by default; builds quavix into build/
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=${QUAVIX_BENCH_DIR:-$root/build-bench-hooks}
QUAVIX_BUILD_TARGETS=quavix bash "$root/scripts/build.sh" >/dev/null
python3 "$root/bench/hooks/measure.py" "$root/build/bin/quavix" "$work" --runs "${RUNS:-7}" --songs "${SONGS:-20}"
