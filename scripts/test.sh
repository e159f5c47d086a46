#!/usr/bin/env bash
# Builds VORELIN three ways and tests each: warnings as errors with the unit tests, the unit
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer, and a bounded libFuzzer
# run on the style loader. Stops at the first failure.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
fuzz_seconds=${VORELIN_FUZZ_SECONDS:-120}
styles_dir="$repo/../shared/styles"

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

step "Building build-asan/ (AddressSanitizer + UndefinedBehaviorSanitizer)"
configure build-asan -DCMAKE_BUILD_TYPE=Debug -DVORELIN_SANITIZE=ON -DVORELIN_BUILD_BENCH=OFF
cmake --build build-asan -j "$jobs"

step "Unit tests under the sanitizers (build-asan/)"
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:check_initialization_order=1:strict_init_order=1} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    run_ctest build-asan

step "Building build-fuzz/ (clang, libFuzzer)"
CC=clang CXX=clang++ configure build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVORELIN_BUILD_FUZZ=ON -DVORELIN_BUILD_TESTS=OFF -DVORELIN_BUILD_BENCH=OFF
cmake --build build-fuzz -j "$jobs" --target fuzz_load_style fuzz_seeds

step "Fuzzing the style loader for ${fuzz_seconds} s"
# The corpus is made anew each run from generated fixtures and the real styles, read in place.
corpus=build-fuzz/corpus
artifacts=build-fuzz/artifacts
rm -rf "$corpus" "$artifacts"
mkdir -p "$corpus" "$artifacts"
build-fuzz/fuzz/fuzz_seeds "$corpus"
if [[ -d "$styles_dir" ]]; then
    shopt -s nullglob
    real_styles=("$styles_dir"/*.sty)
    shopt -u nullglob
    if [[ ${#real_styles[@]} -gt 0 ]]; then
        cp -- "${real_styles[@]}" "$corpus/"
    fi
    echo "seeded with ${#real_styles[@]} styles from $styles_dir"
else
    echo "no styles folder at $styles_dir; seeding with generated fixtures only"
fi
echo "corpus: $(find "$corpus" -type f | wc -l) files"

log=build-fuzz/fuzz.log
status=0
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    build-fuzz/fuzz/fuzz_load_style -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" >"$log" 2>&1 || status=$?
if [[ $status -ne 0 ]]; then
    # The report of a crash, leak or timeout is at the end, with the input saved under artifacts.
    tail -n 200 "$log"
    echo "fuzzing failed (exit $status); inputs that failed: $(ls "$artifacts")" >&2
    exit "$status"
fi
grep -E 'files found|INITED|^Done |^stat::' "$log" || true

step "All tests passed"
