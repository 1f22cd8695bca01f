#!/usr/bin/env bash
# Runs one Windows program under Wine in the given prefix, with a time bound:
# a hang, or a dialog nobody can answer, ends in failure (status 124 or 137)
# instead of blocking the run. The program's own exit status is passed on.
#   scripts/wine-run.sh PREFIX_DIR PROGRAM [ARGUMENTS...]
# STLVIEW_WINE_TIMEOUT sets the bound in seconds (default 300: the model
# tests' program takes about 90 s under Wine on 15 cores, where every
# thread the library starts costs Wine far more than Linux).
set -euo pipefail

WINEPREFIX=$(realpath -m "${1:?usage: $0 PREFIX_DIR PROGRAM [ARGUMENTS...]}")
export WINEPREFIX
shift
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="
exec timeout --kill-after=10 "${STLVIEW_WINE_TIMEOUT:-300}" wine "$@"
