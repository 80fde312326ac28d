"""Drives a running layercd window with real X input (xdotool) and reads it back as pictures.

Shared by the end-to-end test and the demo tour. The program runs with --report-frames: every
frame it draws ends with the line "frame N inputs K WxH" on its standard output, written once
the picture is in the X server, where K counts the keys and drag movements it has taken. After
each input the driver waits for the first frame whose K counts that input too, so the picture
it then reads is the answer to that input, whatever other frames came between.

The elephant is found on screen as the pixels that differ from a picture of the house alone,
taken with the elephant lifted out of view.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading

import numpy as np
from PIL import Image, ImageGrab

FRAME_LINE = re.compile(r"frame (\d+) inputs (\d+) (\d+)x(\d+)")
# A frame after an input takes well under a second; this long means the program is stuck.
FRAME_TIMEOUT = 120


def xdotool(*args, timeout=20):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True,
                          timeout=timeout).stdout.strip()


class App:
    """The program started in a scratch directory that links DATA's shaders/ and models/.

    Written by the reader thread only (under ready): report, the last frame line as
    (frame, inputs, width, height), and ended. Everything else belongs to the caller."""

    def __init__(self, binary, data, title):
        self.dir = tempfile.mkdtemp(prefix="layercd-e2e-")
        for name in ("shaders", "models"):
            os.symlink(os.path.join(data, name), os.path.join(self.dir, name))
        self.ready = threading.Condition()
        self.report = None
        self.ended = False
        # exec -a makes the title argument the program's first argument.
        self.proc = subprocess.Popen(
            ["bash", "-c", 'exec -a "$0" "$1" --report-frames', title, binary], cwd=self.dir,
            stdout=subprocess.PIPE, text=True, bufsize=1)
        threading.Thread(target=self._read_reports, daemon=True).start()
        self.window = xdotool("search", "--sync", "--name", "^" + re.escape(title) + "$",
                              timeout=60).split()[0]
        xdotool("windowfocus", "--sync", self.window)
        geometry = dict(l.split("=") for l in xdotool("getwindowgeometry", "--shell",
                                                      self.window).splitlines())
        self.origin = int(geometry["X"]), int(geometry["Y"])
        # The inputs the program has taken, as far as this driver sent them.
        self.inputs = 0
        self.wait_frame(lambda r: True, "the first frame")
        self.last = self.shot()

    def _read_reports(self):
        for line in self.proc.stdout:
            match = FRAME_LINE.fullmatch(line.rstrip("\n"))
            if match is None:
                sys.stdout.write(line)
                sys.stdout.flush()
                continue
            with self.ready:
                self.report = tuple(int(g) for g in match.groups())
                self.ready.notify_all()
        with self.ready:
            self.ended = True
            self.ready.notify_all()

    def close(self):
        self.proc.kill()
        self.proc.wait()
        shutil.rmtree(self.dir, ignore_errors=True)

    def wait_frame(self, wanted, what):
        """The first report (frame, inputs, width, height) that wanted accepts; raises when
        none comes within FRAME_TIMEOUT seconds or the program ends."""
        with self.ready:
            done = self.ready.wait_for(
                lambda: self.ended or (self.report is not None and wanted(self.report)),
                FRAME_TIMEOUT)
            if not done or self.ended:
                raise RuntimeError(f"no frame {what} within {FRAME_TIMEOUT} s (last report: "
                                   f"{self.report}, program ended: {self.ended})")
            return self.report

    def taken(self):
        """The inputs the program had taken at its last frame."""
        with self.ready:
            return self.report[1]

    def log(self):
        try:
            with open(os.path.join(self.dir, "time.txt")) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def in_lines(self):
        return [l for l in self.log() if l.startswith("in ")]

    def shot(self):
        """The window as the screen shows it: this X server holds no other window."""
        with self.ready:
            _, _, width, height = self.report
        x, y = self.origin
        picture = ImageGrab.grab(bbox=(x, y, x + width, y + height),
                                 xdisplay=os.environ["DISPLAY"])
        self.last = np.asarray(picture.convert("RGB")).astype(np.int16)
        return self.last

    def press(self, keys):
        """Presses keys (xdotool names, space-separated) at once and waits for the frame after
        the first: the program takes one key per frame and drops those pressed meanwhile."""
        self.inputs += 1
        xdotool("key", "--delay", "0", *keys.split())
        self.wait_frame(lambda r: r[1] >= self.inputs, f"after the keys {keys!r}")

    def key(self, keys):
        """press, then the picture of that frame."""
        self.press(keys)
        return self.shot()

    def resize(self, width, height):
        xdotool("windowsize", "--sync", self.window, str(width), str(height))
        self.wait_frame(lambda r: r[2:] == (width, height), f"at {width}x{height}")
        return self.shot()

    def drag(self, dx, shift=False):
        """A left drag of dx pixels in one movement, and the picture of its frame."""
        x, y = 512, 300
        xdotool("mousemove", "--window", self.window, str(x), str(y))
        if shift:
            xdotool("keydown", "shift")
        xdotool("mousedown", "1")
        self.inputs += 1
        xdotool("mousemove", "--window", self.window, str(x + dx), str(y))
        self.wait_frame(lambda r: r[1] >= self.inputs, f"after a drag of {dx} pixels")
        xdotool("mouseup", "1")
        if shift:
            xdotool("keyup", "shift")
        return self.shot()


def elephant_mask(picture, house):
    return np.abs(picture - house).max(axis=2) > 30


def stats(mask):
    ys, xs = np.nonzero(mask)
    if len(xs) == 0:
        return 0, 0.0, 0.0
    return len(xs), xs.mean(), ys.mean()


def red_pixels(picture):
    """Pixels in the collision colour of the elephant: a strong red, nearly without green and
    blue, which neither the house's reds nor the lit elephant come close to."""
    r, g, b = picture[..., 0], picture[..., 1], picture[..., 2]
    return int(((r > 120) & (g < 0.25 * r) & (b < 0.25 * r)).sum())


def aligned_iou(a, b):
    _, ax, ay = stats(a)
    _, bx, by = stats(b)
    shifted = np.roll(np.roll(b, int(round(ay - by)), axis=0), int(round(ax - bx)), axis=1)
    return (a & shifted).sum() / max(1, (a | shifted).sum())


def save(picture, path):
    Image.fromarray(picture.astype(np.uint8)).save(path)
