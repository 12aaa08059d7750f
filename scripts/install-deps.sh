#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Quavix need; with
# --package-tools also those that make and check its Debian package.
# Safe to run again: apt only installs what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  # keeps compiled objects between builds and clones
  ccache
  qt6-base-dev qt6-multimedia-dev qt6-tools-dev-tools libqt6svg6-dev
  qt6-translations-l10n
  libgl-dev
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev
  # beats, bars and harmony (the hook finder), loudness (the level)
  libqm-dsp-dev libfftw3-dev libebur128-dev
  ffmpeg
  # the interface font (fonts-wine) and the fallback fonts the texts must fit with (tests/app/test_text_fit)
  fonts-wine fonts-dejavu-core fonts-noto-core fonts-wqy-microhei
  xvfb xauth
  pulseaudio pulseaudio-utils libpulse-dev
  # songs made at test time from MIDI (the hook finder's tests)
  fluidsynth fluid-soundfont-gm
  # music nobody here wrote, for the hook finder's tests: a game's themes
  frozen-bubble-data
  # speech for the ringtone join test
  espeak-ng
  # clang with libFuzzer and the sanitizer runtimes: scripts/fuzz.sh
  clang libclang-rt-14-dev
  # the format check and the clang-tidy stage of .ci/run (scripts/tidy.sh)
  clang-format clang-tidy
  # the end-to-end check through the accessibility bus (tests/atspi)
  at-spi2-core dbus-daemon python3-pyatspi python3-gi
)
# Making and checking the Debian package (scripts/package.sh and the package's test):
# scripts/install-deps.sh --package-tools
if [ "${1:-}" = "--package-tools" ]; then
  packages+=(dpkg-dev fakeroot lintian desktop-file-utils appstream)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
