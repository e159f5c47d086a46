#!/usr/bin/env bash
# Builds VORELIN and runs it on the built-in demo style, from a fresh machine on.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"


step "Installing build dependencies"
bash scripts/install-deps.sh

step "Configuring build/"
configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo

step "Building vorelin-cli and make-demo-style"
cmake --build build -j "$jobs" --target vorelin-cli make-demo-style

step "Writing the demo style to build/demo/Demo.sty"
mkdir -p build/demo
build/make-demo-style build/demo/Demo.sty

step "vorelin-cli info build/demo/Demo.sty"
build/vorelin-cli info build/demo/Demo.sty

step "vorelin-cli convert build/demo/Demo.sty -o build/demo/Demo.ckf --force"
build/vorelin-cli convert build/demo/Demo.sty -o build/demo/Demo.ckf --force

step "vorelin-cli ckf-info build/demo/Demo.ckf"
build/vorelin-cli ckf-info build/demo/Demo.ckf
