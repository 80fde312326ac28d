#!/usr/bin/env python3
"""Two clouds that show how splats follow the points' spacing, made here from nothing.

Usage: make_splat_examples.py OUT_DIR

Writes OUT_DIR/survey.ply, an aerial-survey-like binary PLY of 2,258,400 coloured points
(gently rolling ground with roads, lawns, houses with pitched roofs and trees, seen from above: the
walls get few returns), and OUT_DIR/courtyard.pcd, a ground scan without colours of 600,000
points (a paved courtyard, an arcade wall, columns and a statue on a plinth), sampled from
one scanner position so that the density falls with the range, as a terrestrial scan's does.
Both are z up.
"""
import os
import sys

import numpy as np


def survey(path, count=2_250_000, seed=3):
    rnd = np.random.default_rng(seed)
    size = 240.0  # metres on a side

    def ground(x, y):
        return 0.4 * np.sin(x / 37.0) * np.cos(y / 53.0)

    # Houses: (centre x, y, half sizes, eaves height, ridge rise, roof colour).
    houses = []
    for gx in range(6):
        for gy in range(6):
            if (gx + 2 * gy) % 5 == 0:
                continue
            cx, cy = 20 + gx * 38 + rnd.uniform(-4, 4), 20 + gy * 38 + rnd.uniform(-4, 4)
            hx, hy = rnd.uniform(5, 9), rnd.uniform(4, 7)
            roof = [(170, 70, 50), (120, 60, 45), (90, 90, 95)][(gx * 7 + gy) % 3]
            houses.append((cx, cy, hx, hy, rnd.uniform(5, 8), rnd.uniform(2, 4), roof))
    trees = rnd.uniform(5, size - 5, (260, 2))

    # Aerial returns: uniform over the ground plan, each taking the highest surface there.
    x = rnd.uniform(0, size, count)
    y = rnd.uniform(0, size, count)
    z = ground(x, y)
    road = (np.abs((x % 38.0) - 1.0) < 3.5) | (np.abs((y % 38.0) - 1.0) < 3.5)
    grass = 0.5 + 0.5 * np.sin(x * 0.9) * np.sin(y * 0.7)
    c = np.stack([60 + 30 * grass, 110 + 40 * grass, 45 + 10 * grass], -1)
    c[road] = [105, 105, 100]
    for cx, cy, hx, hy, eaves, rise, roof in houses:
        inside = (np.abs(x - cx) < hx) & (np.abs(y - cy) < hy)
        base = ground(cx, cy)
        # A ridge along x: the roof falls towards both long sides.
        z[inside] = base + eaves + rise * (1 - np.abs(y[inside] - cy) / hy)
        shade = np.where(y[inside] > cy, 1.0, 0.8)[:, None]
        c[inside] = np.array(roof) * shade
    for tx, ty in trees:
        r = np.hypot(x - tx, y - ty)
        crown = r < 3.2
        top = ground(tx, ty) + 7 + np.sqrt(np.maximum(3.2**2 - r[crown] ** 2, 0)) * 0.9
        higher = top > z[crown]
        idx = np.flatnonzero(crown)[higher]
        z[idx] = top[higher]
        c[idx] = [40, 85 + 20 * (tx % 1), 35]
    # A few returns on the house walls, as a slanted beam catches them.
    walls = []
    for cx, cy, hx, hy, eaves, _, roof in houses:
        k = 300
        t = rnd.uniform(-1, 1, k)
        h = rnd.uniform(0, eaves, k)
        wx = cx + np.where(t > 0, hx, -hx) * np.sign(rnd.uniform(-1, 1, k))
        walls.append(np.stack([wx, cy + t * hy, ground(cx, cy) + h], -1))
    w = np.concatenate(walls)
    q = np.concatenate([np.stack([x, y, z], -1), w])
    c = np.concatenate([c, np.tile([200, 195, 185], (len(w), 1))])
    c = np.clip(c + rnd.normal(0, 5, c.shape), 0, 255).astype(np.uint8)
    q[:, 2] += rnd.normal(0, 0.03, len(q))
    rows = np.zeros(len(q), dtype=[("x", "<f4"), ("y", "<f4"), ("z", "<f4"),
                                   ("r", "u1"), ("g", "u1"), ("b", "u1")])
    rows["x"], rows["y"], rows["z"] = q[:, 0], q[:, 1], q[:, 2]
    rows["r"], rows["g"], rows["b"] = c[:, 0], c[:, 1], c[:, 2]
    with open(path, "wb") as f:
        f.write(("ply\nformat binary_little_endian 1.0\nelement vertex %d\n"
                 "property float x\nproperty float y\nproperty float z\n"
                 "property uchar red\nproperty uchar green\nproperty uchar blue\nend_header\n"
                 % len(q)).encode())
        f.write(rows.tobytes())
    return len(q)


