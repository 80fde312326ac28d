#!/bin/sh
# Builds layercd and runs every test under a virtual X server (Mesa's llvmpipe).
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
START=$(date +%s)
"$ROOT/tools/install_deps.sh"
"$ROOT/tools/build.sh"
cd "$ROOT/build"
xvfb-run -a -s "-screen 0 1280x1280x24" ctest --output-on-failure -j2 "$@"
echo "All tests passed in $(( $(date +%s) - START )) s"
