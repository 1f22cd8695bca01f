#!/usr/bin/env bash
# The Windows build, run for real: cross-compiles the viewer, its libraries
# and their tests for 64-bit Windows with mingw-w64, and runs the tests under
# Wine on a virtual X display, where Wine's opengl32 hands WGL to Mesa.
# Every Wine step is time-bounded, so a crash or a dialog fails the run
# instead of hanging it.
#   scripts/windows-ci.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

build_dir=$(realpath -m "${1:-build-windows}")
wine_prefix=$build_dir/wineprefix

scripts/install-deps.sh windows
scripts/build-windows-deps.sh "$build_dir/deps"

# Making a prefix takes Wine half a minute; it runs beside the build.
mkdir -p "$build_dir"
scripts/wine-prefix.sh "$wine_prefix" >"$build_dir/wine-prefix.log" 2>&1 &
prefix_job=$!
stop_prefix_job() {
    kill "$prefix_job" 2>/dev/null || true
    WINEPREFIX=$wine_prefix timeout 30 wineserver --kill 2>/dev/null || true
}
trap stop_prefix_job EXIT

# The reading benchmark is a POSIX program (it forks and reads /proc) and
# measures the Linux build.
cmake -S . -B "$build_dir" \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_FIND_ROOT_PATH="$build_dir/deps/prefix" \
    -DSTLVIEW_WINE_PREFIX="$wine_prefix" -DSTLVIEW_BUILD_BENCH=OFF
cmake --build "$build_dir" -j "$jobs"

if ! wait "$prefix_job"; then
    cat "$build_dir/wine-prefix.log"
    exit 1
fi
trap - EXIT

# One test at a time: most of them must run alone (a window each), and ctest
# starts those far later when it also schedules tests in parallel.
xvfb-run -a -s "-screen 0 1280x1024x24" \
    scripts/wine-ctest.sh "$build_dir" --output-on-failure --timeout 360
