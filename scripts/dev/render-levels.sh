#!/usr/bin/env bash
# The render level, by hand (not part of the tests): renders each of the ten CKF sections of every
# real style at the synthesizer's set gain, one pass each, and prints the peak of the loudest and
# the quietest, the median, and how many clip (the target: the loudest between -3 and -0.5 dBFS,
# none at full scale).
#
#   scripts/dev/render-levels.sh [BUILD_DIR]
#
# BUILD_DIR defaults to build/ (with vorelin-cli and its synthesizer plugin built).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
build=${1:-build}
cli=$(realpath "$build/vorelin-cli")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sections=("Intro A" "Intro B" "Main A" "Main B" "Fill In AA" "Fill In AB" "Fill In BB" "Fill In BA"
    "Ending A" "Ending B")
for style in "$styles_dir"/*.sty; do
    for section in "${sections[@]}"; do
        printf '%s\t%s\n' "$style" "$section"
    done
done >"$work/renders.tsv"

# One line per render: its peak in dBFS (-inf for silence), the style and the section.
render_one() {
    local style=$1 section=$2 work=$3 cli=$4 wav line
    wav=$(mktemp -p "$work" --suffix .wav)
    if line=$("$cli" render "$style" --section "$section" --force -o "$wav" 2>/dev/null); then
        peak=$(sed -n 's/.*peak \([^ ]*\) dBFS.*/\1/p' <<<"$line")
        printf '%s\t%s\t%s\n' "${peak:--inf}" "$(basename "$style")" "$section"
    fi
    rm -f "$wav"
}
export -f render_one
tr '\n' '\0' <"$work/renders.tsv" |
    xargs -0 -P "$jobs" -I{} bash -c 'IFS=$'"'"'\t'"'"' read -r style section <<<"$1"; render_one "$style" "$section" "$2" "$3"' _ {} "$work" "$cli" \
        >"$work/peaks.tsv"

python3 - "$work/peaks.tsv" <<'EOF'
import math, statistics, sys
rows = []
for line in open(sys.argv[1], encoding="utf-8"):
    peak, style, section = line.rstrip("\n").split("\t")
    rows.append((float(peak), style, section))
sounding = sorted(r for r in rows if math.isfinite(r[0]))
if not sounding:
    sys.exit("render-levels: no render sounded")
loudest, quietest = sounding[-1], sounding[0]
clipped = sum(1 for r in sounding if r[0] >= 0.0)
print("render-levels: %d renders, %d silent" % (len(rows), len(rows) - len(sounding)))
print("  loudest  %.2f dBFS (%s, %s)" % loudest)
print("  quietest %.2f dBFS (%s, %s)" % quietest)
print("  median   %.2f dBFS" % statistics.median(r[0] for r in sounding))
print("  clipped  %d (at 0 dBFS or above)" % clipped)
EOF
