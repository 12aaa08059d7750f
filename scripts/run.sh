#!/usr/bin/env bash
# Installs what is missing, builds and starts Quavix.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
exec "${QUAVIX_BUILD_DIR:-$root/build}/bin/quavix"
