#!/usr/bin/env bash
# Installs the Debian package on a clean system: makes a bare Debian 12 root with mmdebstrap, installs
# the package there with apt (so its dependencies come from the package's own metadata), and there
# runs `quavix --version`, makes a ringtone from a test file with the command, checks it with
# ffprobe, and starts the window offscreen for a few seconds. Needs root and access to Debian's
# archive; takes a few minutes. Not part of the test suite.
#   scripts/try-package.sh [quavix_*.deb]     (default: the one scripts/package.sh made)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deb=${1:-$(ls "$root"/build-package/quavix_*.deb | tail -n 1)}
deb=$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")
command -v mmdebstrap >/dev/null || {
  echo "mmdebstrap is missing: apt-get install mmdebstrap" >&2
  exit 1
}
command -v ffmpeg >/dev/null || {
  echo "ffmpeg is missing: it makes the test file" >&2
  exit 1
}

work=$(mktemp -d /var/tmp/quavix-try.XXXXXX)
trap 'rm -rf "$work"' EXIT
# The test file is made here, so that the clean root gets nothing but the package and its dependencies
# before the program runs.
ffmpeg -nostdin -v error -f lavfi -i "sine=frequency=440:duration=30" -ac 2 "$work/song.mp3"
cp "$deb" "$work/"
debname=$(basename "$deb")

# The same archive this machine installs from, when it names one.
sources=()
[ -f /etc/apt/sources.list.d/debian.sources ] && sources=(/etc/apt/sources.list.d/debian.sources)

cat >"$work/steps.sh" <<STEPS
set -u
step() { echo; echo "### \$*"; }
fail() { echo "### FAILED: \$*"; exit 1; }
cd /tmp
step "apt-get install ./$debname"
apt-get install -y --no-install-recommends ./$debname >apt.log 2>&1 || { cat apt.log; fail "apt-get install"; }
grep -E '^(Setting up|Unpacking) quavix' apt.log
dpkg-query -W -f='\${Package} \${Version}\nDepends: \${Depends}\n' quavix
step "quavix --version"
command -v quavix
quavix --version || fail "quavix --version"
step "quavix --make-ringtone (no display)"
env -u DISPLAY -u QT_QPA_PLATFORM quavix --make-ringtone song.mp3 --start 0:05 --length 20 --output rings/song.m4r
echo "exit status \$?"
ls -l rings
step "the same output again, without --replace"
quavix --make-ringtone song.mp3 --start 5 --end 25 --output rings/song.m4r
echo "exit status \$?"
step "ffprobe of the ringtone (ffmpeg installed only now)"
apt-get install -y --no-install-recommends ffmpeg >apt2.log 2>&1 || { cat apt2.log; fail "installing ffmpeg"; }
ffprobe -v error -show_entries format=format_name,duration:stream=codec_name,profile,channels,sample_rate,bit_rate \
  -of default=nw=1 rings/song.m4r || fail "ffprobe"
step "the window, offscreen, for 5 seconds"
QT_QPA_PLATFORM=offscreen quavix >window.log 2>&1 &
pid=\$!
sleep 5
if kill -0 \$pid 2>/dev/null; then
  echo "the window runs offscreen (pid \$pid)"
  kill \$pid
  wait \$pid 2>/dev/null
else
  wait \$pid
  echo "the window ended early: status \$?"
  cat window.log
  fail "the window"
fi
cat window.log
step "the manual page"
ls -l /usr/share/man/man1/quavix.1.gz
STEPS

mmdebstrap --variant=apt --mode=root \
  --customize-hook="copy-in $work/$debname $work/song.mp3 $work/steps.sh /tmp" \
  --customize-hook='chroot "$1" sh /tmp/steps.sh' \
  bookworm "$work/root" "${sources[@]}"
echo
echo "### the package works on a clean Debian 12"
