#!/bin/sh
# Runs a program of the Windows build under Wine, quietly, in the Wine prefix the test script
# prepared (VORELIN_WINEPREFIX) or one of this user's own. ctest uses it as the cross build's
# emulator. Wine runs without a sound driver, as a Windows machine without a sound card does:
# its ALSA driver would only print the ALSA library's complaints about the missing card.
#
# Wine keeps the host's QT_* variables from Windows programs (they are the host Qt's); a variable
# named WINEQT_* reaches the program as QT_*. The platform (the tests' offscreen, or windows under
# Xvfb) and the log rules are passed on so, and Qt's messages go to stderr, where the tests' report
# and ctest read them, instead of the debugger output that no one reads under Wine.
set -e
# Qt's offscreen platform draws with the font files of a folder, which a Windows Qt looks for
# beside itself; the lists size their lines from those fonts, so the tests give it the host's.
if [ "${QT_QPA_PLATFORM-}" = offscreen ] && [ -z "${QT_QPA_FONTDIR-}" ] && [ -d /usr/share/fonts/truetype/dejavu ]; then
    QT_QPA_FONTDIR='Z:\usr\share\fonts\truetype\dejavu'
fi
for name in QT_QPA_PLATFORM QT_QPA_FONTDIR QT_LOGGING_RULES; do
    eval "value=\${$name-}"
    if [ -n "$value" ]; then
        export "WINE$name=$value"
    fi
done
export WINEQT_FORCE_STDERR_LOGGING="${QT_FORCE_STDERR_LOGGING:-1}"
export WINEPREFIX="${VORELIN_WINEPREFIX:-${WINEPREFIX:-${TMPDIR:-/tmp}/vorelin-wine-$(id -u)}}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-winealsa.drv,winepulse.drv=d}"
exec wine "$@"
