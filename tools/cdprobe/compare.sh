#!/bin/sh
# compare.sh [--models DIR] [--window WxH] [--camera fitted|view] POSES
# Joins cdprobe's GPU answers with cdtruth's reference answers on the same poses and prints
# the confusion matrix per clearance band, the stage histogram per band, the peel counts and
# the house points drawn per pass. The fitted camera (the default) is checked against the
# reference asked anywhere, the view camera against the reference in the display's view.
# Run from the program's working directory (shaders/ and models/), with cdprobe and cdtruth
# on PATH or in CDBIN; cdprobe needs a display (xvfb-run will do).
set -e
BIN=${CDBIN:-}
[ -n "$BIN" ] && BIN="$BIN/"
MODELS=""
WINDOW=""
if [ "$1" = "--models" ]; then MODELS="--models $2"; shift 2; fi
if [ "$1" = "--window" ]; then WINDOW="--window $2"; shift 2; fi
CAMERA=fitted
if [ "$1" = "--camera" ]; then CAMERA="$2"; shift 2; fi
case "$CAMERA" in
    fitted) QUESTION="--anywhere" ;;
    view) QUESTION="" ;;
    *) echo "compare.sh: --camera takes fitted or view" >&2; exit 2 ;;
esac
[ $# -eq 1 ] || {
    echo "usage: compare.sh [--models DIR] [--window WxH] [--camera fitted|view] POSES" >&2
    exit 2
}
TRUTH=$(mktemp)
PROBE=$(mktemp)
trap 'rm -f "$TRUTH" "$PROBE"' EXIT
"${BIN}cdtruth" $MODELS $QUESTION "$1" > "$TRUTH"
"${BIN}cdprobe" $MODELS $WINDOW --camera "$CAMERA" "$1" > "$PROBE"
awk 'NR == FNR { truth[$1] = $2; clearance[$1] = $3; next }
($1 in truth) { $0 = $1 " " truth[$1] " " clearance[$1] " " $2 " " $3 " " $4 " " $5 " " $6 }

function band(c) {
    if (c <= -0.25) return "a: <= -0.25"
    if (c < -0.1) return "b: -0.25..-0.1"
    if (c < 0.1) return "c: -0.1..0.1"
    if (c < 0.25) return "d: 0.1..0.25"
    return "e: >= 0.25"
}
{
    # index truth clearance answer stage peels ms points
    b = band($3); n[b]++; cell[b, $2 $4]++
    stage[b, $5]++; stages[$5] = 1
    if ($2 != $4) wrong[b]++
    peels[$6]++; total++
    if ($5 == "full" || $5 == "full-cap") { full++; fullPeels += $6 }
    else cheap++
    ms[$5] += $7; cnt[$5]++; points[total] = $8
}
END {
    printf "%-15s %5s %5s %5s %5s %5s %6s\n", "band", "poses", "TT", "TF", "FT", "FF", "wrong%"
    m = split("a: <= -0.25,b: -0.25..-0.1,c: -0.1..0.1,d: 0.1..0.25,e: >= 0.25", order, ",")
    for (i = 1; i <= m; i++) {
        b = order[i]
        if (!n[b]) continue
        printf "%-15s %5d %5d %5d %5d %5d %6.1f\n", b, n[b], cell[b, "11"], cell[b, "10"],
               cell[b, "01"], cell[b, "00"], 100.0 * wrong[b] / n[b]
    }
    print "(TT: both collide, TF: reference collides and the GPU says no, FT: the reverse)"
    printf "\nstages by band:\n"
    for (b2 = 1; b2 <= m; b2++) {
        b = order[b2]; if (!n[b]) continue; line = sprintf("%-15s", b)
        for (s in stages) if (stage[b, s]) line = line sprintf(" %s=%d", s, stage[b, s])
        print line
    }
    printf "\ncheap stages decided %d of %d poses (%.1f%%)\n", cheap, total, 100.0 * cheap / total
    if (full) printf "full tests: %d, mean peels %.1f\n", full, fullPeels / full
    printf "peel counts:"
    for (p in peels) printf " %s:%d", p, peels[p]
    for (i = 2; i <= total; i++) {  # insertion sort: mawk has no asort
        v = points[i]; for (j = i - 1; j >= 1 && points[j] > v; j--) points[j + 1] = points[j]
        points[j + 1] = v
    }
    printf "\nhouse points per pass: median %d, p90 %d, max %d", points[int((total + 1) / 2)],
           points[int(0.9 * total + 0.5)], points[total]
    printf "\nmean ms per stage:"
    for (s in cnt) printf " %s=%.1f", s, ms[s] / cnt[s]
    printf "\n"
}' "$TRUTH" "$PROBE"
