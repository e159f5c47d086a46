#!/usr/bin/env bash
# Whole-process times of vorelin-cli, by hand (not part of the tests), with hyperfine: the start of
# a command that needs no audio library (--version: the target is a median of at most 4 ms), a
# convert of the real styles on one thread, and a batch of 44 copies of them on tmpfs on one
# thread and on every core (the target: at least 25,000 styles a second, 11 times one thread).
# Prints hyperfine's summary and each median.
#
#   scripts/speed-bench.sh [BUILD_DIR [RUNS]]
#
# BUILD_DIR defaults to build/ (with vorelin-cli built), RUNS to 200.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
build=${1:-build}
runs=${2:-200}
cli=$(realpath "$build/vorelin-cli")
version_target_ms=4
if ! command -v hyperfine >/dev/null; then
    echo "speed-bench: hyperfine is missing (scripts/install-deps.sh installs it)" >&2
    exit 1
fi
work=$(mktemp -d)
batch=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$work" "$batch"' EXIT
cp "$styles_dir"/*.sty "$work/"
mkdir "$work/out" "$batch/in" "$batch/out"
for copy in $(seq 44); do
    for style in "$styles_dir"/*.sty; do
        cp "$style" "$batch/in/$copy-$(basename "$style")"
    done
done
batch_styles=$(ls "$batch/in" | wc -l)
cores=$(nproc)

# median_ms NAME COMMAND: hyperfine's summary, then the median in milliseconds.
median_ms() {
    local name=$1
    shift
    # A style that does not convert makes the exit status 1, as it should: not a failed run here.
    hyperfine -N -i --warmup 10 --runs "$runs" --export-json "$work/$name.json" "$@" >&2
    python3 -c 'import json,sys; print("%.2f" % (json.load(open(sys.argv[1]))["results"][0]["median"] * 1000))' \
        "$work/$name.json"
}

version=$(median_ms version "$cli --version")
convert=$(median_ms convert "$cli convert -j 1 --force -d $work/out -- $(echo "$work"/*.sty)")
batch_one=$(median_ms batch-one "$cli convert -j 1 --force -d $batch/out -- $(echo "$batch"/in/*.sty)")
batch_all=$(median_ms batch-all "$cli convert -j $cores --force -d $batch/out -- $(echo "$batch"/in/*.sty)")
echo "vorelin-cli --version: median $version ms (target <= $version_target_ms ms)"
echo "vorelin-cli convert -j 1 of $(ls "$work"/*.sty | wc -l) styles: median $convert ms"
python3 -c 'import sys
styles, one, every, cores = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3]), sys.argv[4]
print("vorelin-cli convert of %d styles: -j 1 median %.1f ms, %.0f styles/s; -j %s median %.1f ms, %.0f styles/s, %.1f times one thread"
      % (styles, one, styles / one * 1000, cores, every, styles / every * 1000, one / every))' \
    "$batch_styles" "$batch_one" "$batch_all" "$cores"
if python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) <= $version_target_ms else 1)" "$version"; then
    echo "speed-bench: --version within its target"
else
    echo "speed-bench: --version over its target" >&2
    exit 1
fi
