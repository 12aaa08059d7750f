#!/usr/bin/env bash
# Runs make_ringtone.py against the built program: tests/atspi/run.sh <quavix executable>
# Everything is private: an X server (Xvfb), a session bus (dbus-run-session) that starts its own
# accessibility bus when asked, and a home folder that is removed afterwards. Qt is told to talk to
# the accessibility bus without waiting for a screen reader to ask for it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home"
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR=$work/run
  mkdir -m 700 "$XDG_RUNTIME_DIR"
fi
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
ffmpeg -nostdin -loglevel error -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=60" -ac 2 \
  -b:a 96k "$work/song.mp3"
# On X, with no desktop named: Qt then shows its own file dialog, whose controls are on the
# accessibility bus as the program's are (a desktop's dialog would be another program's).
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset QT_QPA_PLATFORMTHEME XDG_CURRENT_DESKTOP DESKTOP_SESSION QT_SCALE_FACTOR QT_FONT_DPI
# An X server of its own: Xvfb takes the first free display itself and writes its number once it
# accepts clients, so nothing else on the machine (another X server, a stale lock) can get in between.
# -noreset: by default the server resets whenever its last client disconnects, and a client that
# connects during the reset is dropped. The accessibility bus's helpers connect and leave while the
# program starts, so without it the program could fail to open the display now and then.
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 300); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  echo "FAIL: Xvfb did not start" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=:$(head -n1 "$work/display")
# Debian's own Python, which has python3-pyatspi (a python3 of its own earlier on the PATH may not).
status=0
dbus-run-session -- /usr/bin/python3 "$here/make_ringtone.py" "$program" "$work/song.mp3" || status=$?
if [ $status -ne 0 ]; then
  echo "--- the X server's log" >&2
  cat "$work/xvfb.log" >&2
fi
exit $status
