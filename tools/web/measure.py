#!/usr/bin/env python3
"""The web page's figures on this machine, in headless Chromium (WebGL 2 on SwiftShader):
the download, the time from the page's start to its first picture, and from the probe page
the mean collision test and the median frame after a camera move.

measure.py SITE POSES [FRAMES]   (SITE from tools/web.sh --build; POSES a poses file,
                                 e.g. from cdposes; FRAMES frames timed, default 100)
"""
import os
import shutil
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import serve  # noqa: E402


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    site, poses = sys.argv[1], sys.argv[2]
    frames = int(sys.argv[3]) if len(sys.argv) == 4 else 100
    files = ("index.html", "page.js", "layercd.js", "layercd.wasm", "layercd.data")
    sizes = {name: os.path.getsize(os.path.join(site, name)) for name in files}
    print("download %.1f MB: %s" % (sum(sizes.values()) / 1e6, ", ".join(
        "%s %.2f MB" % (name, size / 1e6) for name, size in sizes.items())))
    shutil.copy(poses, os.path.join(site, "measure-poses.txt"))
    server, url = serve.start(site)
    b = browser.Browser(1024, 1124)
    try:
        loads = []
        for _ in range(3):
            b.navigate(url + "index.html")
            b.wait_for("window.Module && Module.layercdFrame >= 1", 60)
            loads.append(b.evaluate("Module.firstPictureMs"))
        print("first picture after %s ms (three loads)" % ", ".join("%.0f" % ms for ms in loads))
        start = time.monotonic()
        b.navigate(url + "probe.html?poses=measure-poses.txt&frames=%d" % frames)
        b.wait_for("(document.getElementById('text').textContent.match(/^done \\d+$/m)"
                   " || [])[0]", 600)
        lines = b.evaluate("document.getElementById('text').textContent").splitlines()
        tests = [float(line.split()[4]) for line in lines if line[:1].isdigit()]
        print(next(line for line in lines if line.startswith("renderer:")))
        print("%d tests: mean %.2f ms, median %.2f ms (probe page, %.1f s in all)" %
              (len(tests), statistics.mean(tests), statistics.median(tests),
               time.monotonic() - start))
        print(next(line for line in lines if line.startswith("frames ")))
    finally:
        b.close()
        server.shutdown()
        os.remove(os.path.join(site, "measure-poses.txt"))


if __name__ == "__main__":
    main()
