#!/bin/sh
# Usage: run_fuzz.sh BUILD_DIR SECONDS
# Configures and builds the clang fuzz build in BUILD_DIR when needed, seeds the corpus from the
# PLY test fixtures and runs the fuzzer for SECONDS. Fails on any crash, leak, sanitizer report
# or input slower than 2 seconds.
set -eu
BUILD_DIR=${1:?build dir}
SECONDS_TO_RUN=${2:?seconds}
SOURCE_DIR=$(cd "$(dirname "$0")/../.." && pwd)

if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
    cmake -S "$SOURCE_DIR" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DLAYERCD_FUZZ=ON \
        -DLAYERCD_BENCH=OFF
fi
cmake --build "$BUILD_DIR" -j2 --target ply_fuzz ply_test

# Seed corpus: the files the PLY tests write (tables and random files).
SEEDS="$BUILD_DIR/ply_fuzz_seeds"
CORPUS="$BUILD_DIR/ply_fuzz_corpus"
mkdir -p "$SEEDS" "$CORPUS"
TMPDIR="$SEEDS" "$BUILD_DIR/tests/ply/ply_test" --gtest_filter='-*Large*' >/dev/null
find "$SEEDS" -name '*.ply' -size +64k -delete

FUZZER="$BUILD_DIR/tests/ply_fuzz/ply_fuzz"
cd "$BUILD_DIR"
"$FUZZER" -max_total_time="$SECONDS_TO_RUN" -timeout=2 -rss_limit_mb=2048 -max_len=8192 \
    -print_final_stats=1 "$CORPUS" "$SEEDS"
