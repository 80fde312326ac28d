#!/bin/sh
# Configures and builds layercd into build/ (Release); arguments name the targets (all when none).
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$ROOT" -B "$ROOT/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
if [ $# -eq 0 ]; then
    cmake --build "$ROOT/build" -j"$(nproc)"
else
    for target in "$@"; do cmake --build "$ROOT/build" -j"$(nproc)" --target "$target"; done
fi
