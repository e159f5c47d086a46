#!/usr/bin/env bash
# The window tests that need a real window system, under an Xvfb of their own with openbox as the
# window manager: a real drag and drop from a list onto the CKF grid, and the windows' outer sizes
# and places, which only a window manager's frame and caption put to the test. Then the README's
# screenshot of the window (scripts/dev/screenshot.sh). The other window tests run on the offscreen
# platform with the unit tests. Expects a built build folder: scripts/ci/test-gui-x.sh [BUILD_DIR],
# build/ by default.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
source "$repo/scripts/lib/x-session.sh"
build=${1:-build}
gui_tests="$build/tests/gui"

# Each test program with the test functions to run under the window manager.
x_tests=(
    "tst_RealDrag"
    "tst_MainWindow WindowCaptionSizeAndPlace PortsListedAfterTheFirstPaint"
    "tst_LogWindow PlacedAndSizedOnScreen"
    "tst_SettingsEditor PlacedAndSizedOnScreen"
)

step "Window tests under Xvfb with openbox ($build/)"
for test in "${x_tests[@]}"; do
    binary=${test%% *}
    if [[ ! -x "$gui_tests/$binary" ]]; then
        echo "test-gui-x: $gui_tests/$binary is missing; build $build/ first" >&2
        exit 1
    fi
done
# A build under the sanitizers: the X11 platform's own libraries keep memory to the end.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$repo/tests/gui/lsan-x11.supp}
log=$(mktemp)
no_plugins=$(mktemp -d)
window_pid=""
stop_window() {
    if [[ -n "$window_pid" ]]; then
        kill "$window_pid" 2>/dev/null || true
        wait "$window_pid" 2>/dev/null || true
        window_pid=""
    fi
}
# The window started below, the X server and the window manager end with the script, a failing
# test included.
stop_all() {
    stop_window
    x_session_stop
    rm -rf "$log" "$no_plugins"
}
trap stop_all EXIT
x_session_start
unset QT_QPA_PLATFORM
passed=0
failed=0
for test in "${x_tests[@]}"; do
    read -r binary functions <<<"$test"
    status=0
    # shellcheck disable=SC2086 # the function names are words of their own
    (cd "$gui_tests" && "./$binary" $functions) >"$log" 2>&1 || status=$?
    cat "$log"
    # Under a window system every test must run, none skip itself.
    if [[ $status -ne 0 ]] || grep -q '^SKIP' "$log"; then
        echo "test-gui-x: $binary failed or skipped under Xvfb" >&2
        failed=$((failed + 1))
    else
        passed=$((passed + 1))
    fi
done
# The window without its audio plugins still starts, and says in a box of its own (captioned as
# every message box is) which would not load.
VORELIN_PLUGIN_DIR=$no_plugins "$build/vorelin" >"$log" 2>&1 &
window_pid=$!
if timeout 20 xdotool search --sync --onlyvisible --limit 1 --name '^VORELIN$' >/dev/null 2>&1; then
    echo "test-gui-x: without its audio plugins the window starts and says which are missing"
    passed=$((passed + 1))
else
    cat "$log"
    echo "test-gui-x: without its audio plugins the window showed no message" >&2
    failed=$((failed + 1))
fi
stop_window
echo "test-gui-x: $passed passed, $failed failed"
if [[ $failed -ne 0 ]]; then
    exit 1
fi
x_session_stop

bash "$repo/scripts/dev/screenshot.sh" "$build"
