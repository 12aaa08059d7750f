#!/usr/bin/env bash
# Installs what is missing, builds and runs every test headless.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUAVIX_BUILD_DIR:-$root/build}
bash "$root/scripts/install-deps.sh" --package-tools
bash "$root/scripts/build.sh"
bash "$root/scripts/run-tests.sh" "$build"
