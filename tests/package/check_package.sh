#!/usr/bin/env bash
# check_package.sh BUILD_DIR APP_ID
# Makes the Debian package of a build with CPack, then checks its contents list, its computed
# dependencies, lintian (no error), desktop-file-validate and appstreamcli validate. A missing tool
# skips the test (exit 77) with the package that brings it.
set -euo pipefail
build=$1
app_id=$2

missing=()
for tool in dpkg-deb:dpkg dpkg-shlibdeps:dpkg-dev fakeroot:fakeroot lintian:lintian \
  desktop-file-validate:desktop-file-utils appstreamcli:appstream; do
  command -v "${tool%%:*}" >/dev/null || missing+=("${tool%%:*} (package ${tool##*:})")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "SKIP: the package cannot be checked without: ${missing[*]}; scripts/install-deps.sh installs them"
  exit 77
fi

# A folder of this run's own, kept when a check fails so that it can be looked at.
work=$(mktemp -d "$build/package-test.XXXXXX")
cpack --config "$build/CPackConfig.cmake" -B "$work" -G DEB >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  exit 1
}
deb=$(ls "$work"/quavix_*.deb)
echo "made $(basename "$deb")"
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

# The contents: every part of the program, and nothing of the build besides.
dpkg-deb -c "$deb" | awk '{ print $6 ($7 ? " " $7 " " $8 : "") }' | sed 's|^\./|/|' >"$work/contents"
expected=(
  "/usr/bin/quavix -> ../lib/quavix/quavix"
  /usr/lib/quavix/quavix
  /usr/lib/quavix/libKorvelAVTool.so
  /usr/lib/quavix/libAVPlayer.so
  /usr/lib/quavix/lang/Quavix.txt
  /usr/lib/quavix/lang/zh_CN/Quavix.txt
  "/usr/share/applications/$app_id.desktop"
  "/usr/share/metainfo/$app_id.metainfo.xml"
  "/usr/share/icons/hicolor/scalable/apps/$app_id.svg"
  /usr/share/man/man1/quavix.1.gz
  /usr/share/doc/quavix/copyright
  /usr/share/doc/quavix/changelog.gz
)
for size in 16 24 32 48 64 128 256 512; do
  expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for path in "${expected[@]}"; do
  grep -qxF -- "$path" "$work/contents" || fail "the package lacks $path"
done
if grep -vE '^/usr/(bin|lib/quavix|share/(applications|metainfo|icons|man|doc))(/|$)' "$work/contents" | grep -v '/$' |
  grep -vxE '/usr/(share)?'; then
  fail "the package holds files beyond the program's (above)"
fi
grep -E '\.(a|h|cmake)$' "$work/contents" && fail "the package holds build files (above)"

# Dependencies computed from the binaries, not written by hand, and the two that no binary names.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libavcodec libavformat libqt6core6 libqt6widgets6 libqt6multimedia6 libc6 qt6-qpa-plugins fonts-wine; do
  grep -q "$lib" <<<"$depends" || fail "Depends names no $lib"
done
# The libraries live in the program's own folder: the linker cache needs no maintainer script.
control=$(dpkg-deb -I "$deb")
for script in postinst postrm preinst prerm; do
  grep -qw "$script" <<<"$control" && fail "the package has a $script"
done

echo "== lintian"
lintian --fail-on error --display-info "$deb" | tee "$work/lintian.log" || fail "lintian reports an error"
grep -q maintscript-calls-ldconfig "$work/lintian.log" && fail "lintian: maintscript-calls-ldconfig"

mkdir -p "$work/root"
dpkg-deb -x "$deb" "$work/root"
echo "== desktop-file-validate"
desktop-file-validate "$work/root/usr/share/applications/$app_id.desktop" || fail "desktop-file-validate"
echo "== appstreamcli validate"
# The screenshots are on the project's web site; this machine may not reach it.
appstreamcli validate --no-net "$work/root/usr/share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli validate"

if [ $status -eq 0 ]; then
  rm -rf "$work"
  echo "package checks passed"
else
  echo "the package and its logs are in $work"
fi
exit $status
