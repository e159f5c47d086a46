#!/usr/bin/env bash
# Whole-process times of vorelin-cli, by hand (not part of the tests). With hyperfine: the start of
# a command that needs no audio library (--version: the target is a median of at most 4 ms) and a
# convert of the real styles on one thread. Then a batch of 44 copies of them on tmpfs, on one
# thread and on every core in turn (the targets: at least 25,000 styles a second, 11 times one
# thread). Prints hyperfine's summary and each median.
#
#   scripts/dev/speed-bench.sh [BUILD_DIR [RUNS]]
#
# BUILD_DIR defaults to build/ (with vorelin-cli built), RUNS to 200.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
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
echo "vorelin-cli --version: median $version ms (target <= $version_target_ms ms)"
echo "vorelin-cli convert -j 1 of $(ls "$work"/*.sty | wc -l) styles: median $convert ms"

# The batch on one thread and on every core, in pairs one after the other: the speed of one core of
# this machine changes from one minute to the next (by up to 1.7 times), so a ratio of two medians
# taken minutes apart says more of the machine than of the program.
python3 - "$cli" "$batch" "$cores" "$runs" <<'PY'
import glob, statistics, subprocess, sys, time
cli, batch, cores, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
inputs = sorted(glob.glob(batch + "/in/*.sty"))
def seconds(jobs):
    start = time.perf_counter()
    subprocess.run([cli, "convert", "-j", jobs, "--force", "-d", batch + "/out", "--"] + inputs,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start
for _ in range(3):
    seconds("1"), seconds(cores)
pairs = [(seconds("1"), seconds(cores)) for _ in range(max(10, runs // 4))]
one = statistics.median(p[0] for p in pairs)
every = statistics.median(p[1] for p in pairs)
ratios = sorted(p[0] / p[1] for p in pairs)
quartiles = statistics.quantiles(ratios, n=4)
print("vorelin-cli convert of %d styles, %d pairs: -j 1 median %.1f ms, %.0f styles/s; -j %s median %.1f ms, "
      "%.0f styles/s (target >= 25000); one thread / every core in each pair: median %.1f, quartiles %.1f-%.1f, "
      "range %.1f-%.1f (target >= 11)"
      % (len(inputs), len(pairs), one * 1000, len(inputs) / one, cores, every * 1000, len(inputs) / every,
         statistics.median(ratios), quartiles[0], quartiles[2], ratios[0], ratios[-1]))
PY
# What the machine itself allows: the conversion alone (no files, no process start) of the real
# styles, in one process, in as many processes at once as there are cores, and on that many
# threads of one process, in turn. Where the processes at once are as slow as the threads, the
# shortfall of the threads against one core is the machine's, not the program's.
bench=$(dirname "$cli")/bench/vorelin_bench
if [ -x "$bench" ]; then
    python3 - "$bench" "$cores" <<'PY'
import statistics, subprocess, sys
bench, cores = sys.argv[1], int(sys.argv[2])
def start(name):
    return subprocess.Popen([bench, "--benchmark_filter=" + name, "--benchmark_min_time=1",
                             "--benchmark_format=csv"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
def cpu_per_pass(process):
    lines = process.communicate()[0].strip().splitlines()
    header = [l for l in lines if l.startswith("name")][0].split(",")
    row = lines[-1].split(",")
    return float(row[header.index("cpu_time")]), float(row[header.index("items_per_second")])
alone, together, threaded = [], [], []
for _ in range(3):
    alone.append(cpu_per_pass(start("BM_BatchAll$"))[0])
    runs = [start("BM_BatchAll$") for _ in range(cores)]
    together.append(statistics.median(cpu_per_pass(r)[0] for r in runs))
    threaded.append(cpu_per_pass(start("BM_BatchAllThreads"))[0])
print("conversion alone, CPU per pass over the styles: one process %s ms; %d processes at once %s ms; "
      "%d threads %s ms" % (" / ".join("%.2f" % v for v in alone), cores,
                            " / ".join("%.2f" % v for v in together), cores,
                            " / ".join("%.2f" % v for v in threaded)))
PY
fi
if python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) <= $version_target_ms else 1)" "$version"; then
    echo "speed-bench: --version within its target"
else
    echo "speed-bench: --version over its target" >&2
    exit 1
fi
