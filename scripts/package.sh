#!/usr/bin/env bash
# Installs what is missing, builds the program alone (no tests) into build-package/ (or
# $QUAVIX_PACKAGE_DIR) and makes the Debian package there: build-package/quavix_<version>_<arch>.deb.
#   sudo apt install ./build-package/quavix_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUAVIX_PACKAGE_DIR:-$root/build-package}
bash "$root/scripts/install-deps.sh" --package-tools
# The program's own folder is /usr/lib/quavix, whatever the machine's library folder.
QUAVIX_BUILD_DIR=$build bash "$root/scripts/build.sh" -DQUAVIX_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_INSTALL_LIBDIR=lib
rm -f "$build"/quavix_*.deb
(cd "$build" && cpack -G DEB >"$build/cpack.log" 2>&1) || {
  cat "$build/cpack.log" >&2
  exit 1
}
ls "$build"/quavix_*.deb
