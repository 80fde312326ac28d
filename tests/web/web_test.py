#!/usr/bin/env python3
"""The web page in a real headless browser (Chromium, WebGL 2 on SwiftShader) against the
native program on the same models.

Usage: web_test.py CHECK SITE TOOLS DATA POSES
  CHECK  probe: the probe page's answers of POSES equal the native cdprobe's, line for line
                (answer, deciding stage, peels, house points), and the exact reference's
                (cdtruth) wherever the clearance is at least 0.1; the page's own exact
                reference (CGAL without GMP) answers the first EXACT_POSES as cdtruth does,
                digit for digit;
         start: the page's start view, screenshotted by Chromium, differs from the native
                start view (the screenshot tool) in at most 0.1% of the pixels;
         keys:  scripted key presses move the elephant in the page as they do natively.
  SITE   the web build's site directory (tools/web.sh --build); TOOLS the native build's
  tools/ directory; DATA a directory holding the models the site packs (models/) and shaders/.
Exits 77 (skipped) with the reason when Chromium is missing. Prints the page's times.
"""
import os
import subprocess
import sys
import tempfile
import time

import numpy
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "web"))
import browser  # noqa: E402
import serve  # noqa: E402

SKIP = 77
W = H = 1024
BAND = 0.1  # where the GPU must answer as the exact reference does
# Share of the pixels that may differ from the native picture. SwiftShader and llvmpipe draw
# the start view alike but for a few pixels a level or two apart; a status line left on
# (0.15%) or another animation frame (0.17%) is beyond this.
START_MATCH = 0.001
KEYS = "ddd"  # three steps to the right on the screen
LOAD_TIMEOUT = 60
EXACT_POSES = 40  # the page's reference builds a tree per frame: about 8 s for these
DONE = "(document.getElementById('text').textContent.match(/^done \\d+$/m) || [])[0]"


def native(command, cwd, out=None):
    """A native tool under an X server of its own, in cwd; its standard output."""
    result = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1280x1280x24"] + command,
                            cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        sys.exit("%s: status %d\n%s" % (" ".join(command), result.returncode, result.stderr))
    return result.stdout


def differing(a, b):
    """Share of pixels differing by more than a tenth of the full scale in some channel."""
    return float(numpy.mean(numpy.any(numpy.abs(a.astype(int) - b.astype(int)) > 25, axis=2)))


def rgb(path):
    return numpy.asarray(Image.open(path).convert("RGB"))


def open_page(b, url):
    """Loads the demo page and waits for its first picture; the load time in ms."""
    b.navigate(url + "index.html")
    b.wait_for("window.Module && Module.layercdFrame >= 1", LOAD_TIMEOUT)
    return b.evaluate("Module.firstPictureMs")


def press(b, key, count):
    """Presses key, then waits for the frame that took it (count inputs in all)."""
    b.key(key)
    b.wait_for("Module.layercdInputs >= %d" % count, 30)


def check_probe(b, url, tools, data, poses, site):
    pose_lines = [line for line in open(poses) if line.strip() and not line.startswith("#")]
    with open(os.path.join(site, "test-poses.txt"), "w") as copy:
        copy.writelines(pose_lines)
    with open(os.path.join(site, "test-poses-exact.txt"), "w") as copy:
        copy.writelines(pose_lines[:EXACT_POSES])
    start = time.monotonic()
    b.navigate(url + "probe.html?poses=test-poses.txt")
    b.wait_for(DONE, 180)
    seconds = time.monotonic() - start
    page = b.evaluate("document.getElementById('text').textContent").splitlines()
    print(next(line for line in page if line.startswith("renderer:")))
    page_lines = [line.split() for line in page if line[:1].isdigit()]
    native_lines = [line.split() for line in
                    native([os.path.join(tools, "cdprobe", "cdprobe"), poses], data).splitlines()]
    truth_lines = native([os.path.join(tools, "cdtruth", "cdtruth"), poses], data).splitlines()
    truth = {}
    for line in truth_lines:
        fields = line.split()
        truth[int(fields[0])] = (fields[1] == "1", float(fields[2]))
    failures = []
    if "done %d" % len(native_lines) not in page:
        failures.append("the page did not end with done %d" % len(native_lines))
    if len(page_lines) != len(native_lines):
        failures.append("%d answers in the page, %d native" % (len(page_lines),
                                                              len(native_lines)))
    # Index, answer, stage, peels and house points alike; the wall time (column 5) is the
    # machine's; the contact's depth and normal (the last four) within what two GPUs' rounding
    # of the same distance volume can differ by.
    for mine, theirs in zip(page_lines, native_lines):
        same = mine[:4] + mine[5:6] == theirs[:4] + theirs[5:6] and len(mine) == len(theirs)
        if same and mine[6] == "-":
            same = mine[6:] == theirs[6:]
        elif same:
            same = all(abs(float(a) - float(b)) <= 2e-3 for a, b in zip(mine[6:], theirs[6:]))
        if not same:
            failures.append("page %s, native %s" % (" ".join(mine), " ".join(theirs)))
        collide, clearance = truth[int(mine[0])]
        if abs(clearance) >= BAND and (mine[1] == "1") != collide:
            failures.append("pose %s: page %s, exact %d at clearance %.3f" %
                            (mine[0], mine[1], collide, clearance))
    start = time.monotonic()
    b.navigate(url + "probe.html?poses=test-poses-exact.txt&exact=1")
    b.wait_for(DONE, 180)
    exact_seconds = time.monotonic() - start
    exact = [line for line in b.evaluate("document.getElementById('text').textContent")
             .splitlines() if line[:1].isdigit()]
    if len(exact) != min(EXACT_POSES, len(truth_lines)):
        failures.append("%d exact answers in the page" % len(exact))
    for mine, theirs in zip(exact, truth_lines):
        if mine != theirs:
            failures.append("exact: page %s, native %s" % (mine, theirs))
    page_ms = [float(line[4]) for line in page_lines]
    native_ms = [float(line[4]) for line in native_lines]
    print("%d poses in %.1f s; mean test %.2f ms in the page, %.2f ms native; exact answers "
          "in %.1f s" % (len(page_lines), seconds, sum(page_ms) / max(1, len(page_ms)),
                         sum(native_ms) / max(1, len(native_ms)), exact_seconds))
    return failures


