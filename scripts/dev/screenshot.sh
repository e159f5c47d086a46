#!/usr/bin/env bash
# The README's picture of the window: vorelin on the built-in demo style, after "Convert now!",
# under Xvfb with openbox, written with its frame and caption to BUILD_DIR/screenshot/main-window.png.
# The test command runs it (scripts/ci/test-gui-x.sh), so it keeps working; docs/main-window.png is
# that file, copied by hand when the window changes.
#
#   scripts/dev/screenshot.sh [BUILD_DIR]
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
source "$repo/scripts/lib/x-session.sh"
build=${1:-build}
out="$build/screenshot"
for program in "$build/vorelin" "$build/make-demo-style"; do
    if [[ ! -x "$program" ]]; then
        echo "screenshot: $program is missing; build $build/ first" >&2
        exit 1
    fi
done

step "Screenshot of the window under Xvfb with openbox ($out/main-window.png)"
mkdir -p "$out"
"$build/make-demo-style" "$out/Demo.sty"
window_pid=""
stop_all() {
    if [[ -n "$window_pid" ]]; then
        kill "$window_pid" 2>/dev/null || true
        wait "$window_pid" 2>/dev/null || true
    fi
    x_session_stop
}
trap stop_all EXIT
x_session_start

vorelin=$(cd "$build" && pwd)/vorelin
(cd "$out" && exec env -u QT_QPA_PLATFORM "$vorelin" Demo.sty) >"$out/vorelin.log" 2>&1 &
window_pid=$!
if ! wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^VORELIN 1\.2$' | head -n 1); then
    echo "screenshot: the window did not show; its output:" >&2
    cat "$out/vorelin.log" >&2
    exit 1
fi
# The window is framed and its style loaded once the path field shows it; a moment is enough.
sleep 1
# "Convert now!" (Button6, 75 x 25 at 576, 208 of the client area).
xdotool mousemove --window "$wid" 613 220 click 1
sleep 1
# The frame openbox put around the window is its parent.
frame=$(xwininfo -tree -id "$wid" | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
xwd -silent -id "$frame" | xwdtopnm 2>/dev/null | pnmtopng >"$out/main-window.png"
echo "screenshot: $out/main-window.png"
