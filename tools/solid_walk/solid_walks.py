#!/usr/bin/python3
"""Walks of the solid elephant into walls, columns and steps, scored against the exact answers.

solid_walks.py [--build DIR] [--models DIR] [--cdtruth PATH] [--steps N] [--walk NAME]
               [--plain | --exact-moves] [--out DIR [--rescore]]

Replays seeded key strings (walk, turn and sideways keys) with `cdwalk --solid` and scores
every step with `cdtruth --anywhere` (which must print the depth and normal columns):
  - the exact depth of every pose a step ends in (-clearance when inside, else 0);
  - the exact depth of 8 poses between each two consecutive ones (the step's own motion,
    rotation and translation interpolated, in the later frame): a wall passed through shows
    there even when both ends are clear;
  - along a wall: a step whose plain move (from the same pose) would have gone deeper than
    0.1 (at one of 8 poses along it), or that starts inside the house, and that goes more along
    the wall than into it (its part parallel to the wall at least half of it; the wall's plane
    is that of the exact normal where the plain move first goes deeper than 0.1, else of the
    start; a step in contact with one surface that enters another, whose normal is more than 30
    degrees from the first, is in a corner and counted apart) keeps the share (motion parallel to the wall) / (the plain
    move's parallel part), which should be at least 0.5.
--plain runs the same keys with the solid elephant off, to show the walls are there;
--exact-moves has cdwalk resolve the moves with the exact reference instead of the GPU test,
which tells the resolution's own faults from those of the GPU's depth and normal; --rescore
scores the walks kept in --out DIR again instead of replaying them. The share is given by the
kind of key: sideways keys (adwsxe), walking (space) and turns (< >, which are cut, not slid).
Run in the repository root (cdwalk reads shaders/ there); needs an X display or xvfb-run.
"""
import argparse
import os
import random
import subprocess
import sys

import numpy as np

# The walks: key weights, drawn with a seed of their own. '<' and '>' are cdwalk's turns.
WALKS = {
    "columns-sideways": ({"a": 40, "w": 40, "s": 20}, 1),
    "walk-turn": ({" ": 70, "<": 15, ">": 15}, 2),
    "steps-far-wall": ({"w": 60, "a": 15, "d": 15, "x": 10}, 3),
    "mixed": ({k: 1 for k in "adwsxe <>"}, 4),
}
TURN_DEGREES = 0.2  # cdwalk's '<' / '>': a drag of 2 pixels at 0.1 degree each
LIMIT = 0.1  # no step may end (or pass) deeper than twice the tolerance
BETWEEN = 8


def keys_of(name, steps):
    weights, seed = WALKS[name]
    rng = random.Random(seed)
    keys, w = zip(*weights.items())
    return "".join(rng.choices(keys, weights=w, k=steps))


def run(command, **kw):
    result = subprocess.run(command, capture_output=True, text=True, **kw)
    if result.returncode != 0:
        sys.exit("%s failed (%d): %s" % (command[0], result.returncode, result.stderr))
    return result


def parse_walk(text):
    """(frame, 4x4 model matrix, the GPU's columns) of each line of cdwalk's output."""
    poses = []
    for line in text.splitlines():
        if not line or line.startswith("#"):
            continue
        numbers, note = line.split("#", 1)
        values = numbers.split()
        model = np.array([float(v) for v in values[1:17]]).reshape(4, 4).T
        poses.append((int(values[0]), model, note.split()))
    return poses


def pose_line(frame, model):
    return " ".join([str(frame)] + ["%.9g" % v for v in model.T.reshape(16)])


def truth(cdtruth, models, lines, scratch):
    """cdtruth's (collide, clearance, depth, normal) of each pose line."""
    path = os.path.join(scratch, "poses.txt")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    out = run([cdtruth, "--models", models, "--anywhere", path]).stdout.split("\n")
    answers = []
    for line in out:
        fields = line.split()
        if not fields:
            continue
        if len(fields) < 7:
            sys.exit("cdtruth prints no depth and normal: give one that does (--cdtruth)")
        clearance = float(fields[2])
        answers.append((int(fields[1]), clearance, float(fields[3]),
                        np.array([float(v) for v in fields[4:7]])))
    return answers


def rotation_y(degrees):
    a = np.radians(degrees)
    r = np.eye(4)
    r[0, 0], r[0, 2], r[2, 0], r[2, 2] = np.cos(a), np.sin(a), -np.sin(a), np.cos(a)
    return r


