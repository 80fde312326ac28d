#!/usr/bin/env python3
"""Example input for import_models, made here so nothing has to be downloaded.

Usage: make_examples.py OUT_DIR

Writes OUT_DIR/bunny.obj, a bunny-like closed mesh of about 100,000 triangles without
normals (a sphere pushed out into body, head, ears, tail and feet), and OUT_DIR/scan.pcd, a
scan-like binary PCD of a furnished room with 1,000,000 points: floor, walls with a window,
a table, a sofa and a pillar, sampled densest near the scanner, with range noise, colours, and
NaN points where a beam got no echo (through the window, and a few hundred elsewhere), as
scanners write them.
"""
import os
import sys

import numpy as np


def bunny(path, rings=224, segments=224):
    theta = np.linspace(0, np.pi, rings)[1:-1]
    phi = np.linspace(0, 2 * np.pi, segments, endpoint=False)
    t, p = np.meshgrid(theta, phi, indexing="ij")
    d = np.stack([np.sin(t) * np.cos(p), np.cos(t), np.sin(t) * np.sin(p)], -1)  # y up
    d = np.concatenate([[[0, 1, 0]], d.reshape(-1, 3), [[0, -1, 0]]])

    def bump(axis, width, height):
        axis = np.array(axis, float)
        axis /= np.linalg.norm(axis)
        c = d @ axis
        return height * np.exp(-(1 - c) / width)

    # Body an egg (longer along z, the facing), head forward and up, long ears from the head,
    # a round tail behind, four short feet.
    r = 1.0 / np.sqrt((d[:, 0] / 0.8) ** 2 + (d[:, 1] / 0.75) ** 2 + (d[:, 2] / 1.0) ** 2)
    r += bump([0, 0.8, 1.0], 0.05, 0.55)
    r += bump([0.22, 1.0, 0.45], 0.004, 1.15) + bump([-0.22, 1.0, 0.45], 0.004, 1.15)
    r += bump([0, 0.15, -1.0], 0.01, 0.25)
    for fx, fz in ((0.45, 0.6), (-0.45, 0.6), (0.5, -0.55), (-0.5, -0.55)):
        r += bump([fx, -1.0, fz], 0.01, 0.22)
    v = d * r[:, None]
    n = len(theta)
    faces = []
    idx = lambda i, j: 1 + i * segments + (j % segments)
    for j in range(segments):
        faces.append((0, idx(0, j + 1), idx(0, j)))
        faces.append((len(v) - 1, idx(n - 1, j), idx(n - 1, j + 1)))
    for i in range(n - 1):
        for j in range(segments):
            a, b, c, e = idx(i, j), idx(i, j + 1), idx(i + 1, j + 1), idx(i + 1, j)
            faces.append((a, b, c))
            faces.append((a, c, e))
    with open(path, "w") as f:
        f.write("# bunny-like test shape\n")
        f.write("".join("v %.5f %.5f %.5f\n" % tuple(x) for x in v))
        f.write("".join("f %d %d %d\n" % (a + 1, b + 1, c + 1) for a, b, c in faces))
    return len(v), len(faces)


