#!/usr/bin/env bash
# Installs what is missing, builds and runs every test headless.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUAVIX_BUILD_DIR:-$root/build}
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"

# One test plays through a real sound server: start a private PulseAudio with a null sink,
# and stop it again by its PID whatever happens.
pulse_pid=
cleanup() { [ -n "$pulse_pid" ] && kill "$pulse_pid" 2>/dev/null || true; }
trap cleanup EXIT
if command -v pulseaudio >/dev/null; then
  export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
  chmod 700 "$XDG_RUNTIME_DIR"
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --system=false \
    --load=module-native-protocol-unix --load="module-null-sink sink_name=test_null" \
    >"$build/pulseaudio.log" 2>&1 &
  pulse_pid=$!
  for _ in $(seq 50); do
    [ -S "$XDG_RUNTIME_DIR/pulse/native" ] && break
    sleep 0.1
  done
  [ -S "$XDG_RUNTIME_DIR/pulse/native" ] && export QUAVIX_TEST_PULSE=1
fi

cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" --timeout 600
