#!/bin/sh
# Builds layercd, makes the default models when models/ lacks them, and starts the program in
# the repository root (where shaders/ and models/ lie). Without a display it runs under Xvfb:
# it saves the start view and a short scripted tour as PNG files under out/.
#
# With the import options (--mesh FILE [--frames SPEC] [--cloud FILE] [--up AXIS] [--yaw DEG]
# [--cloud-up AXIS] [--scale S] [--floor H] [--units [--mesh-scale S]]; see layercd --help)
# and a display, it passes them on to the program, which opens those files itself (either
# alone: the other model is the default). Without a display it first imports them into
# out/imported/models (import_models, which needs both) for the screenshot and the tour; the
# default models stay as they are. File names are taken from the directory it is started in.
#
# LAYERCD_OUT names the directory for what it writes instead of out/; LAYERCD_BUILD names a
# build directory whose programs it runs as they are, without installing or building.
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=${LAYERCD_OUT:-$ROOT/out}
if [ -n "$LAYERCD_BUILD" ]; then
    BUILD=$(cd "$LAYERCD_BUILD" && pwd)
else
    "$ROOT/tools/install_deps.sh"
    "$ROOT/tools/build.sh" layercd make_models screenshot import_models
    BUILD=$ROOT/build
fi
WORK=$ROOT
if [ $# -gt 0 ] && [ -n "$DISPLAY" ]; then
    if [ ! -f "$ROOT/models/HangHausPolished.ply" ] || [ ! -f "$ROOT/models/elephant/elephant-48.ply" ]; then
        echo "Making the default models in $ROOT/models ..."
        "$BUILD/tools/make_models/make_models" --out "$ROOT/models"
    fi
    exec "$BUILD/layercd" --data "$ROOT" "$@"
elif [ $# -gt 0 ]; then
    WORK=$OUT/imported
    mkdir -p "$WORK"
    ln -sfn "$ROOT/shaders" "$WORK/shaders"
    "$BUILD/tools/import_models/import_models" "$@" --out "$WORK/models"
elif [ ! -f "$ROOT/models/HangHausPolished.ply" ] || [ ! -f "$ROOT/models/elephant/elephant-48.ply" ]; then
    echo "Making the default models in $ROOT/models ..."
    "$BUILD/tools/make_models/make_models" --out "$ROOT/models"
fi
cd "$WORK"
if [ -n "$DISPLAY" ]; then
    exec "$BUILD/layercd"
fi
mkdir -p "$OUT"
xvfb-run -a -s "-screen 0 1280x1280x24" "$BUILD/tools/screenshot/screenshot" "$OUT/start.png"
echo "No display: the start view is in $OUT/start.png"
xvfb-run -a -s "-screen 0 1280x1280x24" /usr/bin/python3 "$ROOT/tools/demo_tour.py" "$BUILD/layercd" "$OUT"