def scan(path, count=1_000_000, seed=7):
    rnd = np.random.default_rng(seed)
    scanner = np.array([2.0, 1.5, 1.4])
    # Surfaces as (origin, edge u, edge v, colour function), z up, metres.
    def rect(o, u, v, share):
        return (np.array(o, float), np.array(u, float), np.array(v, float), share)

    parts = [
        rect([0, 0, 0], [8, 0, 0], [0, 6, 0], 0.34),        # floor
        rect([0, 0, 0], [8, 0, 0], [0, 0, 3], 0.09),        # walls
        rect([0, 6, 0], [8, 0, 0], [0, 0, 3], 0.14),
        rect([0, 0, 0], [0, 6, 0], [0, 0, 3], 0.10),
        rect([8, 0, 0], [0, 6, 0], [0, 0, 3], 0.12),
        rect([5.6, 4.3, 0.75], [1.6, 0, 0], [0, 0.9, 0], 0.03),   # table top
        rect([0.3, 4.4, 0.45], [2.2, 0, 0], [0, 0.9, 0], 0.03),   # sofa seat
        rect([0.3, 5.2, 0.45], [2.2, 0, 0], [0, 0, 0.5], 0.02),   # sofa back
        rect([0.3, 4.4, 0.0], [2.2, 0, 0], [0, 0, 0.45], 0.02),   # sofa front
    ]
    pillar_share = 0.06
    shares = np.array([p[3] for p in parts] + [pillar_share])
    counts = rnd.multinomial(count, shares / shares.sum())
    pts, cols = [], []
    for (o, u, v, _), k in zip(parts, counts[:-1]):
        # Denser near the scanner, as a scan is: keep points with a chance falling with range.
        s = rnd.random((3 * k, 2))
        q = o + s[:, :1] * u + s[:, 1:] * v
        keep = rnd.random(len(q)) < np.clip(4.0 / np.linalg.norm(q - scanner, axis=1) ** 2, 0.15, 1)
        q = q[keep][:k]
        while len(q) < k:
            q = np.concatenate([q, o + rnd.random((k - len(q), 1)) * u + rnd.random((k - len(q), 1)) * v])
        normal = np.cross(u, v)
        normal /= np.linalg.norm(normal)
        # A window in the far wall: no returns there.
        if o[1] == 6 and u[0] == 8:
            hole = (q[:, 0] > 3) & (q[:, 0] < 5) & (q[:, 2] > 1.0) & (q[:, 2] < 2.2)
            q[hole] = np.nan
        if normal[2] > 0.9 and o[2] == 0:   # floor boards
            board = np.floor(q[:, 1] / 0.18)
            tone = np.sin(board * 1.7) + 0.5 * np.sin(board * 4.1)
            c = np.stack([140 + 14 * tone, 98 + 9 * tone, 62 + 6 * tone], -1)
        elif abs(normal[2]) < 0.1 and o[2] == 0 and (u[2] == 0 and v[2] == 3):  # walls
            c = np.tile([205, 195, 175], (k, 1)) - 30 * (q[:, 2:3] < 0.12)
        else:
            c = np.tile([70, 95, 140] if o[1] > 4.35 and o[0] < 3 else [120, 80, 50], (k, 1))
        pts.append(q)
        cols.append(c)
    k = counts[-1]
    a = rnd.random(k) * 2 * np.pi
    q = np.stack([4.9 + 0.25 * np.cos(a), 4.9 + 0.25 * np.sin(a), rnd.random(k) * 3], -1)
    pts.append(q)
    cols.append(np.tile([180, 180, 185], (k, 1)))
    q = np.concatenate(pts)
    c = np.clip(np.concatenate(cols) + rnd.normal(0, 6, (len(q), 3)), 0, 255).astype(np.uint32)
    # Range noise along the line of sight, about 4 mm.
    ray = q - scanner
    q = q + ray / np.linalg.norm(ray, axis=1, keepdims=True) * rnd.normal(0, 0.004, (len(q), 1))
    q[rnd.choice(len(q), 300, replace=False)] = np.nan
    # Written as the program reads its house (file y the depth, seen from its far end): the
    # window wall, built at y = 6, ends up facing the start view.
    q[:, 1] = 6.0 - q[:, 1]
    rgb = (c[:, 0] << 16) | (c[:, 1] << 8) | c[:, 2]
    rows = np.zeros(len(q), dtype=[("x", "<f4"), ("y", "<f4"), ("z", "<f4"), ("rgb", "<u4")])
    rows["x"], rows["y"], rows["z"], rows["rgb"] = q[:, 0], q[:, 1], q[:, 2], rgb
    with open(path, "wb") as f:
        f.write(("# .PCD v0.7 - Point Cloud Data file format\nVERSION 0.7\nFIELDS x y z rgb\n"
                 "SIZE 4 4 4 4\nTYPE F F F U\nCOUNT 1 1 1 1\nWIDTH %d\nHEIGHT 1\n"
                 "VIEWPOINT 0 0 0 1 0 0 0\nPOINTS %d\nDATA binary\n" % (len(q), len(q))).encode())
        f.write(rows.tobytes())
    return len(q)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    v, f = bunny(os.path.join(out, "bunny.obj"))
    print(f"{out}/bunny.obj: {v} vertices, {f} triangles")
    n = scan(os.path.join(out, "scan.pcd"))
    print(f"{out}/scan.pcd: {n} points")


if __name__ == "__main__":
    main()
