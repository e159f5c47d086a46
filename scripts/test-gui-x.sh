#!/usr/bin/env bash
# Runs the window test that needs an X server, a real drag and drop from a list onto the CKF grid,
# under an Xvfb of its own (xvfb-run picks a free display and stops the server afterwards). The
# other window tests run on the offscreen platform with the unit tests. Expects a built build
# folder: scripts/test-gui-x.sh [BUILD_DIR], build/ by default.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
build=${1:-build}
test_binary="$build/tests/gui/tst_RealDrag"

step "Real drag and drop under Xvfb ($build/)"
if [[ ! -x "$test_binary" ]]; then
    echo "test-gui-x: $test_binary is missing; build $build/ first" >&2
    exit 1
fi
# A build under the sanitizers: the X11 platform's own libraries keep memory to the end.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$repo/tests/gui/lsan-x11.supp}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1280x1024x24" "$test_binary" >"$log" 2>&1 || status=$?
cat "$log"
if [[ $status -ne 0 ]]; then
    exit "$status"
fi
# Under Xvfb the test must run, not skip itself.
if grep -q '^SKIP' "$log"; then
    echo "test-gui-x: the drag test skipped itself under Xvfb" >&2
    exit 1
fi
