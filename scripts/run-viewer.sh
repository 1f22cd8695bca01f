#!/usr/bin/env bash
# Installs what is missing, builds, and starts the viewer on the default
# model (or on the STL file given), from the build directory, where the
# build puts debugger_50k.stl.
#   scripts/run-viewer.sh [FILE.stl]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

build_dir=build
scripts/install-deps.sh
cmake -S . -B "$build_dir"
cmake --build "$build_dir" -j "$jobs" --target stlview stlview_default_model

model=()
if [ $# -ge 1 ]; then model=("$(realpath "$1")"); fi
cd "$build_dir"
exec ./stlview "${model[@]}"
