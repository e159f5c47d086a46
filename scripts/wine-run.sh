#!/bin/sh
# Runs a program of the Windows build under Wine, quietly, in the Wine prefix the test script
# prepared (VORELIN_WINEPREFIX) or one of this user's own. ctest uses it as the cross build's
# emulator. Wine runs without a sound driver, as a Windows machine without a sound card does:
# its ALSA driver would only print the ALSA library's complaints about the missing card.
set -e
export WINEPREFIX="${VORELIN_WINEPREFIX:-${WINEPREFIX:-${TMPDIR:-/tmp}/vorelin-wine-$(id -u)}}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-winealsa.drv,winepulse.drv=d}"
exec wine "$@"
