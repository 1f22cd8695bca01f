#!/usr/bin/env bash
# The desktop entry, the MIME package and the icon, read by the tools a
# desktop reads them with: the entry validates without a remark, the MIME
# package compiles with the shared MIME database's own into a database
# without a remark, every MIME type the entry opens is known to that
# database, and the icon the entry names is the icon installed, a
# well-formed SVG.
#   check-desktop-integration.sh ENTRY.desktop MIME.xml ICON.svg
set -euo pipefail
entry=$1 mime_package=$2 icon=$3

fail() { echo "$*"; exit 1; }

remarks=$(desktop-file-validate "$entry" 2>&1) || fail "$remarks"
[ -z "$remarks" ] || fail "$remarks"

data_home=$(mktemp -d)
trap 'rm -rf "$data_home"' EXIT
mkdir -p "$data_home/mime/packages"
cp /usr/share/mime/packages/freedesktop.org.xml "$mime_package" "$data_home/mime/packages/"
remarks=$(XDG_DATA_HOME=$data_home XDG_DATA_DIRS=$data_home \
    update-mime-database "$data_home/mime" 2>&1) || fail "$remarks"
[ -z "$remarks" ] || fail "$mime_package: $remarks"
grep -qx '[0-9]*:model/stl:\*\.stl' "$data_home/mime/globs2" \
    || fail "*.stl is not model/stl"

known_types=$(cat "$data_home/mime/types"; cut -d' ' -f1 "$data_home/mime/aliases")
opened_types=$(sed -n 's/^MimeType=//p' "$entry" | tr ';' '\n' | sed '/^$/d')
for type in $opened_types; do
    grep -qxF "$type" <<<"$known_types" || fail "$entry opens $type, which no MIME package defines"
done

icon_name=$(sed -n 's/^Icon=//p' "$entry")
[ "$icon_name.svg" = "$(basename "$icon")" ] || fail "$entry names icon $icon_name, not $(basename "$icon")"
xmllint --noout "$icon"
