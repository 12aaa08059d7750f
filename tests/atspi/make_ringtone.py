#!/usr/bin/env python3
"""Makes a ringtone with Quavix through AT-SPI alone, as a screen reader user would.

Starts the program, finds its window on the accessibility bus, prints its accessible tree, adds a
music file through Add File and the program's file dialog, sets the start by its value, plays and
stops the preview, makes the ringtone and reads the result alert. No mouse event and no key press is
sent: every step is an accessible action, a value or an editable text.

    make_ringtone.py PROGRAM SONG    (run inside a session bus with a display; see run.sh)
"""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

TIMEOUT = 60


def log(*args):
    print(*args, flush=True)


def pump(seconds):
    # The accessibility library learns of new applications, windows and changes through events,
    # which arrive while its main loop runs.
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def wait_for(what, find, timeout=TIMEOUT):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        found = find()
        if found:
            return found
        pump(0.2)
    raise SystemExit(f"FAIL: no {what} within {timeout} s")


def children(obj):
    try:
        return [obj.getChildAtIndex(i) for i in range(obj.childCount)]
    except Exception:
        return []


def walk(obj):
    yield obj
    for child in children(obj):
        if child is not None:
            yield from walk(child)


def showing(obj):
    return obj.getState().contains(pyatspi.STATE_SHOWING)


def value_text(obj):
    try:
        value = obj.queryValue()
    except NotImplementedError:
        return None
    text = ""
    try:
        text = value.text  # AT-SPI 2.46 and later
    except Exception:
        pass
    return f"{value.currentValue:g}" + (f" ({text})" if text else "")


def describe(obj):
    states = obj.getState()
    flags = [name for name, state in (("showing", pyatspi.STATE_SHOWING), ("disabled", None),
                                       ("focusable", pyatspi.STATE_FOCUSABLE))
             if state is not None and states.contains(state)]
    if not states.contains(pyatspi.STATE_ENABLED):
        flags.append("disabled")
    line = f"{obj.getRoleName()} \"{obj.name}\""
    value = value_text(obj)
    if value is not None:
        line += f" value={value}"
    if obj.description:
        line += f" - {obj.description}"
    return line + (f" [{', '.join(flags)}]" if flags else "")


def print_tree(obj, depth=0):
    # Containers without a name only group; the controls inside are what a reader meets.
    role = obj.getRole()
    grouping = role in (pyatspi.ROLE_PANEL, pyatspi.ROLE_FILLER) and not obj.name
    if not grouping and not (role == pyatspi.ROLE_IMAGE and not obj.name):
        log("  " * depth + describe(obj))
        depth += 1
    for child in children(obj):
        print_tree(child, depth)


def find(root, role, name=None, visible=True):
    for obj in walk(root):
        if obj.getRole() == role and (name is None or obj.name == name) and (not visible or showing(obj)):
            return obj
    return None


def press(obj):
    action = obj.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" in names:
        index = names.index("Press")
    elif "press" in names:
        index = names.index("press")
    else:
        raise SystemExit(f"FAIL: {describe(obj)} has no press action ({names})")
    log(f"press {obj.name}")
    action.doAction(index)


def quavix_app(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in children(desktop):
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def main():
    program, song = sys.argv[1], sys.argv[2]
    proc = subprocess.Popen([program])
    try:
        run(proc, song)
    finally:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()


def run(proc, song):
    app = wait_for("Quavix on the accessibility bus", lambda: quavix_app(proc.pid))
    window = wait_for("Quavix window", lambda: find(app, pyatspi.ROLE_WINDOW) or find(app, pyatspi.ROLE_FRAME))
    wait_for("Add File", lambda: find(window, pyatspi.ROLE_PUSH_BUTTON, "Add File"))
    log(f"window: {describe(window)}")
    log("--- accessible tree ---")
    print_tree(window)
    log("--- end of tree ---")

    # Add File opens the program's file dialog; the file's path goes into its name field.
    press(find(window, pyatspi.ROLE_PUSH_BUTTON, "Add File"))
    dialog = wait_for("file dialog", lambda: find(app, pyatspi.ROLE_DIALOG))
    log(f"dialog: {describe(dialog)}")
    field = wait_for("file name field", lambda: next(
        (o for o in walk(dialog) if o.getRole() == pyatspi.ROLE_TEXT and showing(o)
         and o.getState().contains(pyatspi.STATE_EDITABLE) and "name" in (o.name or "").lower()), None))
    field.queryEditableText().setTextContents(song)
    log(f"typed into \"{field.name}\": {song}")
    press(wait_for("Open", lambda: next(
        (o for o in walk(dialog) if o.getRole() == pyatspi.ROLE_PUSH_BUTTON and showing(o)
         and o.name in ("Open", "&Open")), None)))
    wait_for("the file's path", lambda: find(window, pyatspi.ROLE_LABEL, song))
    start = wait_for("an enabled start", lambda: next(
        (o for o in walk(window) if o.getRole() == pyatspi.ROLE_SPIN_BUTTON and o.name == "Start time"
         and o.getState().contains(pyatspi.STATE_ENABLED)), None))
    log(f"loaded: {describe(start)}")

    # The start, by its value.
    start.queryValue().currentValue = 28
    wait_for("start at 0:28", lambda: start.queryValue().currentValue == 28)
    log(f"start set: {describe(start)}")
    log(f"end: {describe(find(window, pyatspi.ROLE_SPIN_BUTTON, 'End time'))}")
    log("--- the controls now showing ---")
    for obj in walk(window):
        if showing(obj) and obj.getRole() not in (pyatspi.ROLE_PANEL, pyatspi.ROLE_FILLER, pyatspi.ROLE_IMAGE,
                                                  pyatspi.ROLE_FRAME):
            log("  " + describe(obj))
    log("---")

    # The preview.
    press(find(window, pyatspi.ROLE_PUSH_BUTTON, "Play"))
    pause = wait_for("Pause", lambda: find(window, pyatspi.ROLE_PUSH_BUTTON, "Pause"))
    pump(1.5)
    position = find(window, pyatspi.ROLE_PROGRESS_BAR, "Preview position")
    log(f"playing: {describe(position)}")
    press(find(window, pyatspi.ROLE_PUSH_BUTTON, "Stop"))
    wait_for("Play again", lambda: find(window, pyatspi.ROLE_PUSH_BUTTON, "Play"))
    del pause

    # The ringtone.
    press(find(window, pyatspi.ROLE_PUSH_BUTTON, "Make Ringtone"))
    alert = wait_for("result alert", lambda: find(window, pyatspi.ROLE_ALERT), timeout=120)
    log(f"result: {describe(alert)}")
    output = find(window, pyatspi.ROLE_TEXT, "Ringtone file", visible=False)
    path = output.queryText().getText(0, -1) if output else ""
    log(f"ringtone file: {path}")
    press(find(window, pyatspi.ROLE_PUSH_BUTTON, "OK"))
    wait_for("result closed", lambda: find(window, pyatspi.ROLE_ALERT) is None)
    if alert.name != "Ringtone made!":
        raise SystemExit(f"FAIL: the result says \"{alert.name}\" ({alert.description})")
    if not path or not os.path.getsize(path):
        raise SystemExit(f"FAIL: no ringtone at \"{path}\"")
    log("PASS: the ringtone was made through AT-SPI alone")


if __name__ == "__main__":
    main()