def check_start(b, url, tools, data, scratch):
    load_ms = open_page(b, url)
    print("first picture %.0f ms after the page began" % load_ms)
    press(b, "h", 1)  # the native start view has no status line
    b.screenshot(os.path.join(scratch, "page.png"), W, H)
    native([os.path.join(tools, "screenshot", "screenshot"),
            os.path.join(scratch, "native.png")], data)
    share = differing(rgb(os.path.join(scratch, "page.png")),
                      rgb(os.path.join(scratch, "native.png")))
    print("start view: %.3f%% of the pixels differ from the native one" % (100 * share))
    return [] if share <= START_MATCH else ["%.3f%% of the pixels differ" % (100 * share)]


def check_keys(b, url, tools, data, scratch):
    open_page(b, url)
    press(b, "h", 1)
    b.screenshot(os.path.join(scratch, "before.png"), W, H)
    for i, key in enumerate(KEYS):
        press(b, key, 2 + i)
    b.screenshot(os.path.join(scratch, "after.png"), W, H)
    native([os.path.join(tools, "screenshot", "screenshot"), os.path.join(scratch, "native.png"),
            "--keys", KEYS], data)
    before = rgb(os.path.join(scratch, "before.png"))
    after = rgb(os.path.join(scratch, "after.png"))
    moved = differing(after, before)
    share = differing(after, rgb(os.path.join(scratch, "native.png")))
    print("after keys %r: %.3f%% of the pixels changed, %.3f%% differ from the native picture"
          % (KEYS, 100 * moved, 100 * share))
    failures = []
    # The match alone would pass a page that ignored the keys if the steps were too small to
    # see: the move itself must show, well beyond what the renderers differ by.
    if moved <= 10 * START_MATCH or moved < 10 * share:
        failures.append("the keys did not move the elephant (%.3f%% changed)" % (100 * moved))
    if share > START_MATCH:
        failures.append("%.3f%% of the pixels differ from the native move" % (100 * share))
    return failures


def main():
    if len(sys.argv) != 6 or sys.argv[1] not in ("probe", "start", "keys"):
        sys.exit(__doc__)
    check, site, tools, data = [os.path.abspath(arg) for arg in sys.argv[1:5]]
    check = sys.argv[1]
    if browser.find_chromium() is None:
        print("skipped: Chromium is not installed (tools/install_deps.sh installs it)")
        return SKIP
    if not os.path.isfile(os.path.join(site, "layercd.wasm")):
        print("skipped: no web build in %s (tools/web.sh --build; needs Emscripten)" % site)
        return SKIP
    server, url = serve.start(site)
    b = browser.Browser(W, H + 100)
    try:
        with tempfile.TemporaryDirectory(prefix="layercd-web-") as scratch:
            if check == "probe":
                failures = check_probe(b, url, tools, data, os.path.abspath(sys.argv[5]), site)
            elif check == "start":
                failures = check_start(b, url, tools, data, scratch)
            else:
                failures = check_keys(b, url, tools, data, scratch)
    finally:
        b.close()
        server.shutdown()
    for failure in failures[:40]:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
