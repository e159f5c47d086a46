#!/usr/bin/env bash
# Builds VORELIN five ways and tests each: warnings as errors with the unit tests, the page as
# WebAssembly with its browser tests, the same for Windows run under Wine, the unit tests again
# under AddressSanitizer and UndefinedBehaviorSanitizer, and a bounded libFuzzer run on the style
# loader. Stops at the first failure.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
fuzz_seconds=${VORELIN_FUZZ_SECONDS:-120}

# A hung test fails on its own instead of eating the whole CI budget.
run_ctest() {
    ctest --test-dir "$1" --output-on-failure --no-tests=error --timeout 600 -j "$jobs"
}

step "Installing build dependencies"
bash scripts/install-deps.sh

step "Building build/ (warnings are errors)"
configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORELIN_WERROR=ON
cmake --build build -j "$jobs"

step "Unit tests (build/)"
run_ctest build
bash scripts/ci/test-gui-x.sh build
bash scripts/ci/test-package.sh build

step "The page: the core as WebAssembly (warnings are errors) and the browser tests"
bash scripts/web.sh test

# The Windows build under Wine, compared with this one.
bash scripts/ci/test-windows.sh

step "Building build-asan/ (AddressSanitizer + UndefinedBehaviorSanitizer)"
configure build-asan -DCMAKE_BUILD_TYPE=Debug -DVORELIN_SANITIZE=ON -DVORELIN_BUILD_BENCH=OFF
cmake --build build-asan -j "$jobs"

step "Unit tests under the sanitizers (build-asan/)"
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:check_initialization_order=1:strict_init_order=1} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    run_ctest build-asan

step "Building build-fuzz/ (clang, libFuzzer)"
CC=clang CXX=clang++ configure build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVORELIN_BUILD_FUZZ=ON -DVORELIN_BUILD_TESTS=OFF -DVORELIN_BUILD_BENCH=OFF -DVORELIN_BUILD_GUI=OFF
cmake --build build-fuzz -j "$jobs" --target fuzz_load_style fuzz_read_ckf fuzz_read_ac7 fuzz_seeds

# run_fuzzer TARGET SECONDS CORPUS [OPTION...]: fails on any crash, leak, timeout or sanitizer
# report.
run_fuzzer() {
    local target=$1 seconds=$2 corpus=$3
    shift 3
    local log=build-fuzz/$target.log artifacts=build-fuzz/artifacts-$target status=0
    rm -rf "$artifacts"
    mkdir -p "$artifacts"
    echo "corpus: $(find "$corpus" -type f | wc -l) files"
    UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
        "build-fuzz/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$artifacts/" "$@" "$corpus" >"$log" 2>&1 || status=$?
    if [[ $status -ne 0 ]]; then
        # The report is at the end of the log, with the input that caused it saved under artifacts.
        tail -n 200 "$log"
        echo "fuzzing $target failed (exit $status); inputs that failed: $(ls "$artifacts")" >&2
        exit "$status"
    fi
    grep -E 'files found|INITED|^Done |^stat::' "$log" || true
}

# The style fuzzer reads at most this much of an input: enough for the shortened real styles
# and their part tables, small enough for a thousand inputs a second under the sanitizers.
style_max_len=4096

# The corpora are made anew each run from generated fixtures and the real styles, read in place,
# and from the CKF files the regular build converts them to.
style_corpus=build-fuzz/corpus
ckf_corpus=build-fuzz/ckf-corpus
rm -rf "$style_corpus" "$ckf_corpus"
mkdir -p "$style_corpus" "$ckf_corpus"
real_styles=()
if [[ -d "$styles_dir" ]]; then
    shopt -s nullglob
    real_styles=("$styles_dir"/*.sty)
    shopt -u nullglob
fi
# The generated fixtures and a shortened copy of each real style, which fit in the length cap,
# and the real styles themselves, of which the fuzzer reads the first bytes.
build-fuzz/fuzz/fuzz_seeds "$style_corpus" "${real_styles[@]}"
if [[ ${#real_styles[@]} -gt 0 ]]; then
    cp -- "${real_styles[@]}" "$style_corpus/"
    echo "seeded with ${#real_styles[@]} styles from $styles_dir"
else
    echo "no styles in $styles_dir; seeding with generated fixtures only"
fi
# Damaged seeds fail to convert; those that convert are enough.
build/vorelin-cli convert -d "$ckf_corpus" --force "$style_corpus"/*.sty >/dev/null 2>&1 || true

step "Fuzzing the style loader for ${fuzz_seconds} s"
run_fuzzer fuzz_load_style "$fuzz_seconds" "$style_corpus" -max_len="$style_max_len"

step "Fuzzing the CKF checker for $((fuzz_seconds / 2)) s"
run_fuzzer fuzz_read_ckf "$((fuzz_seconds / 2))" "$ckf_corpus"

step "Fuzzing the AC7 checker for $((fuzz_seconds / 2)) s, seeded with the real AC7 files"
ac7_corpus=build-fuzz/ac7-corpus
rm -rf "$ac7_corpus" && mkdir -p "$ac7_corpus"
find "$styles_dir/../ac7" -iname '*.ac7' -exec cp -t "$ac7_corpus" {} + 2>/dev/null || true
run_fuzzer fuzz_read_ac7 "$((fuzz_seconds / 2))" "$ac7_corpus"

step "All tests passed"
