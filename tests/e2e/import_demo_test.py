#!/usr/bin/env python3
"""The demo command on an imported set, as a user without a display runs it.

Usage: import_demo_test.py ROOT BUILD_DIR

Writes a mesh (a box, OBJ) and a scanned room with a pillar in the elephant's walk (PCD),
runs ROOT/tools/demo.sh --mesh ... --cloud ... with the programs of BUILD_DIR and no DISPLAY,
and checks the import's report, the start view and the tour: free at the start, a collision
when the walk reaches the pillar.
"""
import os
import random
import subprocess
import sys
import tempfile

FAILURES = []


def check(condition, message):
    print(("ok   " if condition else "FAIL ") + message, flush=True)
    if not condition:
        FAILURES.append(message)


def write_box(path):
    v = [(x, y, z) for z in (-1, 1) for (x, y) in ((-1, -0.6), (1, -0.6), (1, 0.6), (-1, 0.6))]
    faces = [(1, 4, 3, 2), (5, 6, 7, 8), (1, 2, 6, 5), (2, 3, 7, 6), (3, 4, 8, 7), (4, 1, 5, 8)]
    with open(path, "w") as f:
        for p in v:
            f.write("v %g %g %g\n" % tuple(0.4 * c for c in p))
        for face in faces:
            f.write("f %d %d %d %d\n" % face)


def write_room(path):
    # 12 x 12, z up; the import centres it on the elephant, which walks along file +x. A pillar
    # stands a few steps ahead of it, beside the middle of the room.
    rnd = random.Random(3)
    pts = []
    for _ in range(30000):
        pts.append((rnd.uniform(0, 12), rnd.uniform(0, 12), 0.0))
    for _ in range(6000):
        pts.append((0.0, rnd.uniform(0, 12), rnd.uniform(0, 3)))
        pts.append((12.0, rnd.uniform(0, 12), rnd.uniform(0, 3)))
        pts.append((rnd.uniform(0, 12), 12.0, rnd.uniform(0, 3)))
    for _ in range(6000):
        x, y = rnd.uniform(8.0, 8.8), rnd.uniform(5.4, 6.4)
        pts.append((x, y, rnd.uniform(0, 3)))
    with open(path, "w") as f:
        f.write("VERSION .7\nFIELDS x y z rgb\nSIZE 4 4 4 4\nTYPE F F F U\nCOUNT 1 1 1 1\n")
        f.write("WIDTH %d\nHEIGHT 1\nVIEWPOINT 0 0 0 1 0 0 0\nPOINTS %d\nDATA ascii\n"
                % (len(pts), len(pts)))
        for (x, y, z) in pts:
            f.write("%.5f %.5f %.5f %d\n" % (x, y, z, 0x8c7a60 if z > 0 else 0x5a6070))


def main():
    root, build = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="layercd-demo-") as work:
        write_box(os.path.join(work, "box.obj"))
        write_room(os.path.join(work, "room.pcd"))
        out = os.path.join(work, "out")
        env = dict(os.environ, LAYERCD_BUILD=build, LAYERCD_OUT=out)
        env.pop("DISPLAY", None)
        run = subprocess.run([os.path.join(root, "tools", "demo.sh"), "--mesh", "box.obj",
                              "--cloud", "room.pcd"], cwd=work, env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                             timeout=500)
        print(run.stdout)
        lines = run.stdout.splitlines()
        check(run.returncode == 0, "demo.sh with import options exits 0")
        check(any(l.startswith("mesh box.obj:") and l.endswith("closed") for l in lines),
              "the import reports the closed box")
        check(any(l.startswith("start pose: stands free") for l in lines),
              "the import reports a free start pose")
        models = os.path.join(out, "imported", "models")
        check(os.path.isfile(os.path.join(models, "HangHausPolished.ply")) and
              os.path.isfile(os.path.join(models, "elephant", "elephant-01.ply")),
              "the imported set lies under LAYERCD_OUT")
        check(os.path.getsize(os.path.join(out, "start.png")) > 10000
              if os.path.exists(os.path.join(out, "start.png")) else False,
              "the start view is saved")
        tour = [l for l in lines if l.startswith(os.path.join(out, "tour-"))]
        check(len(tour) >= 2 and tour[0].endswith("-start.png: free"),
              "the tour starts free")
        walked = [l for l in tour if "-walked-" in l]
        check(bool(walked) and walked[0].endswith(": collision"),
              "walking reaches the pillar and the collision shows")
    if FAILURES:
        print(f"{len(FAILURES)} check(s) failed")
        return 1
    print("all import demo checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
