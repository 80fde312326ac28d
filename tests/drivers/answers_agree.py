#!/usr/bin/env python3
"""The collision answers of llvmpipe, softpipe and zink on the same seeded poses, each checked
against the exact CPU reference.

Usage: answers_agree.py TOOLS_DIR ON_DRIVER [POSES [SEED]]
(run where shaders/ and models/ lie, under an X server; TOOLS_DIR holds the cdposes, cdtruth
and cdprobe folders of a build, ON_DRIVER is tests/drivers/on_driver.sh)

cdposes makes POSES poses (default 200), half of them near a house surface; cdtruth gives
their exact answers, asked anywhere for the fitted collision camera and in the display's view
for the view camera; cdprobe, in a child process per driver and camera, gives the GPU's. Where
the clearance is at least 0.1 every driver must answer as the reference does, and so as every
other driver; the answers of near contacts that differ between drivers are listed. The view
camera's poses include those the two-layer test cannot decide (the full
test's peels), which the fitted camera's poses seldom need.

Softpipe is about twenty times slower: it runs every fifth pose with the fitted camera, and
with the view camera (1024 x 1024 layers, some 3 s a pose there) only every 50th; with both
cameras also the poses llvmpipe decided by the full test, at most SOFTPIPE_FULL_POSES (3) of them.
"""
import os
import subprocess
import sys
import tempfile

BAND = 0.1
SOFTPIPE_FULL_POSES = 3
DRIVERS = ("llvmpipe", "softpipe", "zink")
CAMERAS = ("fitted", "view")
FULL = ("full", "full-cap")  # the stages of the full test


def run(command, out_path=None):
    """Runs command; its standard output goes to out_path (or is returned)."""
    with open(out_path, "w") if out_path else open(os.devnull, "w") as sink:
        result = subprocess.run(command, stdout=subprocess.PIPE if not out_path else sink,
                                stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        raise RuntimeError("%s: status %d\n%s" % (" ".join(command), result.returncode,
                                                   result.stderr[-2000:]))
    return result.stdout


def read_truth(path):
    """index -> (collide, clearance)"""
    truth = {}
    for line in open(path):
        index, collide, clearance = line.split()[:3]
        truth[int(index)] = (collide == "1", float(clearance))
    return truth


def read_probe(path, indices):
    """Pose index -> (answer, stage) from cdprobe's lines over a file of the given poses."""
    answers = {}
    for line in open(path):
        fields = line.split()
        answers[indices[int(fields[0])]] = (fields[1] == "1", fields[2])
    return answers


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    tools, on_driver = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 200
    seed = sys.argv[4] if len(sys.argv) > 4 else "20240607"
    cdposes = os.path.join(tools, "cdposes", "cdposes")
    cdtruth = os.path.join(tools, "cdtruth", "cdtruth")
    cdprobe = os.path.join(tools, "cdprobe", "cdprobe")
    failures = []
    scratch = tempfile.mkdtemp(prefix="layercd-answers-")
    poses_path = os.path.join(scratch, "poses")
    run([cdposes, str(count), seed], poses_path)
    poses = [line for line in open(poses_path) if line.strip() and not line.startswith("#")]
    truth = {}
    for camera, question in (("fitted", ["--anywhere"]), ("view", [])):
        path = os.path.join(scratch, "truth-" + camera)
        run([cdtruth] + question + [poses_path], path)
        truth[camera] = read_truth(path)

    def probe(driver, camera, indices):
        subset = os.path.join(scratch, "poses-%s-%s" % (driver, camera))
        with open(subset, "w") as out:
            out.writelines(poses[i] for i in indices)
        path = os.path.join(scratch, "probe-%s-%s" % (driver, camera))
        run([on_driver, driver, cdprobe, "--camera", camera, subset], path)
        return read_probe(path, indices)

    everything = list(range(len(poses)))
    answers = {}
    for camera in CAMERAS:
        answers["llvmpipe", camera] = probe("llvmpipe", camera, everything)
        answers["zink", camera] = probe("zink", camera, everything)
    # Softpipe's poses: those llvmpipe decided by the full test, then every `every`-th one.
    for camera, every in (("fitted", 5), ("view", 50)):
        full = [i for i in everything if answers["llvmpipe", camera][i][1] in FULL]
        chosen = sorted(set(full[:SOFTPIPE_FULL_POSES]) | set(everything[::every]))
        answers["softpipe", camera] = probe("softpipe", camera, chosen)

    print("%d poses, seed %s; reference answers compared where |clearance| >= %.1f" %
          (len(poses), seed, BAND))
    for camera in CAMERAS:
        reference = answers["llvmpipe", camera]
        for driver in DRIVERS:
            mine = answers[driver, camera]
            decided = [i for i in mine if abs(truth[camera][i][1]) >= BAND]
            wrong = [i for i in decided if mine[i][0] != truth[camera][i][0]]
            full_decided = [i for i in decided if mine[i][1] in FULL]
            unlike = [i for i in mine if mine[i][0] != reference[i][0]]
            print("%-8s %-6s camera: %3d poses, %3d with |clearance| >= %.1f (%2d by the full "
                  "test): %d unlike the reference; %d of all %d answers unlike llvmpipe's" %
                  (driver, camera, len(mine), len(decided), BAND, len(full_decided), len(wrong),
                   len(unlike), len(mine)))
            for i in wrong[:10]:
                failures.append("%s, %s camera, pose %d: GPU %d by %s, reference %d, clearance %g" %
                                (driver, camera, i, mine[i][0], mine[i][1], truth[camera][i][0],
                                 truth[camera][i][1]))
            for i in unlike:
                if abs(truth[camera][i][1]) < BAND:
                    print("  near contact, pose %d: %s %d by %s, llvmpipe %d by %s, clearance %g" %
                          (i, driver, mine[i][0], mine[i][1], reference[i][0], reference[i][1],
                           truth[camera][i][1]))
        full_poses = [i for i in reference if reference[i][1] in FULL and
                      abs(truth[camera][i][1]) >= BAND]
        if camera == "view" and len(full_poses) < 5:
            failures.append("only %d poses of the view camera need the full test" %
                            len(full_poses))
    for failure in failures:
        print("FAIL " + failure)
    subprocess.run(["rm", "-rf", scratch])
    print("answers agree" if not failures else "answers DISAGREE")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