def courtyard(path, count=600_000, seed=5):
    rnd = np.random.default_rng(seed)
    scanner = np.array([10.0, 3.0, 1.6])

    def rect(o, u, v):
        return np.array(o, float), np.array(u, float), np.array(v, float)

    def sample(o, u, v, k):
        s = rnd.random((k, 2))
        return o + s[:, :1] * u + s[:, 1:] * v

    # Surfaces with their shares of the points, z up; the arcade wall at y = 14 faces the
    # scanner, with arches cut out below.
    surfaces = [(rect([0, 0, 0], [20, 0, 0], [0, 16, 0]), 0.45),
             (rect([0, 14, 0], [20, 0, 0], [0, 0, 6]), 0.25)]
    shares = np.array([s for _, s in surfaces] + [0.18, 0.12])
    counts = rnd.multinomial(6 * count, shares / shares.sum())
    pts = []
    for ((o, u, v), _), k in zip(surfaces, counts):
        q = sample(o, u, v, k)
        if o[1] == 14:
            for ax in np.arange(2.0, 20.0, 4.0):
                arch = (np.abs(q[:, 0] - ax) < 1.2) & (
                    (q[:, 2] < 2.5) | (np.hypot(q[:, 0] - ax, q[:, 2] - 2.5) < 1.2))
                q = q[~arch]
        pts.append(q)
    # Columns in two rows.
    k = counts[2]
    cols = np.array([[cx, cy] for cx in (4.0, 8.0, 12.0, 16.0) for cy in (7.0, 11.0)])
    which = rnd.integers(0, len(cols), k)
    a = rnd.random(k) * 2 * np.pi
    pts.append(np.stack([cols[which, 0] + 0.3 * np.cos(a), cols[which, 1] + 0.3 * np.sin(a),
                         rnd.random(k) * 4.5], -1))
    # A statue: a plinth and a round figure on it.
    k = counts[3]
    d = rnd.normal(size=(k, 3))
    d /= np.linalg.norm(d, axis=1, keepdims=True)
    figure = np.array([10.0, 9.0, 2.3]) + d * np.array([0.5, 0.45, 0.9])
    plinth = sample(np.array([9.4, 8.4, 0.0]), np.array([1.2, 0, 0]), np.array([0, 0, 1.4]), k // 3)
    pts += [figure, plinth]
    q = np.concatenate(pts)
    # As a scanner sees them: fewer returns with range, only the nearer side of round things.
    keep = rnd.random(len(q)) < np.clip(9.0 / np.linalg.norm(q - scanner, axis=1) ** 2, 0.02, 1)
    q = q[keep]
    q = q[rnd.permutation(len(q))[:count]]
    ray = q - scanner
    q = q + ray / np.linalg.norm(ray, axis=1, keepdims=True) * rnd.normal(0, 0.003, (len(q), 1))
    q[:, 1] = 16.0 - q[:, 1]  # the loader's depth runs from the start view's far end
    rows = q.astype("<f4")
    with open(path, "wb") as f:
        f.write(("# .PCD v0.7 - Point Cloud Data file format\nVERSION 0.7\nFIELDS x y z\n"
                 "SIZE 4 4 4\nTYPE F F F\nCOUNT 1 1 1\nWIDTH %d\nHEIGHT 1\n"
                 "VIEWPOINT 0 0 0 1 0 0 0\nPOINTS %d\nDATA binary\n" % (len(q), len(q))).encode())
        f.write(rows.tobytes())
    return len(q)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    n = survey(os.path.join(out, "survey.ply"))
    print(f"{out}/survey.ply: {n} points")
    n = courtyard(os.path.join(out, "courtyard.pcd"))
    print(f"{out}/courtyard.pcd: {n} points")


if __name__ == "__main__":
    main()