def axis_angle(r):
    angle = np.arccos(np.clip((np.trace(r[:3, :3]) - 1) / 2, -1, 1))
    if angle < 1e-9:
        return np.array([0.0, 1.0, 0.0]), 0.0
    axis = np.array([r[2, 1] - r[1, 2], r[0, 2] - r[2, 0], r[1, 0] - r[0, 1]])
    return axis / np.linalg.norm(axis), angle


def rotation_about(axis, angle):
    x, y, z = axis
    c, s, t = np.cos(angle), np.sin(angle), 1 - np.cos(angle)
    r = np.eye(4)
    r[:3, :3] = [[t * x * x + c, t * x * y - s * z, t * x * z + s * y],
                 [t * x * y + s * z, t * y * y + c, t * y * z - s * x],
                 [t * x * z - s * y, t * y * z + s * x, t * z * z + c]]
    return r


def between(m0, m1, s):
    """The pose a fraction s of the way from m0 to m1: the relative motion's rotation (about
    the world origin, as the turns go) and translation, each taken in part."""
    d = m1 @ np.linalg.inv(m0)
    axis, angle = axis_angle(d)
    part = rotation_about(axis, s * angle)
    part[:3, 3] = s * d[:3, 3]
    return part @ m0


def plain_moves(cdwalk, models):
    """The world translation of each sideways key (the camera never moves in a replay) and
    the step size, from a plain replay of one of each."""
    poses = parse_walk(run([cdwalk, "--models", models, "hadwsxe"]).stdout)
    moves = {}
    for i, key in enumerate("adwsxe"):
        moves[key] = poses[i + 1][1][:3, 3] - poses[i][1][:3, 3]
    step = np.linalg.norm(moves["a"]) / 5.0
    return poses[0], moves, step


def planned(key, frame, model, moves, step):
    """The pose the plain key would reach from (frame, model)."""
    m = model.copy()
    if key in moves:
        m[:3, 3] += moves[key]
    elif key == " ":
        m[:3, 3] += 1.5 * step * model[:3, 2]
        frame = frame % 48 + 1
    elif key in "<>":
        m = rotation_y(-TURN_DEGREES if key == "<" else TURN_DEGREES) @ model
    return frame, m


def depth_of(answer):
    collide, clearance, depth, _ = answer
    return depth if collide and clearance < 0 else 0.0


