#!/bin/sh
# Builds layercd and runs every test under a virtual X server (Mesa's llvmpipe; softpipe and
# zink for the tests of their labels), then fuzzes the PLY reader, the model loaders and the
# import's PCD, LAS and text cloud readers for 10 seconds each in a clang build of its own. The
# web page is built by its tests' fixture (label web) into build/web and checked in headless
# Chromium.
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
START=$(date +%s)
"$ROOT/tools/install_deps.sh"
"$ROOT/tools/build.sh"
cd "$ROOT/build"
xvfb-run -a -s "-screen 0 1280x1280x24" ctest --output-on-failure -j3 "$@"
"$ROOT/tests/ply_fuzz/run_fuzz.sh" "$ROOT/build-fuzz" 10 > "$ROOT/build/ply_fuzz.log" 2>&1 ||
    { tail -40 "$ROOT/build/ply_fuzz.log"; echo "fuzzing failed"; exit 1; }
grep -E "^(==|stat::number_of_executed_units|Done)" "$ROOT/build/ply_fuzz.log" || true
echo "All tests passed in $(( $(date +%s) - START )) s"
