#!/usr/bin/env bash
# Installs what is missing, builds the program alone (the tests are built by scripts/test.sh) and
# starts it. Arguments go to the program: scripts/run.sh song.mp3, scripts/run.sh --help.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
QUAVIX_BUILD_TARGETS=quavix bash "$root/scripts/build.sh"
exec "${QUAVIX_BUILD_DIR:-$root/build}/bin/quavix" "$@"
