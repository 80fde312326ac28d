#!/usr/bin/python3
"""Writes a big house cloud for measuring the display's level of detail: N points drawn at
random from a house PLY (binary little-endian, x y z float first, red green blue uchar among
its properties), each moved by a small random offset, so the cloud covers the same surfaces
N / n times as densely. Usage: make_big_house.py SOURCE.ply N OUT.ply [SEED]"""
import sys

import numpy as np


def read_house(path):
    with open(path, "rb") as f:
        data = f.read()
    end = data.index(b"end_header\n") + len(b"end_header\n")
    header = data[:end].decode("ascii").splitlines()
    if "format binary_little_endian 1.0" not in header:
        sys.exit(f"{path}: not a binary little-endian PLY")
    sizes = {"float": "<f4", "uchar": "u1", "double": "<f8", "int": "<i4", "uint": "<u4"}
    fields = []
    count = 0
    for line in header:
        words = line.split()
        if words[:2] == ["element", "vertex"]:
            count = int(words[2])
        elif words[:1] == ["property"] and words[1] in sizes:
            fields.append((words[2], sizes[words[1]]))
        elif words[:1] == ["property"]:
            sys.exit(f"{path}: property type {words[1]} not handled")
    rows = np.frombuffer(data, dtype=np.dtype(fields), count=count, offset=end)
    xyz = np.stack([rows["x"], rows["y"], rows["z"]], axis=1).astype(np.float32)
    rgb = np.stack([rows["red"], rows["green"], rows["blue"]], axis=1).astype(np.uint8)
    return xyz, rgb


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    xyz, rgb = read_house(sys.argv[1])
    n = int(sys.argv[2])
    rng = np.random.default_rng(int(sys.argv[4]) if len(sys.argv) == 5 else 1)
    out = np.empty(n, dtype=np.dtype([("x", "<f4"), ("y", "<f4"), ("z", "<f4"),
                                      ("red", "u1"), ("green", "u1"), ("blue", "u1")]))
    # The offsets stay within the source's own spacing (a few hundredths of a unit), so the
    # surfaces keep their thickness.
    chunk = 1 << 22
    for start in range(0, n, chunk):
        m = min(chunk, n - start)
        pick = rng.integers(0, len(xyz), m)
        moved = xyz[pick] + rng.uniform(-0.02, 0.02, (m, 3)).astype(np.float32)
        part = out[start:start + m]
        part["x"], part["y"], part["z"] = moved[:, 0], moved[:, 1], moved[:, 2]
        part["red"], part["green"], part["blue"] = rgb[pick, 0], rgb[pick, 1], rgb[pick, 2]
    header = ("ply\nformat binary_little_endian 1.0\n"
              f"element vertex {n}\n"
              "property float x\nproperty float y\nproperty float z\n"
              "property uchar red\nproperty uchar green\nproperty uchar blue\nend_header\n")
    with open(sys.argv[3], "wb") as f:
        f.write(header.encode("ascii"))
        out.tofile(f)


if __name__ == "__main__":
    main()
