#!/bin/sh
# Start to first model frame of the viewer under Xvfb, on generated binary
# tori of 50k, 1M, 5M and 20M triangles (SIZES="..." to choose others); with
# two viewers, old and new run in turn (A B A B ...) so drift of a shared
# machine touches both alike. Prints each viewer's median of RUNS runs per
# size and the ratio of the medians. A file of more than 250,000 triangles
# shows a preview first: its first model frame is the preview's, and the
# start to the first frame of the whole mesh is timed too (the first draw of
# all its elements: MODEL_DRAW_ELEMENTS for the preload). The files go to
# TMPDIR (about 1 GB at 20M).
#
#   bench/first-frame-bench.sh BUILD_DIR [OTHER_VIEWER] [RUNS]
#
# BUILD_DIR is a build tree of this project (its stlview, its preload and its
# torus writer); OTHER_VIEWER an stlview of another build to compare with.
set -eu
build=$1
other=${2:-}
runs=${3:-5}
stamp=$build/bench/libfirst_frame_stamp.so
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

firstFrame() {  # VIEWER FILE [ELEMENTS]: seconds to the first model frame
    MODEL_DRAW_ELEMENTS=${3:-1} LD_PRELOAD=$stamp "$1" "$2" 2>&1 >/dev/null |
        sed -n 's/^first model frame: \([0-9.]*\) s$/\1/p'
}

median() {
    sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'
}

for size in ${SIZES:-50000 1000000 5000000 20000000}; do
    file=$work/torus_$size.stl
    "$build/bench/write_torus" $size "$file"
    : >"$work/a" && : >"$work/b" && : >"$work/wa" && : >"$work/wb"
    triangles=$(( ($(wc -c <"$file") - 84) / 50 ))
    for run in $(seq "$runs"); do
        firstFrame "$build/stlview" "$file" >>"$work/a"
        [ -z "$other" ] || firstFrame "$other" "$file" >>"$work/b"
        if [ "$triangles" -gt 250000 ]; then
            firstFrame "$build/stlview" "$file" $((3 * triangles)) >>"$work/wa"
            [ -z "$other" ] || firstFrame "$other" "$file" $((3 * triangles)) >>"$work/wb"
        fi
    done
    a=$(median <"$work/a")
    line="$size triangles ($(wc -c <"$file") bytes): first model frame ${a} s"
    if [ -n "$other" ]; then
        b=$(median <"$work/b")
        line="$line, other ${b} s, ratio $(awk "BEGIN {printf \"%.2f\", $a / $b}")"
    fi
    if [ "$triangles" -gt 250000 ]; then
        wa=$(median <"$work/wa")
        line="$line; whole mesh ${wa} s"
        [ -z "$other" ] || line="$line, other $(median <"$work/wb") s"
    fi
    echo "$line"
    rm -f "$file"
done
