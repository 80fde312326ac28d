#!/bin/sh
# Usage: run_fuzz.sh BUILD_DIR SECONDS
# Configures and builds the clang fuzz build in BUILD_DIR when needed, seeds the corpora from the
# PLY test fixtures and the PCD seed writer, and runs each fuzzer (the PLY reader, the model
# loaders, the import's PCD reader, its LAS and text cloud readers) side by side for SECONDS.
# Fails on any crash, leak, sanitizer report or input slower than 2 seconds.
set -eu
BUILD_DIR=${1:?build dir}
SECONDS_TO_RUN=${2:?seconds}
SOURCE_DIR=$(cd "$(dirname "$0")/../.." && pwd)

if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
    cmake -S "$SOURCE_DIR" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DLAYERCD_FUZZ=ON \
        -DLAYERCD_BENCH=OFF
fi
cmake --build "$BUILD_DIR" -j2 --target ply_fuzz model_fuzz pcd_fuzz pcd_seeds \
    cloud_formats_fuzz cloud_formats_seeds ply_test

# Seed corpus: the files the PLY tests write (tables and random files).
SEEDS="$BUILD_DIR/ply_fuzz_seeds"
mkdir -p "$SEEDS"
TMPDIR="$SEEDS" "$BUILD_DIR/tests/ply/ply_test" --gtest_filter='-*Large*' >/dev/null
find "$SEEDS" -name '*.ply' -size +64k -delete
# The PCD reader's own: every layout, values beyond the float range, compressed streams.
PCD_SEEDS="$BUILD_DIR/pcd_fuzz_seeds"
mkdir -p "$PCD_SEEDS"
"$BUILD_DIR/tests/ply_fuzz/pcd_seeds" "$PCD_SEEDS"

# The LAS and text readers': the tests' layouts and the public LAS files (LAZ left out: the
# reader only reads its header).
CLOUD_SEEDS="$BUILD_DIR/cloud_formats_fuzz_seeds"
mkdir -p "$CLOUD_SEEDS"
"$BUILD_DIR/tests/ply_fuzz/cloud_formats_seeds" "$CLOUD_SEEDS"
cp "$SOURCE_DIR"/tests/import/data/las/*.las "$CLOUD_SEEDS"/

cd "$BUILD_DIR"
# The fuzzers run side by side, each for SECONDS of wall time, and their logs follow in order.
TARGETS="ply_fuzz model_fuzz pcd_fuzz cloud_formats_fuzz"
for TARGET in $TARGETS; do
    CORPUS="$BUILD_DIR/${TARGET}_corpus"
    mkdir -p "$CORPUS"
    TARGET_SEEDS="$SEEDS"
    [ "$TARGET" = pcd_fuzz ] && TARGET_SEEDS="$PCD_SEEDS"
    [ "$TARGET" = cloud_formats_fuzz ] && TARGET_SEEDS="$CLOUD_SEEDS"
    # The loaders print a message for most inputs: their output is closed, the fuzzer's kept.
    { "$BUILD_DIR/tests/ply_fuzz/$TARGET" -max_total_time="$SECONDS_TO_RUN" -timeout=2 \
        -rss_limit_mb=2048 -max_len=8192 -close_fd_mask=3 -print_final_stats=1 "$CORPUS" \
        "$TARGET_SEEDS" > "$BUILD_DIR/$TARGET.log" 2>&1; echo $? > "$BUILD_DIR/$TARGET.status"; } &
done
wait
FAILED=0
for TARGET in $TARGETS; do
    echo "== $TARGET"
    cat "$BUILD_DIR/$TARGET.log"
    [ "$(cat "$BUILD_DIR/$TARGET.status")" = 0 ] || { echo "$TARGET failed"; FAILED=1; }
done
exit $FAILED
