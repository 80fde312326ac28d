#!/usr/bin/python3
"""Files written the way other programs write them, read by this project's reader (through
plyinfo --data) and by an independent one, in a table: every vertex position and normal and
the first three corners of every face must agree value for value (positions bit for bit as
32-bit floats).

Writers: meshio (ASCII, binary in the machine's order, point data, doubles, quads), Assimp's
exporter (ASCII and binary, its own "vertex_index" name), and numpy records for what neither
writes (big-endian files, lists of other count and item types). Readers: meshio, or Assimp for
the files meshio cannot read (Assimp reads the file and writes it again as plain ASCII, one
value list per line, which is parsed here).

Usage: independent_readers.py PLYINFO ASSIMP OUT_DIR
"""
import os
import subprocess
import sys

import numpy as np

try:
    import meshio
except ImportError:
    sys.exit("independent_readers: python3-meshio is missing (tools/install_deps.sh installs it)")

PLYINFO, ASSIMP, OUT = sys.argv[1], sys.argv[2], sys.argv[3]
if not os.access(ASSIMP, os.X_OK):
    sys.exit("independent_readers: no assimp command at %r (assimp-utils; tools/install_deps.sh "
             "installs it)" % ASSIMP)
os.makedirs(OUT, exist_ok=True)


def grid(rows=17, cols=23):
    """A wavy sheet: rows*cols vertices with unit normals, two triangles per cell, no face
    repeating a corner (so that no reader drops one as degenerate)."""
    u, v = np.meshgrid(np.linspace(-1.3, 1.1, cols), np.linspace(-0.7, 0.9, rows))
    z = 0.3 * np.sin(3 * u) * np.cos(2 * v)
    points = np.column_stack([u.ravel(), v.ravel(), z.ravel()])
    normals = np.column_stack([-0.9 * np.cos(3 * u).ravel() * np.cos(2 * v).ravel(),
                               0.6 * np.sin(3 * u).ravel() * np.sin(2 * v).ravel(),
                               np.ones(rows * cols)])
    normals /= np.linalg.norm(normals, axis=1, keepdims=True)
    faces = []
    for r in range(rows - 1):
        for c in range(cols - 1):
            a, b, d, e = r * cols + c, r * cols + c + 1, (r + 1) * cols + c, (r + 1) * cols + c + 1
            faces += [(a, b, e), (a, e, d)]
    return points, normals, np.array(faces, dtype=np.int32)


POINTS, NORMALS, FACES = grid()
QUADS = np.column_stack([FACES[0::2], FACES[1::2][:, 2]]).astype(np.int32)


def meshio_file(name, binary, points=POINTS, cells=("triangle", FACES), point_data=None):
    path = os.path.join(OUT, name + ".ply")
    mesh = meshio.Mesh(points, [cells], point_data=point_data or {})
    meshio.write(path, mesh, file_format="ply", binary=binary)
    return path


def numpy_file(name, order, count_type, item_type, with_normals=True, xyz_type="float"):
    """A binary file from numpy records in the given byte order ('<' or '>'), with faces as
    lists of count_type and item_type (PLY type names)."""
    numpy_of = {"float": "f4", "double": "f8", "uchar": "u1", "int8": "i1", "uint16": "u2",
                "uint": "u4", "uint32": "u4", "int": "i4", "int32": "i4"}
    names = ["x", "y", "z"] + (["nx", "ny", "nz"] if with_normals else [])
    header = ["ply", "format binary_%s_endian 1.0" % ("big" if order == ">" else "little"),
              "comment written as records", "element vertex %d" % len(POINTS)]
    header += ["property %s %s" % (xyz_type if n in "xyz" else "float", n) for n in names]
    header += ["element face %d" % len(FACES),
               "property list %s %s vertex_indices" % (count_type, item_type), "end_header"]
    vertex = np.zeros(len(POINTS), dtype=[(n, order + (numpy_of[xyz_type] if n in "xyz" else "f4"))
                                          for n in names])
    for k, n in enumerate("xyz"):
        vertex[n] = POINTS[:, k]
    if with_normals:
        for k, n in enumerate(["nx", "ny", "nz"]):
            vertex[n] = NORMALS[:, k]
    face = np.zeros(len(FACES), dtype=[("n", order + numpy_of[count_type]),
                                       ("i", order + numpy_of[item_type], (3,))])
    face["n"] = 3
    face["i"] = FACES
    path = os.path.join(OUT, name + ".ply")
    with open(path, "wb") as f:
        f.write(("\n".join(header) + "\n").encode())
        f.write(vertex.tobytes())
        f.write(face.tobytes())
    return path


