#!/usr/bin/env bash
# Builds the libFuzzer targets under tests/fuzz/ with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/ (or $QUAVIX_FUZZ_BUILD_DIR), then runs each of them for
# the given number of seconds (default 60) on a copy of its seed corpus from tests/fuzz/corpus/.
# Exits non-zero when a target finds a crash; the input that caused it is kept in build-fuzz/artifacts/
# and the target's log in build-fuzz/<target>.log.
#   scripts/fuzz.sh [seconds]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${QUAVIX_FUZZ_BUILD_DIR:-$root/build-fuzz}
targets=(fuzz_ini_file fuzz_lang_text fuzz_wave_reader)

if ! log=$(CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUAVIX_FUZZ=ON -DQUAVIX_SANITIZE=ON -DQUAVIX_BUILD_TESTS=OFF 2>&1); then
  printf '%s\n' "$log" >&2
  exit 1
fi
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"

export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
status=0
mkdir -p "$build/artifacts"
for target in "${targets[@]}"; do
  # The run adds what it finds to its corpus: a copy, so the committed seeds stay as they are.
  corpus=$build/corpus/$target
  rm -rf "$corpus"
  mkdir -p "$corpus"
  cp "$root/tests/fuzz/corpus/$target/"* "$corpus/"
  echo "== $target: ${seconds}s"
  if "$build/bin/$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$target-" "$corpus" >"$build/$target.log" 2>&1; then
    grep -E '^Done' "$build/$target.log" || true
  else
    echo "$target found a crash (log: $build/$target.log):" >&2
    tail -n 60 "$build/$target.log" >&2
    status=1
  fi
done
exit $status
