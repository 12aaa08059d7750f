#!/usr/bin/env bash
# Runs every test of a build folder headless: scripts/run-tests.sh [build folder] [ctest options...]
# The build folder defaults to $QUAVIX_BUILD_DIR, else build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${QUAVIX_BUILD_DIR:-$root/build}}
shift || true
build=$(cd "$build" && pwd)

# One test plays through a real sound server: start a private PulseAudio with a null sink, and stop it again by
# its PID whatever happens. Its socket, cookie and state live in a private folder and the tests reach it through
# PULSE_SERVER, so a desktop's own sound server is neither used nor touched. --system=false lets it run as root
# too (it warns, and works).
pulse_pid=
pulse_dir=
cleanup() {
  if [ -n "$pulse_pid" ]; then
    kill "$pulse_pid" 2>/dev/null || true
    wait "$pulse_pid" 2>/dev/null || true
  fi
  if [ -n "$pulse_dir" ]; then rm -rf "$pulse_dir"; fi
}
trap cleanup EXIT
if command -v pulseaudio >/dev/null; then
  pulse_dir=$(mktemp -d)
  chmod 700 "$pulse_dir"
  HOME=$pulse_dir XDG_CONFIG_HOME=$pulse_dir/config XDG_RUNTIME_DIR=$pulse_dir \
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --system=false --use-pid-file=false \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$pulse_dir/native" \
    --load="module-null-sink sink_name=test_null" \
    >"$build/pulseaudio.log" 2>&1 &
  pulse_pid=$!
  for _ in $(seq 50); do
    [ -S "$pulse_dir/native" ] && break
    sleep 0.1
  done
  if [ -S "$pulse_dir/native" ]; then
    export PULSE_SERVER=unix:$pulse_dir/native PULSE_COOKIE=$pulse_dir/cookie
    export XDG_RUNTIME_DIR=$pulse_dir
    export QUAVIX_TEST_PULSE=1
  fi
fi

cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" --timeout 600 "$@"