def assimp_file(name, source, binary):
    path = os.path.join(OUT, name + ".ply")
    run([ASSIMP, "export", source, path, "-fplyb" if binary else "-fply"])
    return path


def with_face_values(name, source, values):
    """An ASCII file with values after every face's index list that its header does not
    declare, as writers of per-face colours or labels leave them."""
    with open(source) as f:
        text = f.read()
    head, data = text.split("end_header\n")
    lines = data.splitlines()
    vertices = int(head.split("element vertex ")[1].split()[0])
    lines = lines[:vertices] + [line + " " + values for line in lines[vertices:]]
    path = os.path.join(OUT, name + ".ply")
    with open(path, "w") as f:
        f.write(head + "end_header\n" + "\n".join(lines) + "\n")
    return path, head.count("\n") + 2 + vertices


def two_vertex_elements(name):
    path = os.path.join(OUT, name + ".ply")
    xyz = "property float x\nproperty float y\nproperty float z\n"
    with open(path, "w") as f:
        f.write("ply\nformat ascii 1.0\nelement vertex 2\n" + xyz + "element vertex 3\n" + xyz +
                "end_header\n1 2 3\n4 5 6\n7 8 9\n10 11 12\n13 14 15\n")
    return path


def run(command):
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError("%s: exit %d: %s" % (command[0], result.returncode, result.stderr))
    return result


def ours(path):
    """What this project's reader gives: positions, normals, faces (first three corners), the
    rows read, its standard error, its exit code."""
    result = subprocess.run([PLYINFO, "--data", path], capture_output=True, text=True)
    v, f, rows = [], [], None
    for line in result.stdout.splitlines():
        words = line.split()
        if words and words[0] == "v":
            v.append([float(w) for w in words[1:7]])
        elif words and words[0] == "f":
            f.append([int(w) for w in words[1:4]])
        elif words[:2] == ["rows", "vertex"]:
            rows = (int(words[2]), int(words[4]))
    if rows is None:  # a plyinfo that does not count them: every row it printed
        rows = (len(v), len(f))
    v = np.array(v, dtype=np.float64).reshape(-1, 6)
    return v[:, :3], v[:, 3:], np.array(f, dtype=np.int64).reshape(-1, 3), rows, \
        result.stderr.strip(), result.returncode


def by_meshio(path):
    mesh = meshio.read(path, file_format="ply")
    faces = np.concatenate([block.data[:, :3] for block in mesh.cells]) if mesh.cells else \
        np.zeros((0, 3), dtype=np.int64)
    normals = np.column_stack([mesh.point_data[n] for n in ("nx", "ny", "nz")]) \
        if "nx" in mesh.point_data else None
    return mesh.points, normals, faces


def by_assimp(path):
    """Assimp reads the file and writes what it read as ASCII PLY; that text is parsed."""
    again = path + ".assimp.ply"
    run([ASSIMP, "export", path, again, "-fply"])
    with open(again) as f:
        head, data = f.read().split("end_header\n")
    vertices = int(head.split("element vertex ")[1].split()[0])
    lines = data.splitlines()
    props = [line.split()[-1] for line in head.split("element face")[0].splitlines()
             if line.startswith("property")]
    rows = np.array([[float(w) for w in line.split()] for line in lines[:vertices]])
    points = rows[:, [props.index(n) for n in "xyz"]]
    normals = rows[:, [props.index(n) for n in ("nx", "ny", "nz")]] if "nx" in props else None
    faces = np.array([[int(w) for w in line.split()[1:4]] for line in lines[vertices:]])
    return points, normals, faces


