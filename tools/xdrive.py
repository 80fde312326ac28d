"""Drives a running layercd window with real X input (xdotool) and reads it back as pictures.

Shared by the end-to-end test and the demo tour. The elephant is found on screen as the pixels
that differ from a picture of the house alone, taken with the elephant lifted out of view.
"""
import io
import os
import re
import shutil
import subprocess
import tempfile
import time

import numpy as np
from PIL import Image


def xdotool(*args, timeout=20):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True,
                          timeout=timeout).stdout.strip()


class App:
    """The program started in a scratch directory that links DATA's shaders/ and models/."""

    def __init__(self, binary, data, title):
        self.dir = tempfile.mkdtemp(prefix="layercd-e2e-")
        for name in ("shaders", "models"):
            os.symlink(os.path.join(data, name), os.path.join(self.dir, name))
        # exec -a makes the title argument the program's first argument.
        self.proc = subprocess.Popen(["bash", "-c", 'exec -a "$0" "$1"', title, binary],
                                     cwd=self.dir)
        self.window = xdotool("search", "--sync", "--name", "^" + re.escape(title) + "$",
                              timeout=60).split()[0]
        xdotool("windowfocus", "--sync", self.window)
        self.last = None
        self.settle()

    def close(self):
        self.proc.kill()
        self.proc.wait()
        shutil.rmtree(self.dir, ignore_errors=True)

    def log(self):
        try:
            with open(os.path.join(self.dir, "time.txt")) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def in_lines(self):
        return [l for l in self.log() if l.startswith("in ")]

    def shot(self):
        png = subprocess.run(["import", "-window", self.window, "png:-"], check=True,
                             capture_output=True, timeout=30).stdout
        return np.asarray(Image.open(io.BytesIO(png)).convert("RGB")).astype(np.int16)

    def settle(self):
        """The picture once two consecutive screenshots agree."""
        previous = self.shot()
        for _ in range(60):
            time.sleep(0.05)
            current = self.shot()
            if np.array_equal(current, previous):
                self.last = current
                return current
            previous = current
        raise RuntimeError("the window never settled")

    def key(self, keys, wait_in=None, changes=True):
        """Presses keys and returns the settled picture. With changes, waits first for the
        picture to change, so that a slow collision test is not mistaken for a still frame;
        with wait_in, for that many new "in" lines of the log."""
        before_lines = len(self.in_lines())
        before = self.last
        xdotool("key", "--delay", "0", *keys.split())
        deadline = time.time() + 20
        if wait_in is not None:
            while len(self.in_lines()) < before_lines + wait_in and time.time() < deadline:
                time.sleep(0.02)
        elif changes and before is not None:
            while np.array_equal(self.shot(), before) and time.time() < deadline:
                time.sleep(0.02)
        return self.settle()

    def drag(self, dx, shift=False):
        x, y = 512, 300
        xdotool("mousemove", "--window", self.window, str(x), str(y))
        if shift:
            xdotool("keydown", "shift")
        xdotool("mousedown", "1")
        xdotool("mousemove", "--window", self.window, str(x + dx), str(y))
        time.sleep(0.3)
        xdotool("mouseup", "1")
        if shift:
            xdotool("keyup", "shift")
        return self.settle()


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
