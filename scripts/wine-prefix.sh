#!/usr/bin/env bash
# Creates the Wine prefix the Windows tests run in, without any dialog, and
# sets what unattended runs need:
# - X11 Driver/Managed = N: with no window manager on the virtual display,
#   Wine otherwise waits up to 2 s for every window it destroys.
# - WineDbg/ShowCrashDialog = 0: a crash prints its backtrace and ends the
#   program instead of opening a debugger dialog that waits for a click.
# A prefix made by the same Wine version and this script is kept.
#   scripts/wine-prefix.sh PREFIX_DIR
set -euo pipefail

prefix=$(realpath -m "${1:?usage: $0 PREFIX_DIR}")
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all
stamp="$(wine --version), script $(sha1sum <"$0" | cut -d' ' -f1)"
if [ "$(cat "$prefix/stlview-settings" 2>/dev/null)" = "$stamp" ]; then
    exit 0
fi

# Mono and Gecko would be offered for download in a dialog; nothing here
# needs .NET or the HTML engine.
export WINEDLLOVERRIDES="mscoree,mshtml="

rm -rf "$prefix"
mkdir -p "$prefix"
settings=$prefix/settings.reg
cat >"$settings" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000
REG

timeout --kill-after=10 180 wineboot --init
timeout --kill-after=10 60 wine regedit /S "$(winepath -w "$settings")"
timeout --kill-after=10 60 wineserver --wait
echo "$stamp" >"$prefix/stlview-settings"
