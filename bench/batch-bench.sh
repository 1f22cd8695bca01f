#!/usr/bin/env bash
# Files per second of `info` over many files: stlmesh-batch on a local Dask
# cluster against stltool given every file in one process, xargs -P of
# single-file stltool runs, and a numpy-stl loop (load and measure each
# file). Two corpora: SMALL files of 2k-20k triangles and BIG files of 1M.
#   bench/batch-bench.sh BUILD_DIR WORK_DIR [RUNS] [SMALL] [BIG] [NUMPY_BIG]
# BUILD_DIR is a build tree (stltool, bench/write_torus, python/); WORK_DIR
# gets the corpora (BIG x 50 MB: 10 GB for 200). Each contender runs RUNS
# times (default 5), in turn with the others (A B C D A B C D ...), after one
# warm-up round that also fills the page cache; the median is printed. The
# numpy-stl loop reads only the first NUMPY_BIG big files (default 20): it
# takes seconds per file.
set -euo pipefail
build=$(realpath "$1")
work=$2
runs=${3:-5}
small=${4:-2000}
big=${5:-200}
numpy_big=${6:-20}
cores=$(nproc)
python=/usr/bin/python3
mkdir -p "$work"
work=$(realpath "$work")

make_corpus() {  # FOLDER COUNT: TRIANGLES for file i
    local folder=$1 count=$2 i
    mkdir -p "$folder"
    [ "$(find "$folder" -name '*.stl' | wc -l)" -eq "$count" ] && return
    for ((i = 0; i < count; i++)); do
        "$build/bench/write_torus" "$(triangles "$i")" "$folder/part$i.stl"
    done
}

triangles() { echo $((2000 + ($1 * 7919) % 18001)); }
make_corpus "$work/small" "$small"
triangles() { echo 1000000; }
make_corpus "$work/big" "$big"
mkdir -p "$work/numpy-big"
for ((i = 0; i < numpy_big && i < big; i++)); do
    ln -sf "$work/big/part$i.stl" "$work/numpy-big/part$i.stl"
done

numpy_loop='
import sys
from stl import mesh
for path in sys.argv[1:]:
    mesh.Mesh.from_file(path).get_mass_properties()
'

# Each contender as one shell command over FOLDER; output is thrown away.
contender() {
    local name=$1 folder=$2
    case $name in
        batch) echo "PYTHONPATH='$build/python' $python -m stlmesh.batch info '$folder' --out /dev/null" ;;
        stltool) echo "'$build/stltool' info --json '$folder'/*.stl" ;;
        xargs) echo "find '$folder' -name '*.stl' -print0 | xargs -0 -n1 -P$cores '$build/stltool' info --json" ;;
        numpy-stl) echo "$python -c '$numpy_loop' '$folder'/*.stl" ;;
    esac
}

seconds_of() {  # COMMAND: wall seconds of one run
    local start=$EPOCHREALTIME
    sh -c "$1" >/dev/null 2>&1 || true
    echo "$EPOCHREALTIME $start" | awk '{printf "%.3f\n", $1 - $2}'
}

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

bench_corpus() {  # LABEL FOLDER FILES NUMPY_FOLDER NUMPY_FILES
    local label=$1 folder=$2 files=$3 numpy_folder=$4 numpy_files=$5 name round
    local names=(batch stltool xargs numpy-stl)
    declare -A times
    for ((round = 0; round <= runs; round++)); do
        for name in "${names[@]}"; do
            local where=$folder
            [ "$name" = numpy-stl ] && where=$numpy_folder
            local took
            took=$(seconds_of "$(contender "$name" "$where")")
            [ "$round" -gt 0 ] && times[$name]+="$took "
        done
    done
    for name in "${names[@]}"; do
        local count=$files
        [ "$name" = numpy-stl ] && count=$numpy_files
        local wall
        wall=$(printf '%s\n' ${times[$name]} | median)
        printf '%s\t%s\t%d files\tmedian %.3f s\t%.1f files/s\n' "$label" "$name" "$count" "$wall" \
            "$(echo "$count $wall" | awk '{print $1 / $2}')"
    done
}

printf 'corpus\tcontender\tfiles\twall (median of %d)\tthroughput\n' "$runs"
bench_corpus small "$work/small" "$small" "$work/small" "$small"
bench_corpus big "$work/big" "$big" "$work/numpy-big" "$numpy_big"
