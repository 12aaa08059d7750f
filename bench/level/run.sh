#!/usr/bin/env bash
# Levelling's cost, through the conversion library built in build/ (or $QUAVIX_BUILD_DIR).
# Usage: bench/level/run.sh [SOURCE]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${QUAVIX_BUILD_DIR:-$root/build}
cmake --build "$build" --target KorvelAVTool >/dev/null
exec python3 "$root/bench/level/level_bench.py" "$build/bin/libKorvelAVTool.so" "$@"
