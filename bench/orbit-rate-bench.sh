#!/bin/sh
# The viewer's frame rate while the mouse orbits a model, with its simplified
# level and with --full-detail, under Xvfb (run it under xvfb-run). The two
# run in turn PAIRS times (default 3); in each run a preload
# (libswap_rate_probe.so) holds the left button down from the first model
# frame and moves the pointer one pixel before every swap, waits SETTLE
# seconds (default 15: the preview, the whole read and the level's build of
# a large model come first) and counts swaps for SECONDS (default 5). Prints
# each one's median swaps per second and the ratio of the medians.
#
#   bench/orbit-rate-bench.sh BUILD_DIR MESH.stl [PAIRS] [SETTLE] [SECONDS]
#
# BUILD_DIR is a build tree of this project (its stlview and its preload);
# bench/write_torus makes a model (write_torus 20000000 torus.stl).
set -eu
build=$1
mesh=$2
pairs=${3:-3}
export SWAP_RATE_SETTLE=${4:-15}
export SWAP_RATE_SECONDS=${5:-5}
export SWAP_RATE_DRAG=1
probe=$build/bench/libswap_rate_probe.so
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

orbitRate() {  # VIEWER ARGS...: swaps per second while orbiting
    LD_PRELOAD=$probe "$@" 2>&1 >/dev/null | sed -n 's/^swaps per second: \([0-9.]*\) .*$/\1/p'
}

median() {
    sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'
}

: >"$work/simplified" && : >"$work/full"
for pair in $(seq "$pairs"); do
    orbitRate "$build/stlview" "$mesh" >>"$work/simplified"
    orbitRate "$build/stlview" --full-detail "$mesh" >>"$work/full"
done
simplified=$(median <"$work/simplified")
full=$(median <"$work/full")
echo "$(basename "$mesh") orbiting: simplified level $simplified, full detail $full swaps/s," \
    "ratio $(awk "BEGIN {printf \"%.1f\", $simplified / $full}")"
