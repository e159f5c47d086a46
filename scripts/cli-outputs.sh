#!/usr/bin/env bash
# Prints what vorelin-cli says of every real style, for comparing two builds byte for byte:
#   scripts/cli-outputs.sh build/vorelin-cli OUT_DIR [STYLES_DIR]
# OUT_DIR gets one file per style with the JSON of info (with the listing and the load log),
# convert, ckf-info and audition of every CKF section and part and of the channels of the first
# sections, and the CKF bytes in hex. Compare two runs with diff -r.
set -uo pipefail
cli=$(realpath "$1")
out=$2
styles=${3:-$(dirname "${BASH_SOURCE[0]}")/../../shared/styles}
mkdir -p "$out"
work=$(mktemp -d)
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
    } >"$report" 2>&1
done
