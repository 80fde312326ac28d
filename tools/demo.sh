#!/bin/sh
# Builds layercd, makes the default models when models/ lacks them, and starts the program in
# the repository root (where shaders/ and models/ lie). Without a display it runs under Xvfb:
# it saves the start view and a short scripted tour as PNG files under out/.
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
"$ROOT/tools/install_deps.sh"
"$ROOT/tools/build.sh" layercd make_models screenshot
cd "$ROOT"
if [ ! -f models/HangHausPolished.ply ] || [ ! -f models/elephant/elephant-48.ply ]; then
    echo "Making the default models in $ROOT/models ..."
    build/tools/make_models/make_models --out models
fi
if [ -n "$DISPLAY" ]; then
    exec "$ROOT/build/layercd"
fi
mkdir -p out
xvfb-run -a -s "-screen 0 1280x1280x24" build/tools/screenshot/screenshot out/start.png
echo "No display: the start view is in $ROOT/out/start.png"
xvfb-run -a -s "-screen 0 1280x1280x24" /usr/bin/python3 tools/demo_tour.py build/layercd out
