#!/usr/bin/env bash
# Start-up time of the window, by hand (not part of the tests): from the exec of the program to
# its first paint, under Xvfb with openbox, beside a Qt hello-world window built the same way,
# in pairs run one after the other. Prints each pair and the medians; the target is the window
# within 15 ms of the hello world.
#
#   scripts/dev/startup-bench.sh [BUILD_DIR [STYLE [PAIRS]]]
#
# BUILD_DIR defaults to build/ (with the targets vorelin and vorelin_hello_window built), STYLE
# to 8Beat.T160.sty of the style collection, whose load shows no message (named on the command
# line, as a user opens a style from a file manager), PAIRS to 10.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
source "$repo/scripts/lib/x-session.sh"
build=${1:-build}
style=${2:-$styles_dir/8Beat.T160.sty}
pairs=${3:-10}
window="$build/vorelin"
hello="$build/bench/vorelin_hello_window"
for program in "$window" "$hello"; do
    if [[ ! -x "$program" ]]; then
        echo "startup-bench: $program is missing; build $build/ first" >&2
        exit 1
    fi
done
if [[ ! -f "$style" ]]; then
    echo "startup-bench: no style at $style" >&2
    exit 1
fi

trap x_session_stop EXIT
x_session_start

# first_paint_ms PROGRAM [ARGUMENT...]: milliseconds from the exec to the reported first paint.
# The shell notes the time and replaces itself with the program, so no fork lies in between.
first_paint_ms() {
    local output start painted
    output=$( (
        echo "start: ${EPOCHREALTIME/./}"
        VORELIN_FIRST_PAINT=1 exec "$@"
    ) 2>&1)
    start=$(sed -n 's/^start: //p' <<<"$output")
    painted=$(sed -n 's/^first paint: //p' <<<"$output")
    if [[ -z "$painted" ]]; then
        echo "startup-bench: $1 reported no first paint:" >&2
        echo "$output" >&2
        exit 1
    fi
    awk -v a="$start" -v b="$painted" 'BEGIN { printf "%.1f\n", (b - a) / 1000 }'
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# One run of each first, not counted: the libraries and fonts come into the file cache.
first_paint_ms "$hello" >/dev/null
first_paint_ms "$window" "$style" >/dev/null

hello_times=()
window_times=()
differences=()
printf '%-6s %12s %12s %12s\n' pair "hello (ms)" "vorelin (ms)" "difference"
for ((pair = 1; pair <= pairs; ++pair)); do
    h=$(first_paint_ms "$hello")
    w=$(first_paint_ms "$window" "$style")
    d=$(awk -v w="$w" -v h="$h" 'BEGIN { printf "%.1f\n", w - h }')
    hello_times+=("$h")
    window_times+=("$w")
    differences+=("$d")
    printf '%-6s %12s %12s %12s\n' "$pair" "$h" "$w" "$d"
done
printf '%-6s %12s %12s %12s\n' median "$(printf '%s\n' "${hello_times[@]}" | median)" \
    "$(printf '%s\n' "${window_times[@]}" | median)" "$(printf '%s\n' "${differences[@]}" | median)"
