#!/bin/sh
# Builds layercd and starts it in the repository root (where shaders/ and models/ live).
# Without a display it runs under Xvfb, saves a screenshot to out/ and ends.
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
"$ROOT/tools/install_deps.sh"
"$ROOT/tools/build.sh" layercd
cd "$ROOT"
if [ -n "$DISPLAY" ]; then
    exec "$ROOT/build/layercd" layercd
fi
mkdir -p out
xvfb-run -a -s "-screen 0 1280x1280x24" sh -c '
    ./build/layercd layercd & pid=$!
    sleep 4
    import -window root -crop 1024x1024+0+0 out/demo-01.png
    kill $pid' 
echo "No display: ran under Xvfb; screenshot in $ROOT/out/demo-01.png"
