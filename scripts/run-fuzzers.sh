#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each for a bounded time from the
# seed corpus. Any crash, sanitizer report, leak, timeout, memory blow-up or
# difference from the reference reader fails the run. The STL targets run
# SECONDS each; the OBJ, PLY and OFF readers, smaller and fuzzed from seeds
# of their own, half that each.
#   scripts/run-fuzzers.sh [SECONDS_PER_TARGET] [BUILD_DIR] [extra libFuzzer flags...]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

seconds=${1:-60}
build_dir=${2:-build-fuzz}
shift 2 || shift $# || true
# Each target with its seed folder (under the build's fuzz-seeds), its
# dictionary and its share of SECONDS (in halves).
targets=(stlview_read_fuzzer stlview_round_trip_fuzzer stlview_obj_read_fuzzer stlview_ply_read_fuzzer
    stlview_off_read_fuzzer stlview_3mf_read_fuzzer)
declare -A seed_folder=([stlview_read_fuzzer]=stl [stlview_round_trip_fuzzer]=stl
    [stlview_obj_read_fuzzer]=obj [stlview_ply_read_fuzzer]=ply
    [stlview_off_read_fuzzer]=off [stlview_3mf_read_fuzzer]=3mf)
declare -A halves=([stlview_read_fuzzer]=2 [stlview_round_trip_fuzzer]=2
    [stlview_obj_read_fuzzer]=1 [stlview_ply_read_fuzzer]=1 [stlview_off_read_fuzzer]=1
    [stlview_3mf_read_fuzzer]=1)
# Leaks inside a library a target calls, which it cannot mend.
declare -A leak_suppressions=([stlview_3mf_read_fuzzer]=fuzz/lib3mf-leaks.supp)

scripts/install-deps.sh fuzz
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B "$build_dir" -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSTLVIEW_BUILD_TESTS=OFF -DSTLVIEW_BUILD_BENCH=OFF -DSTLVIEW_BUILD_FUZZERS=ON \
    "-DCMAKE_CXX_FLAGS=$flags"
cmake --build "$build_dir" -j "$jobs" --target "${targets[@]}" stlview_fuzz_seeds \
    stlview_format_fuzz_seeds

seeds="$build_dir/fuzz-seeds"
rm -rf "$seeds" && mkdir -p "$seeds/stl"
"$build_dir/fuzz/stlview_fuzz_seeds" "$seeds/stl"
"$build_dir/fuzz/stlview_format_fuzz_seeds" "$seeds"

# Each target's log goes to a file; the run prints its final figures, and
# the end of the log when the target found something.
for target in "${targets[@]}"; do
    corpus=$(mktemp -d)
    log="$build_dir/$target.log"
    folder=${seed_folder[$target]}
    target_seconds=$(( (seconds * ${halves[$target]} + 1) / 2 ))
    echo "== $target for ${target_seconds}s"
    suppressions=${leak_suppressions[$target]:-}
    if ! LSAN_OPTIONS=${suppressions:+suppressions=$PWD/$suppressions} \
        "$build_dir/fuzz/$target" -max_total_time="$target_seconds" -rss_limit_mb=2048 \
        -timeout=10 -max_len=65536 -dict="fuzz/$folder.dict" -print_final_stats=1 \
        -artifact_prefix="$build_dir/$target-" "$@" "$corpus" "$seeds/$folder" 2> "$log"; then
        tail -n 60 "$log"
        echo "$target: finding, see $log and $build_dir/$target-*"
        exit 1
    fi
    grep -E "^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)" "$log"
    rm -rf "$corpus"
done
