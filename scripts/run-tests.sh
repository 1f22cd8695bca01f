#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. GL tests need a
# display: without one they run under a virtual X server.
#   scripts/run-tests.sh [BUILD_DIR] [extra cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

build_dir=${1:-build}
shift || true

scripts/install-deps.sh
cmake -S . -B "$build_dir" "$@"
cmake --build "$build_dir" -j "$jobs"

run_ctest=(ctest --test-dir "$build_dir" --output-on-failure -j "$jobs")
if [ -n "${DISPLAY:-}" ] && [ -z "${CI:-}" ]; then
    "${run_ctest[@]}"
else
    xvfb-run -a -s "-screen 0 1280x1024x24" "${run_ctest[@]}"
fi
