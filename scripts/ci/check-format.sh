#!/usr/bin/env bash
# Fails when a C++ source of the repository differs from what clang-format makes of it with the
# project's .clang-format, and names the files.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"

step "Checking the formatting of the sources"
mapfile -t sources < <(git ls-files -- '*.cpp' '*.h')
if ! report=$(clang-format --dry-run --Werror "${sources[@]}" 2>&1); then
    grep -E '^[^ ].*: (error|warning):' <<<"$report" | cut -d: -f1 | sort -u >&2
    echo "formatting: run clang-format -i on the files above" >&2
    exit 1
fi
echo "formatting: ${#sources[@]} files as clang-format makes them"
