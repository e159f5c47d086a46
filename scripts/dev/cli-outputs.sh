#!/usr/bin/env bash
# Prints what vorelin-cli says of every real style, for comparing two builds byte for byte:
#   scripts/dev/cli-outputs.sh build/vorelin-cli OUT_DIR [STYLES_DIR [AC7_DIR]]
# OUT_DIR gets one file per style with the JSON of info (with the listing and the load log),
# convert, ckf-info and audition of every CKF section and part and of the channels of the first
# sections, and the CKF bytes in hex; then the same for its AC7 files of 12 and of 6 elements
# (convert --format ac7, ac7-info, audition of every element and part, the bytes), and one file
# per real AC7 file (ac7-info, audition of its elements). Compare two runs with diff -r.
set -uo pipefail
cli=$(realpath "$1")
out=$2
styles=${3:-$(dirname "${BASH_SOURCE[0]}")/../../../shared/styles}
mkdir -p "$out"
work=$(mktemp -d)
# ac7_outputs FILE ELEMENTS: ac7-info and audition of every element and its parts.
ac7_outputs() {
    local file=$1 elements=$2 e p
    "$cli" ac7-info --json -- "$file" | sed "s|$work/||g"; echo "exit $?"
    for e in $(seq 1 "$elements"); do
        "$cli" audition --json --element "$e" -- "$file" | sed "s|$work/||g"; echo "exit $?"
        for p in 0 1 2 3 4 5 6 7; do
            "$cli" audition --json --part "$e" "$p" -- "$file" | sed "s|$work/||g"; echo "exit $?"
        done
    done
}
trap 'rm -rf "$work"' EXIT
for style in "$styles"/*.sty; do
    name=$(basename "$style" .sty)
    report=$out/$name.txt
    ckf=$work/$name.ckf
    {
        "$cli" info --json --listing --log -- "$style"; echo "exit $?"
        "$cli" convert --json --force -o "$ckf" -- "$style" | sed "s|$work/||g"; echo "exit $?"
        if [[ -f $ckf ]]; then
            "$cli" ckf-info --json -- "$ckf" | sed "s|$work/||g"; echo "exit $?"
            od -An -tx1 -v "$ckf"
        fi
        for j in 0 1 2 3 4 5 6 7 8 9; do
            "$cli" audition --json --section "$j" -- "$style"; echo "exit $?"
            for p in 0 1 2 3 4; do
                "$cli" audition --json --part "$j" "$p" -- "$style"; echo "exit $?"
            done
            [[ -f $ckf ]] && { "$cli" audition --json --section "$j" -- "$ckf" | sed "s|$work/||g"; echo "exit $?"; }
        done
        for s in 1 2 3 4; do
            for c in $(seq 0 15); do
                "$cli" audition --json --channel "$s" "$c" -- "$style"; echo "exit $?"
            done
        done
        for generation in 12 6; do
            ac7=$work/$name.$generation.ac7
            "$cli" convert --json --force --format ac7 --generation "$generation" -o "$ac7" -- "$style" |
                sed "s|$work/||g"
            echo "exit $?"
            [[ -f $ac7 ]] || continue
            ac7_outputs "$ac7" "$generation"
            od -An -tx1 -v "$ac7"
        done
    } >"$report" 2>&1
done
ac7_dir=${4:-$styles/../ac7}
if [[ -d $ac7_dir ]]; then
    mkdir -p "$out/ac7"
    find "$ac7_dir" -iname '*.ac7' -print0 | sort -z | while IFS= read -r -d '' file; do
        name=$(basename "$(dirname "$file")")-$(basename "$file")
        ac7_outputs "$file" 12 2>&1 | sed "s|$ac7_dir/||g" >"$out/ac7/$name.txt"
    done
fi