def compare(name, path, reader, warning_line=None, refused=None):
    """One row of the table: 'name: what both read' or the first difference."""
    points, normals, faces, rows, err, code = ours(path)
    if refused is not None:
        try:
            reader(path)
            independent = "reads it"
        except Exception as e:  # the independent reader refuses it too
            independent = "refuses it (%s)" % type(e).__name__
        ok = code != 0 and refused in err
        return ok, "%-28s refused: %s; independent reader %s" % (name, err or "not refused",
                                                                  independent)
    ref_points, ref_normals, ref_faces = reader(path)
    problems = []
    if code != 0:
        problems.append("plyinfo exit %d: %s" % (code, err))
    if rows != (len(ref_points), len(ref_faces)):
        problems.append("rows %s, independent %s" % (rows, (len(ref_points), len(ref_faces))))
    elif not np.array_equal(points.astype(np.float32), ref_points.astype(np.float32)):
        bad = np.argwhere(points.astype(np.float32) != ref_points.astype(np.float32))[0][0]
        problems.append("vertex %d: %s, independent %s" % (bad, points[bad], ref_points[bad]))
    elif ref_normals is not None and not np.allclose(normals, ref_normals, rtol=0, atol=1e-6):
        problems.append("normals differ")
    elif not np.array_equal(faces, ref_faces):
        bad = np.argwhere((faces != ref_faces).any(axis=1))[0][0]
        problems.append("face %d: %s, independent %s (%d faces differ)" %
                        (bad, faces[bad], ref_faces[bad], (faces != ref_faces).any(axis=1).sum()))
    if warning_line is None and err and code == 0:
        problems.append("unexpected message: " + err)
    if warning_line is not None and ("line %d: values after" % warning_line) not in err:
        problems.append("no warning naming line %d: %r" % (warning_line, err))
    summary = "%d vertices, %d faces" % (len(ref_points), len(ref_faces))
    if warning_line is not None:
        summary += "; " + err.split(": ", 1)[-1]
    return not problems, "%-28s %s" % (name, "; ".join(problems) or summary)


def main():
    meshio_binary = meshio_file("meshio_binary", True)
    extra, extra_line = with_face_values("meshio_ascii_face_values", meshio_file("meshio_ascii", False),
                                         "255 128 0")
    extra_one, extra_one_line = with_face_values(
        "assimp_ascii_face_label", assimp_file("assimp_ascii_src", meshio_binary, False), "7")
    cases = [
        ("meshio_ascii", meshio_file("meshio_ascii", False), by_meshio, {}),
        ("meshio_binary", meshio_binary, by_meshio, {}),
        ("meshio_ascii_double_quads",
         meshio_file("meshio_ascii_double_quads", False, POINTS.astype(np.float64), ("quad", QUADS)),
         by_meshio, {}),
        ("meshio_binary_point_data",
         meshio_file("meshio_binary_point_data", True, POINTS.astype(np.float32),
                     point_data={"quality": np.linspace(0, 1, len(POINTS)).astype(np.float32),
                                 "label": (np.arange(len(POINTS)) % 200).astype(np.uint8)}),
         by_meshio, {}),
        ("meshio_ascii_normals",
         meshio_file("meshio_ascii_normals", False, POINTS.astype(np.float32),
                     point_data={n: NORMALS[:, k].astype(np.float32)
                                 for k, n in enumerate(("nx", "ny", "nz"))}),
         by_meshio, {}),
        ("big_endian_uchar_int", numpy_file("big_endian_uchar_int", ">", "uchar", "int"),
         by_meshio, {}),
        ("big_endian_uint16_uint32",
         numpy_file("big_endian_uint16_uint32", ">", "uint16", "uint32"), by_meshio, {}),
        ("big_endian_double_xyz",
         numpy_file("big_endian_double_xyz", ">", "uchar", "uint", False, "double"), by_meshio, {}),
        ("little_endian_int_int", numpy_file("little_endian_int_int", "<", "int", "int"),
         by_meshio, {}),
        ("little_endian_int8_int32",
         numpy_file("little_endian_int8_int32", "<", "int8", "int32"), by_meshio, {}),
        ("assimp_ascii", assimp_file("assimp_ascii", meshio_binary, False), by_assimp, {}),
        ("assimp_binary", assimp_file("assimp_binary", meshio_binary, True), by_assimp, {}),
        ("assimp_big_endian_source", assimp_file(
            "assimp_big_endian_source", numpy_file("assimp_be_src", ">", "uchar", "int"), True),
         by_assimp, {}),
        ("meshio_ascii_face_values", extra, by_meshio, {"warning_line": extra_line}),
        ("assimp_ascii_face_label", extra_one, by_assimp, {"warning_line": extra_one_line}),
        ("two_vertex_elements", two_vertex_elements("two_vertex_elements"), by_meshio,
         {"refused": 'two elements are named "vertex"'}),
    ]
    failed = 0
    for name, path, reader, expect in cases:
        try:
            ok, line = compare(name, path, reader, **expect)
        except Exception as e:  # a writer or reader that failed is a failed row
            ok, line = False, "%-28s %s: %s" % (name, type(e).__name__, e)
        failed += not ok
        print(("ok    " if ok else "FAIL  ") + line)
    print("%d passed, %d failed" % (len(cases) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
