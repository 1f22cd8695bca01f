#!/usr/bin/env bash
# How many files of a corpus come out sound by `stltool check`: as they are,
# after `stltool repair`, and after admesh's repair, and whether a repair
# ever made a file's check worse (more boundary, non-manifold or
# inconsistent edges than before).
#   bench/repair-corpus.sh STLTOOL CORPUS_DIR [WORK_DIR]
# Prints one tab-separated line per file, then the totals.
set -euo pipefail
stltool=$(realpath "$1")
corpus=$2
work=${3:-$(mktemp -d)}
mkdir -p "$work"

admesh_repair=(admesh --exact --fill-holes --normal-directions --normal-values
    --remove-unconnected)

# "sound boundary non-manifold inconsistent" of a file, or "unreadable".
health() {
    { "$stltool" check --json "$1" 2>/dev/null || true; } |
        python3 -c 'import json,sys
r=json.loads(sys.stdin.readline())
print(int(r["sound"]), r["boundary_edges"], r["non_manifold_edges"], r["inconsistent_edges"])' ||
        echo unreadable
}

worse() {
    python3 -c 'import sys
b=sys.argv[1].split(); a=sys.argv[2].split()
print(int(len(b)==4 and (len(a)!=4 or any(int(x)>int(y) for x,y in zip(a[1:],b[1:])))))' "$1" "$2"
}

files=0 sound_before=0 sound_ours=0 sound_admesh=0 worse_ours=0 worse_admesh=0
printf 'file\tbefore\tours\tadmesh\n'
while IFS= read -r -d '' file; do
    files=$((files + 1))
    ours=$work/ours.stl admeshed=$work/admesh.stl
    rm -f "$ours" "$admeshed"
    before=$(health "$file")
    "$stltool" repair "$file" -o "$ours" >/dev/null 2>&1 || true
    timeout 300 "${admesh_repair[@]}" -b "$admeshed" "$file" >/dev/null 2>&1 || true
    after_ours=$( [ -f "$ours" ] && health "$ours" || echo unreadable)
    after_admesh=$( [ -f "$admeshed" ] && health "$admeshed" || echo unreadable)
    printf '%s\t%s\t%s\t%s\n' "$file" "$before" "$after_ours" "$after_admesh"
    [ "${before%% *}" = 1 ] && sound_before=$((sound_before + 1))
    [ "${after_ours%% *}" = 1 ] && sound_ours=$((sound_ours + 1))
    [ "${after_admesh%% *}" = 1 ] && sound_admesh=$((sound_admesh + 1))
    worse_ours=$((worse_ours + $(worse "$before" "$after_ours")))
    worse_admesh=$((worse_admesh + $(worse "$before" "$after_admesh")))
done < <(find "$corpus" -type f -iname '*.stl' -print0 | sort -z)
printf 'files %d; sound as they are %d, after stltool repair %d, after admesh %d\n' \
    "$files" "$sound_before" "$sound_ours" "$sound_admesh"
printf 'checks made worse: stltool repair %d, admesh %d\n' "$worse_ours" "$worse_admesh"