def score(name, keys, walk_text, start, moves, step, cdtruth, models, scratch):
    poses = parse_walk(walk_text)
    assert len(poses) == len(keys), (len(poses), len(keys))
    chain = [(start[0], start[1])] + [(f, m) for f, m, _ in poses]
    ends = [pose_line(f, m) for f, m in chain[1:]]
    mids, plans = [], []
    for i, key in enumerate(keys):
        (f0, m0), (f1, m1) = chain[i], chain[i + 1]
        mids += [pose_line(f1, between(m0, m1, k / (BETWEEN + 1))) for k in range(1, BETWEEN + 1)]
        fp, mp = planned(key, f0, m0, moves, step)
        plans += [pose_line(fp, between(m0, mp, k / BETWEEN)) for k in range(1, BETWEEN + 1)]
    answers = truth(cdtruth, models, ends + mids + plans, scratch)
    end_answers = answers[:len(ends)]
    mid_answers = answers[len(ends):len(ends) + len(mids)]
    plan_answers = answers[len(ends) + len(mids):]
    end_depths = np.array([depth_of(a) for a in end_answers])
    mid_depths = np.array([depth_of(a) for a in mid_answers]).reshape(len(keys), BETWEEN)
    shares, blocked, corners = [], 0, 0
    for i, key in enumerate(keys):
        # The wall's normal where the plain move first goes deeper than LIMIT: deeper, the
        # closest surface points may lie on the far side of a thin leg.
        entering = [p for p in plan_answers[i * BETWEEN:(i + 1) * BETWEEN] if depth_of(p) > LIMIT]
        before = end_answers[i - 1] if i > 0 else (0, 1.0, 0.0, np.zeros(3))
        blocked += 1 if entering else 0
        if entering and np.linalg.norm(entering[0][3]) > 0.5:
            n = entering[0][3]
            m = before[3]
            if depth_of(before) > 0 and np.linalg.norm(m) > 0.5 and \
                    np.dot(n, m) < np.cos(np.radians(30)) * np.linalg.norm(n) * np.linalg.norm(m):
                corners += 1  # in contact with one surface and entering another: no one wall
                continue
        elif depth_of(before) > 0 and np.linalg.norm(before[3]) > 0.5:
            n = before[3]  # a step that starts inside a wall's tolerance band
        else:
            continue
        n = n / np.linalg.norm(n)
        (f0, m0), (f1, m1) = chain[i], chain[i + 1]
        _, mp = planned(key, f0, m0, moves, step)
        v = mp[:3, 3] - m0[:3, 3]
        got = m1[:3, 3] - m0[:3, 3]
        v_par = v - np.dot(v, n) * n
        if np.linalg.norm(v_par) < 0.5 * np.linalg.norm(v):
            continue  # more into the wall than along it
        kind = "turn" if key in "<>" else "walk" if key == " " else "side"
        shares.append((kind, np.dot(got - np.dot(got, n) * n, v_par) / np.dot(v_par, v_par)))
    kinds = [k for k in ("side", "walk", "turn") if any(kind == k for kind, _ in shares)]
    by_kind = {k: np.array([v for kind, v in shares if kind == k]) for k in kinds}
    shares = np.array([v for kind, v in shares if kind != "turn"])
    moved = np.linalg.norm(chain[-1][1][:3, 3] - chain[0][1][:3, 3])
    print("%-17s %d steps: end depth max %.3f (p50 %.3f, p99 %.3f), %d > %.1f; "
          "between max %.3f, %d steps > %.1f; plain move would enter %d steps; "
          "along a wall %d steps but turns (%d more in corners): share min %s p10 %s "
          "median %s, %d below 0.5; "
          "%.1f units from the start" %
          (name, len(keys), end_depths.max(), np.median(end_depths),
           np.percentile(end_depths, 99), (end_depths > LIMIT).sum(), LIMIT, mid_depths.max(),
           (mid_depths.max(axis=1) > LIMIT).sum(), LIMIT, blocked, len(shares), corners,
           "%.2f" % shares.min() if len(shares) else "-",
           "%.2f" % np.percentile(shares, 10) if len(shares) else "-",
           "%.2f" % np.median(shares) if len(shares) else "-", (shares < 0.5).sum(), moved))
    for k in kinds:
        v = by_kind[k]
        print("    %s: %d along a wall, share p10 %.2f median %.2f, %d below 0.5" %
              (k, len(v), np.percentile(v, 10), np.median(v), (v < 0.5).sum()))
    sys.stdout.flush()
    return (end_depths > LIMIT).sum() + (mid_depths.max(axis=1) > LIMIT).sum() + \
        (shares < 0.5).sum()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--models", default="models")
    parser.add_argument("--cdtruth", default=None)
    parser.add_argument("--steps", type=int, default=500)
    parser.add_argument("--walk", action="append", choices=sorted(WALKS))
    parser.add_argument("--plain", action="store_true")
    parser.add_argument("--exact-moves", action="store_true")
    parser.add_argument("--out", default=None, help="keep each walk's cdwalk output here")
    parser.add_argument("--rescore", action="store_true")
    args = parser.parse_args()
    cdwalk = os.path.join(args.build, "tools/cdwalk/cdwalk")
    cdtruth = args.cdtruth or os.path.join(args.build, "tools/cdtruth/cdtruth")
    scratch = args.out or run(["mktemp", "-d"]).stdout.strip()
    os.makedirs(scratch, exist_ok=True)
    start, moves, step = plain_moves(cdwalk, args.models)
    start = (start[0], start[1])
    bad = 0
    for name in args.walk or list(WALKS):
        keys = keys_of(name, args.steps)
        # The probe above pressed H once: the start pose is the same for every replay.
        command = [cdwalk, "--models", args.models] + ([] if args.plain else ["--solid"])
        command += ["--exact-moves"] if args.exact_moves and not args.plain else []
        kept = os.path.join(scratch, name + ".txt")
        if args.rescore:
            with open(kept) as f:
                text = f.read()
        else:
            walk = run(command + [keys])
            text = walk.stdout
            with open(kept, "w") as f:
                f.write(text)
            sys.stderr.write("%s: %s" % (name, walk.stderr))
        bad += score(name, keys, text, start, moves, step, cdtruth, args.models, scratch)
    return 1 if bad and not args.plain else 0


if __name__ == "__main__":
    sys.exit(main())
