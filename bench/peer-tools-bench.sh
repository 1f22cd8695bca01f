#!/bin/sh
# Whole programs on the same files, as a user runs them: `stltool info` (the
# read) and `stltool check` against admesh's default run (it reads, joins the
# corners by position, checks and mends the mesh) and numpy-stl's
# Mesh.from_file in a fresh /usr/bin/python3 (no weld; the interpreter's
# start and numpy's import included). A round runs each contender once on
# the file, in turn, so drift of a shared machine touches every contender
# of a round alike. After RUNS rounds (default 5) prints, per contender, the
# medians of wall time, CPU time (user + system, all threads) and peak
# resident memory (GNU time's accounting of the finished process), and the
# medians of its ratios to `stltool info` and to admesh taken round by round.
#
#   bench/peer-tools-bench.sh BUILD_DIR [RUNS] FILE...
#
# CONTENDERS="info check admesh numpy-stl" (the default) names those to run;
# a peer that is not installed is left out with a line that says so.
set -eu
build=$1
shift
runs=5
case ${1:-} in [0-9]*) runs=$1 && shift ;; esac
contenders=${CONTENDERS:-info check admesh numpy-stl}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

installed() {  # CONTENDER
    case $1 in
    admesh) command -v admesh >/dev/null ;;
    numpy-stl) /usr/bin/python3 -c 'import stl.mesh' 2>/dev/null ;;
    info | check) [ -x "$build/stltool" ] ;;
    *) echo "unknown contender: $1 (info, check, admesh, numpy-stl)" >&2 && exit 2 ;;
    esac
}

timeOnce() {  # CONTENDER FILE: prints "wall user system peak_kB"
    case $1 in
    info | check) set -- "$build/stltool" "$1" "$2" ;;
    admesh) set -- admesh "$2" ;;
    numpy-stl) set -- /usr/bin/python3 -c \
        'import sys; from stl import mesh; mesh.Mesh.from_file(sys.argv[1])' "$2" ;;
    esac
    # A check's verdict on an unsound mesh is an exit status too; time's own
    # note of it comes before the figures.
    /usr/bin/time -f '%e %U %S %M' -o "$work/one" "$@" >/dev/null 2>&1 || true
    tail -n 1 "$work/one"
}

median() {
    sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'
}

present=""
for contender in $contenders; do
    if installed "$contender"; then
        present="$present $contender"
    else
        echo "$contender: not installed, left out"
    fi
done

for file in "$@"; do
    for contender in $present; do : >"$work/$contender"; done
    for round in $(seq "$runs"); do
        for contender in $present; do
            timeOnce "$contender" "$file" | awk '{printf "%s %.3f %.1f\n", $1, $2 + $3, $4 / 1024}' \
                >>"$work/$contender"
        done
    done
    echo "$(basename "$file") ($(wc -c <"$file") bytes), medians of $runs rounds:"
    printf '%-10s %8s %8s %9s %9s %9s %9s %10s %10s\n' contender "wall s" "cpu s" "peak MiB" \
        "wall/info" "cpu/info" "peak/info" "cpu/admesh" "peak/admesh"
    for contender in $present; do
        column() { awk -v c="$1" '{print $c}' "$work/$contender" | median; }
        ratio() {  # COLUMN BASE: median of the round-by-round ratios, or "-"
            [ -s "$work/$2" ] || { echo -; return; }
            paste -d ' ' "$work/$contender" "$work/$2" |
                awk -v c="$1" '$(c + 3) > 0 {printf "%.3f\n", $c / $(c + 3)}' | median
        }
        printf '%-10s %8s %8s %9s %9s %9s %9s %10s %10s\n' "$contender" "$(column 1)" \
            "$(column 2)" "$(column 3)" "$(ratio 1 info)" "$(ratio 2 info)" "$(ratio 3 info)" \
            "$(ratio 2 admesh)" "$(ratio 3 admesh)"
    done
done
