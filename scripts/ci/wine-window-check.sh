#!/usr/bin/env bash
# Starts a window program of the Windows build under Wine on an X server of its own (Xvfb), waits
# for its window, and reads the window as a person would: a screenshot, read by OCR (tesseract),
# taken again each second until every line of EXPECTED shows, or a minute has passed. Keeps the
# last screenshot as SHOT (a PNG) and what was read of it beside it (SHOT with .txt). Fails when
# the window does not appear or a line never shows.
#   scripts/ci/wine-window-check.sh SHOT EXPECTED TITLE PROGRAM.exe [ARGUMENT...]
# VORELIN_WINDOW_CHECK_SECONDS changes the minute.
set -euo pipefail

shot=$1 expected=$2 title=$3
shift 3
scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
wine_run=$scripts/lib/wine-run.sh
# shellcheck source=x-session.sh
source "$scripts/lib/x-session.sh"
seconds=${VORELIN_WINDOW_CHECK_SECONDS:-60}
text=${shot%.png}.txt
log=${shot%.png}.log

# The prefix wine-run.sh runs in. A Wine session started before, without an X server, would
# keep its desktop without one, where no window can be made: it ends first, and the program and
# Wine's server end with the check.
export WINEPREFIX="${VORELIN_WINEPREFIX:-${WINEPREFIX:-${TMPDIR:-/tmp}/vorelin-wine-$(id -u)}}"
program=""
trap '[[ -z $program ]] || kill "$program" 2>/dev/null || true; wineserver -k 2>/dev/null || true; x_session_stop' EXIT
# An X server of the check's own, on a display no one else has, without a window manager.
x_session_start --no-window-manager
wineserver -k 2>/dev/null || true
wineserver -w
"$wine_run" "$@" >"$log" 2>&1 &
program=$!

window=""
for ((waited = 0; waited < seconds; ++waited)); do
    window=$(xwininfo -root -tree | grep -F -- "\"$title\": (" | awk '{ print $1; exit }' || true)
    [[ -n $window ]] && break
    if ! kill -0 "$program" 2>/dev/null; then
        cat "$log"
        echo "wine-window-check: $1 ended before its window appeared" >&2
        exit 1
    fi
    sleep 1
done
if [[ -z $window ]]; then
    cat "$log"
    echo "wine-window-check: no window \"$title\" after $seconds s" >&2
    exit 1
fi
echo "window \"$title\" ($window) after $waited s"

missing=()
for ((tries = 0; tries < seconds; ++tries)); do
    import -window "$window" "$shot"
    # Four times the size in grey reads best: the lists draw their lines as small as fits them.
    # Read twice, as a page of blocks and as one column of lines: the lists and the buttons beside
    # them cut the page into blocks differently as the window changes, and each reading misses
    # lines that the other one finds.
    convert "$shot" -resize 400% -colorspace Gray "$shot.large.png"
    { tesseract "$shot.large.png" - 2>/dev/null; tesseract "$shot.large.png" - --psm 4 2>/dev/null; } >"$text"
    rm -f "$shot.large.png"
    # OCR drops or adds blanks and reads l for I: compared without blanks, in any case.
    read_text=$(tr -d ' ' <"$text")
    missing=()
    while IFS= read -r line; do
        [[ -z $line ]] && continue
        grep -qiF -- "${line// /}" <<<"$read_text" || missing+=("$line")
    done <"$expected"
    [[ ${#missing[@]} -eq 0 ]] && break
    sleep 1
done
if [[ ${#missing[@]} -gt 0 ]]; then
    echo "wine-window-check: the window never showed: ${missing[*]} (read: $text, shot: $shot)" >&2
    exit 1
fi
echo "the window shows all $(grep -c . "$expected") expected lines: $shot"
