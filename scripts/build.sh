#!/usr/bin/env bash
# Configures and builds Quavix into build/ (or $QUAVIX_BUILD_DIR): everything, or only the targets
# named in $QUAVIX_BUILD_TARGETS (such as "quavix").
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUAVIX_BUILD_DIR:-$root/build}
# QUAVIX_WERROR=ON (as CI sets it) makes every compiler warning an error.
werror=()
if [ -n "${QUAVIX_WERROR:-}" ]; then werror=(-DQUAVIX_WERROR="$QUAVIX_WERROR"); fi
# Configure quietly, but show everything cmake said when it fails.
if ! log=$(cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE:-RelWithDebInfo} "${werror[@]}" "$@" 2>&1); then
  printf '%s\n' "$log" >&2
  exit 1
fi
targets=()
for target in ${QUAVIX_BUILD_TARGETS:-}; do targets+=(--target "$target"); done
cmake --build "$build" --parallel "$(nproc)" "${targets[@]}"
