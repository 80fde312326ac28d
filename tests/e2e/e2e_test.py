#!/usr/bin/env python3
"""Drives the real layercd with real X input (xdotool) and checks what a user would see.

Usage: e2e_test.py BINARY DATA_DIR   (DATA_DIR holds shaders/ and models/; needs Xvfb)

The binary is a LogEnabled build, so every
elephant step leaves an "in N" line in time.txt. After each input the test reads the window
once the program reports the frame that follows it (see tools/xdrive.py). The test starts an
X server of its own: on a shared one, the windows of tests running beside it would cover the
window it reads.
"""
import contextlib
import os
import re
import signal
import subprocess
import sys
import threading

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools"))
from xdrive import App, aligned_iou, elephant_mask, red_pixels, stats, xdotool  # noqa: E402

TITLE = "layercd e2e: title as typed"
FAILURES = []


def check(condition, message):
    print(("ok   " if condition else "FAIL ") + message, flush=True)
    if not condition:
        FAILURES.append(message)


@contextlib.contextmanager
def own_x_server():
    """An Xvfb of this test alone as DISPLAY; the server picks a free display number itself."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                               "1280x1280x24", "-nolisten", "tcp"], pass_fds=(write_end,))
    os.close(write_end)
    with os.fdopen(read_end) as announced:
        number = announced.readline().strip()
    if not number:
        server.kill()
        raise RuntimeError("Xvfb did not start")
    previous = os.environ.get("DISPLAY")
    os.environ["DISPLAY"] = ":" + number
    try:
        yield
    finally:
        server.terminate()
        server.wait()
        if previous is None:
            del os.environ["DISPLAY"]
        else:
            os.environ["DISPLAY"] = previous


def main():
    binary, data = sys.argv[1], sys.argv[2]
    with own_x_server():
        app = App(binary, data, TITLE)
        try:
            run(app)
        finally:
            app.close()
    if FAILURES:
        print(f"{len(FAILURES)} check(s) failed")
        return 1
    print("all end-to-end checks passed")
    return 0


def run(app):
    check(xdotool("getwindowname", app.window) == TITLE, "window title is the first argument")
    start = app.last

    # The status line over the picture: H hides it and nothing else. The checks below look at
    # the scene alone, whose pictures the line's changing figures would not leave equal.
    band = 30
    hidden = app.key("h")
    check(not np.array_equal(hidden[:band], start[:band]), "H hides the status line")
    check(np.array_equal(hidden[band:], start[band:]), "H changes nothing below the status line")
    start = hidden

    # The house alone: lift the elephant above the view.
    for _ in range(34):
        app.press("e")
    house = app.shot()
    check(elephant_mask(house, start).sum() > 2000, "lifting the elephant uncovers the house")
    check(np.array_equal(app.key("r"), start), "R brings back the start picture exactly")
    check(red_pixels(start) < 50, "the start pose shows no collision")

    area0, x0, y0 = stats(elephant_mask(start, house))
    check(area0 > 5000, f"the elephant covers {area0} pixels at the start")
    moves = [("a", 1, lambda a, x, y: x < x0 - 5, "a moves it left on screen"),
             ("d", 2, lambda a, x, y: x > x0 + 5, "d moves it right"),
             ("x", 3, lambda a, x, y: y > y0 + 5, "x moves it down"),
             ("e", 4, lambda a, x, y: y < y0 - 5, "e moves it up"),
             ("w", 5, lambda a, x, y: a < area0 * 0.97, "w moves it away (smaller)"),
             ("s", 6, lambda a, x, y: a > area0 * 1.03, "s moves it closer (larger)")]
    for key, code, expected, message in moves:
        picture = app.key(key)
        check(app.in_lines()[-1:] == [f"in {code}"], f"{key} logs 'in {code}'")
        check(expected(*stats(elephant_mask(picture, house))), message)
        app.press("r")

    lines = len(app.in_lines())
    picture = app.key("shift+w")
    outside = ~elephant_mask(start, house)
    check(len(app.in_lines()) == lines, "Shift+W moves no elephant")
    changed = (np.abs(picture - start).max(axis=2)[outside] > 30).mean()
    check(changed > 0.05, f"Shift+W moves the camera: {changed:.1%} of the house changes")
    app.press("r")

    # Key repeats while a frame is pending are dropped, not queued. X delivers keys in order,
    # so by the frame after the R that follows, the program has seen all three.
    lines = len(app.in_lines())
    app.press("a a a")
    app.press("r")
    check(len(app.in_lines()) == lines + 1 and app.taken() == app.inputs,
          "keys pressed before the frame is drawn are dropped")

    # A frame that comes late is still the one read: the program stands stopped while R
    # arrives and goes on two seconds later (a loaded machine, exaggerated).
    app.press("a")
    app.proc.send_signal(signal.SIGSTOP)
    resume = threading.Timer(2.0, app.proc.send_signal, (signal.SIGCONT,))
    resume.start()
    late = app.key("r")
    resume.join()
    check(np.array_equal(late, start), "R's frame is read when it comes late")

    # Walk into a column in a resized window (the projection keeps its aspect until R): the
    # collision answers do not depend on the window's size, so the collision colour turns on
    # within 15 to 40 presses (fewer red pixels count in the smaller picture).
    app.resize(1024, 700)
    first_contact = None
    for press in range(1, 41):
        picture = app.key("space")
        if red_pixels(picture) > 130:
            first_contact = press
            break
    check(first_contact is not None and 15 <= first_contact <= 40,
          f"walking in a 1024x700 window shows the collision colour at press {first_contact}")
    app.resize(1024, 1024)
    if first_contact is not None:
        check(red_pixels(app.last) > 200, "back at 1024x1024 the collision colour still shows")
        check(red_pixels(app.key("shift+s")) > 200, "a camera move keeps the collision colour")
        app.press("shift+w")
        freed = False
        for _ in range(3):
            if red_pixels(app.key("a")) < 50:
                freed = True
                break
        check(freed, "stepping back turns the collision colour off")
        check(np.array_equal(app.key("r"), start), "R resets pose, frame and colour")

    # The 48th walk brings the first frame back: compare shapes at nearly the same place.
    # Steps to the left between walks keep the elephant in view and clear of the columns.
    def walk_and_return(rounds):
        app.press("r")
        for _ in range(rounds):
            for _ in range(12):
                app.press("space")
            for _ in range(7):
                app.press("a")
        return elephant_mask(app.shot(), house)
    mask0 = elephant_mask(start, house)
    iou24 = aligned_iou(mask0, walk_and_return(2))
    iou48 = aligned_iou(mask0, walk_and_return(4))
    check(iou48 > 0.7 and iou48 > iou24 + 0.1,
          f"frame 49 is frame 1 again (shape overlap {iou48:.3f}, frame 25: {iou24:.3f})")
    app.press("r")

    # Drags: 10 pixels turn the elephant by one degree about the world's vertical axis;
    # with Shift the camera turns instead.
    lines = len(app.in_lines())
    picture = app.drag(10)
    check(not np.array_equal(picture, start), "a left drag of 10 pixels turns the elephant")
    still = outside & ~elephant_mask(picture, house)
    moved = (np.abs(picture - start).max(axis=2)[still] > 30).mean()
    check(moved < 0.002, f"an elephant drag leaves the house where it was ({moved:.2%} moved)")
    app.press("r")
    picture = app.drag(10, shift=True)
    changed = (np.abs(picture - start).max(axis=2)[outside] > 30).mean()
    check(changed > 0.05, f"a Shift-drag turns the camera ({changed:.1%} of the house changes)")
    check(len(app.in_lines()) == lines, "drags log no key lines")
    app.press("r")

    # P appends one statistics line, written before its frame is drawn.
    before = app.log()
    app.press("p")
    after = app.log()
    added = [l for l in after[len(before):] if not l.startswith(("front", "back", "full"))]
    match = re.fullmatch(r"\((\S+)\) (\S+) (\d+)", added[0]) if len(added) == 1 else None
    check(match is not None, f"P appends one line '(mean) total count': {added}")
    if match:
        mean, total, count = float(match.group(1)), float(match.group(2)), int(match.group(3))
        check(count > 100 and abs(mean - total / count) <= 1e-3 * max(1.0, mean),
              f"P reports {count} tests, {total} ms in all, {mean} ms each")


if __name__ == "__main__":
    sys.exit(main())
