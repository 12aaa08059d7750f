#!/usr/bin/env bash
# Installs what is missing, builds the program alone (no tests) into build-package/ (or
# $QUAVIX_PACKAGE_DIR) and makes the Debian package there: build-package/quavix_<version>_<arch>.deb.
#   sudo apt install ./build-package/quavix_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUAVIX_PACKAGE_DIR:-$root/build-package}
bash "$root/scripts/install-deps.sh" --package-tools
# Debian's compiler and linker flags, with every hardening feature.
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
# The program's own folder is /usr/lib/quavix, whatever the machine's library folder.
QUAVIX_BUILD_DIR=$build bash "$root/scripts/build.sh" -DQUAVIX_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_INSTALL_LIBDIR=lib \
  "-DCMAKE_C_FLAGS=$(flags CFLAGS) $(flags CPPFLAGS)" "-DCMAKE_CXX_FLAGS=$(flags CXXFLAGS) $(flags CPPFLAGS)" \
  "-DCMAKE_EXE_LINKER_FLAGS=$(flags LDFLAGS)" "-DCMAKE_SHARED_LINKER_FLAGS=$(flags LDFLAGS)"
rm -f "$build"/quavix_*.deb
(cd "$build" && cpack -G DEB >"$build/cpack.log" 2>&1) || {
  cat "$build/cpack.log" >&2
  exit 1
}
ls "$build"/quavix_*.deb
