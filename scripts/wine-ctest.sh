#!/usr/bin/env bash
# Runs ctest in a Windows build tree with one Wine server kept up for the
# whole run. Wine sets up its session (services, desktop) whenever its server
# starts; kept up, each test program starts in half a second instead of three.
# Needs a display.
#   scripts/wine-ctest.sh BUILD_DIR [ctest arguments...]
set -euo pipefail

build_dir=${1:?usage: $0 BUILD_DIR [ctest arguments...]}
shift
WINEPREFIX=$(sed -n 's/^STLVIEW_WINE_PREFIX:PATH=//p' "$build_dir/CMakeCache.txt")
export WINEPREFIX WINEDEBUG=-all

timeout 30 wineserver --persistent
trap 'timeout 30 wineserver --kill || true' EXIT
# The first program of a session starts the session's own processes, which
# inherit its output and keep it open while the server lives: that must not
# be a pipe that ctest waits on.
timeout 60 wine cmd.exe /c exit >/dev/null 2>&1
ctest --test-dir "$build_dir" "$@"
