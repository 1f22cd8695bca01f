#!/bin/sh
# The viewer's frame rate on each of its four paths against a bare
# glDrawElements loop of the same mesh, window and light (bare_frame_loop),
# under Xvfb (run it under xvfb-run). For each path the two run in turn,
# bare then viewer, PAIRS times (default 3), each counting its swaps for
# SECONDS (default 5) after a second of settling; prints each one's median
# swaps per second and the ratio of the medians.
#
#   bench/frame-rate-bench.sh BUILD_DIR MESH.stl [PAIRS] [SECONDS]
#
# BUILD_DIR is a build tree of this project (its stlview, its bare loop and
# its swap-rate preload).
set -eu
build=$1
mesh=$2
pairs=${3:-3}
export SWAP_RATE_SECONDS=${4:-5}
probe=$build/bench/libswap_rate_probe.so
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

swapRate() {  # KEYS PROGRAM ARGS...: swaps per second
    keys=$1
    shift
    SWAP_RATE_KEYS=$keys LD_PRELOAD=$probe "$@" 2>&1 >/dev/null |
        sed -n 's/^swaps per second: \([0-9.]*\) .*$/\1/p'
}

median() {
    sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'
}

# path name, the bare loop's arguments, the viewer's keys from its start
# (buffer objects, interleaved): Space leaves the buffers, I the interleaving.
while read -r name feed layout keys; do
    [ "$keys" != "-" ] || keys=""
    keys=$(printf '%s' "$keys" | tr '_' ' ')
    : >"$work/bare" && : >"$work/viewer"
    for pair in $(seq "$pairs"); do
        swapRate "" "$build/bench/bare_frame_loop" "$mesh" "$feed" "$layout" >>"$work/bare"
        swapRate "$keys" "$build/stlview" "$mesh" >>"$work/viewer"
    done
    bare=$(median <"$work/bare")
    viewer=$(median <"$work/viewer")
    echo "$name: bare loop $bare, viewer $viewer swaps/s, ratio" \
        "$(awk "BEGIN {printf \"%.3f\", $viewer / $bare}")"
done <<'PATHS'
vbo-interleaved vbo interleaved -
vbo-separate vbo separate i
client-interleaved client interleaved _
client-separate client separate _i
PATHS
