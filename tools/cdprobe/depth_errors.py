#!/usr/bin/env python3
"""depth_errors.py TRUTH PROBE

Scores the GPU's penetration depth and contact normal (cdprobe's last four columns) against
the exact ones (cdtruth's last four) on the poses both call a contact, and prints the error
distributions by deciding stage and by exact clearance band: the share of depths within
max(0.03, 15%) of the exact depth (minus the clearance where no point lies inside), the
error's 10th, 50th and 90th percentiles, and for exact depths of at least 0.05 the share of
normals within 25 degrees and the angle's median and 90th percentile. TRUTH is cdtruth's
output (with --anywhere for the fitted camera), PROBE cdprobe's, on the same poses file.
"""
import math
import sys


def rows(path):
    out = {}
    with open(path) as f:
        for line in f:
            fields = line.split()
            if fields and fields[0].isdigit():
                out[int(fields[0])] = fields
    return out


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(p * len(values)))]


def band(clearance):
    if clearance <= -0.25:
        return "a: <= -0.25"
    if clearance < -0.1:
        return "b: -0.25..-0.1"
    if clearance < 0.0:
        return "c: -0.1..0"
    return "d: 0..0.05"


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    truth, probe = rows(sys.argv[1]), rows(sys.argv[2])
    groups = {}
    for i, t in truth.items():
        g = probe.get(i)
        if g is None or t[1] != "1" or g[1] != "1" or g[6] == "-":
            continue
        clearance, depth = float(t[2]), float(t[3])
        expected = depth if depth > 0.0 else -clearance
        error = float(g[6]) - expected
        angle = None
        if depth >= 0.05:
            normal_t = [float(x) for x in t[4:7]]
            normal_g = [float(x) for x in g[7:10]]
            dot = sum(a * b for a, b in zip(normal_t, normal_g))
            angle = math.degrees(math.acos(max(-1.0, min(1.0, dot)))) if any(normal_g) else 180.0
        record = (error, max(0.03, 0.15 * abs(expected)), angle)
        for key in ("all", "stage " + g[2], "clearance " + band(clearance)):
            groups.setdefault(key, []).append(record)
    print("%-26s %5s %7s %7s %7s %7s %6s %7s %6s %6s" % (
        "group", "poses", "depth%", "p10", "median", "p90", "normal", "within%", "median", "p90"))
    for key in sorted(groups, key=lambda k: (k != "all", k)):
        records = groups[key]
        errors = [r[0] for r in records]
        within = sum(abs(r[0]) <= r[1] for r in records)
        angles = [r[2] for r in records if r[2] is not None]
        line = "%-26s %5d %6.1f%% %7.3f %7.3f %7.3f" % (
            key, len(records), 100.0 * within / len(records), percentile(errors, 0.1),
            percentile(errors, 0.5), percentile(errors, 0.9))
        if angles:
            line += " %6d %6.1f%% %6.1f %6.1f" % (
                len(angles), 100.0 * sum(a <= 25.0 for a in angles) / len(angles),
                percentile(angles, 0.5), percentile(angles, 0.9))
        print(line)


if __name__ == "__main__":
    main()
