#!/usr/bin/env bash
# The Windows build: the core, vorelin-cli, the window and their tests cross-built with mingw-w64
# (warnings are errors) into build-windows/, against the Qt that scripts/dev/build-windows-qt.sh
# builds or takes from its cache, and the tests run under Wine. Then every real style is converted
# by the Windows program and by the Linux one, which must write the same bytes, over files that
# are already there and under a name outside the Windows code page too; and the zip that cpack
# makes is unpacked, its vorelin-cli.exe run on the built-in demo style, made to list the MIDI
# ports and to send to a port that is not there, and its vorelin.exe started with the style under
# Wine and Xvfb, where its window must show the style loaded (the screenshot is kept in
# build-windows/screenshot/). Stops at the first failure.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"

# The Wine prefix of the tests, made on the first run: the build's own, never the user's.
export VORELIN_WINEPREFIX=${VORELIN_WINEPREFIX:-$repo/build-windows/wine}
wine_run=$repo/scripts/lib/wine-run.sh

seconds_since() { echo $((SECONDS - $1)); }

step "Qt for Windows (scripts/dev/build-windows-qt.sh)"
started=$SECONDS
windows_qt=$(bash scripts/dev/build-windows-qt.sh | tail -n 1)
echo "Qt for Windows: $(seconds_since "$started") s"

step "Building build-windows/ (mingw-w64, warnings are errors)"
started=$SECONDS
configure build-windows -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORELIN_WERROR=ON \
    -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" -DVORELIN_WINDOWS_QT="$windows_qt" \
    -DVORELIN_BUILD_GUI=ON
mkdir -p "$VORELIN_WINEPREFIX"
if [[ ! -f "$VORELIN_WINEPREFIX/system.reg" ]]; then
    # Only 64-bit Wine is installed: its complaint about the 32-bit half goes to the log.
    WINEPREFIX=$VORELIN_WINEPREFIX WINEDEBUG=-all wineboot -i >build-windows/wineboot.log 2>&1
fi
# Wine's server and its services of this prefix end with the script, a failing step included;
# the prefix is this build's own, so no other run shares them.
trap 'WINEPREFIX=$VORELIN_WINEPREFIX wineserver -k >/dev/null 2>&1 || true' EXIT
cmake --build build-windows -j "$jobs"
echo "Windows build: $(seconds_since "$started") s"

step "Unit tests under Wine (build-windows/)"
started=$SECONDS
# Wine now and then fails to start a process or loses its output when many start at once (a child
# run returning -1, a test ending in 0.01 s without a word), whatever the program: a test that
# fails so is run again, and only one that fails three times fails the run.
ctest --test-dir build-windows --output-on-failure --no-tests=error --timeout 600 -j "$jobs" \
    --repeat until-pass:3
echo "Windows tests: $(seconds_since "$started") s"

step "The Linux program to compare with (build/)"
[[ -f build/CMakeCache.txt ]] || configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs" --target vorelin-cli make-demo-style

# The same folder as Wine's drive Z: shows it to a Windows program.
on_z() { echo "Z:$1"; }

# same_files DIR1 DIR2: the same names, each with the same bytes.
same_files() {
    diff <(cd "$1" && ls) <(cd "$2" && ls)
    local file
    for file in "$1"/*; do
        cmp -- "$file" "$2/${file##*/}"
    done
}

compare=$repo/build-windows/compare
rm -rf "$compare"
mkdir -p "$compare/linux" "$compare/windows"
shopt -s nullglob
real_styles=("$styles_dir"/*.sty)
shopt -u nullglob
if [[ ${#real_styles[@]} -gt 0 ]]; then
    step "Real styles: the Windows program writes what the Linux one writes"
    # Styles that cannot be converted fail in both alike; the files written are compared.
    build/vorelin-cli convert -d "$compare/linux" "${real_styles[@]}" >"$compare/linux.txt" 2>&1 || true
    windows_styles=()
    for style in "${real_styles[@]}"; do
        windows_styles+=("$(on_z "$style")")
    done
    "$wine_run" build-windows/vorelin-cli.exe convert -d "$(on_z "$compare/windows")" "${windows_styles[@]}" \
        >"$compare/windows.txt" 2>&1 || true
    same_files "$compare/linux" "$compare/windows"
    echo "${#real_styles[@]} styles, $(ls "$compare/windows" | wc -l) CKF files, the same bytes"

    # Over the files of the first run, and under a name outside the code page.
    "$wine_run" build-windows/vorelin-cli.exe convert --force -d "$(on_z "$compare/windows")" \
        "${windows_styles[@]}" >/dev/null 2>&1 || true
    same_files "$compare/linux" "$compare/windows"
    echo "replacing every CKF file: the same bytes"
    cp -- "${real_styles[0]}" "$compare/Zoük ñ.sty"
    build/vorelin-cli convert -o "$compare/linux/Zoük ñ.ckf" "$compare/Zoük ñ.sty" >/dev/null
    (cd "$compare" && "$wine_run" "$repo/build-windows/vorelin-cli.exe" convert -d windows "Zoük ñ.sty") \
        >"$compare/named.txt"
    grep -qx 'file: Zoük ñ.sty' "$compare/named.txt"
    grep -qx 'output: windows\\Zoük ñ.ckf ([0-9]* bytes)' "$compare/named.txt"
    cmp -- "$compare/linux/Zoük ñ.ckf" "$compare/windows/Zoük ñ.ckf"
    echo "Zoük ñ.sty: shown and converted under its own name"
else
    echo "no styles in $styles_dir: the real-style comparison is left out"
fi

step "The Windows zip (cpack), its programs run on the demo style"
package=$repo/build-windows/package
rm -rf "$package"
(cd build-windows && cpack)
zip=("$package"/*.zip)
unzip -q "${zip[0]}" -d "$package/unpacked"
unpacked=("$package"/unpacked/*)
unzip -l "${zip[0]}"
for file in vorelin.exe vorelin-cli.exe README.html screenshot.png MANUAL.txt LICENSE.txt \
    third-party/qt/LGPL-3.0-only.txt third-party/qt/SOURCE.txt third-party/qt/copyright.txt \
    third-party/gcc-runtime.txt third-party/mingw-w64.txt; do
    [[ -f ${unpacked[0]}/$file ]] || { echo "the zip has no $file" >&2; exit 1; }
done
# Each program one file: Qt and the C++ runtime are linked in, no DLL of theirs goes beside it.
if [[ -n $(find "${unpacked[0]}" -iname '*.dll') ]]; then
    echo "the zip has DLLs: $(find "${unpacked[0]}" -iname '*.dll')" >&2
    exit 1
fi
for program in vorelin.exe vorelin-cli.exe; do
    imports=$(x86_64-w64-mingw32-objdump -p "${unpacked[0]}/$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
    if grep -iE '^(Qt6|libstdc|libgcc|libwinpthread)' <<<"$imports"; then
        echo "$program needs DLLs that are not in Windows" >&2
        exit 1
    fi
done
build/make-demo-style "$package/Demo.sty"
build/vorelin-cli convert -o "$package/Demo-linux.ckf" "$package/Demo.sty" >/dev/null
(cd "$package" && "$wine_run" "${unpacked[0]}/vorelin-cli.exe" convert -o Demo.ckf Demo.sty &&
    "$wine_run" "${unpacked[0]}/vorelin-cli.exe" ckf-info Demo.ckf)
cmp -- "$package/Demo-linux.ckf" "$package/Demo.ckf"
echo "${zip[0]##*/} ($(stat -c %s "${zip[0]}") bytes): its vorelin-cli.exe writes the Linux program's Demo.ckf"

step "The zip's vorelin-cli.exe and the keyboard's ports under Wine, which has no MIDI device"
zip_cli() { (cd "$package" && "$wine_run" "${unpacked[0]}/vorelin-cli.exe" "$@"); }
zip_cli convert --format ac7 -o Demo.ac7 Demo.sty >/dev/null
# The inputs beside the outputs, in the text and in the JSON.
zip_cli ports >"$package/ports.txt"
zip_cli ports --json >"$package/ports.json"
grep -q '"devices":\[.*\],"inputs":\[' "$package/ports.json"
if grep -vP '^([0-9]+\t.*\t.*|no MIDI output device|input [0-9]+: .*\t.*)$' "$package/ports.txt"; then
    echo "vorelin-cli.exe ports: the lines above are neither an output nor an input" >&2
    exit 1
fi
sed 's/^/ports: /' "$package/ports.txt"
# A port that is not there: said by its name, with where to look, and nothing is sent.
status=0
zip_cli send Demo.ac7 --slot 294 --port NoSuchKeyboard >"$package/send.txt" 2>"$package/send-errors.txt" ||
    status=$?
expected='vorelin-cli send: No MIDI output'"'"'s name contains "NoSuchKeyboard". See vorelin-cli ports.'
if [[ $status -ne 1 || -s $package/send.txt ]] || ! grep -qxF "$expected" "$package/send-errors.txt"; then
    echo "vorelin-cli.exe send --port NoSuchKeyboard: exit status $status, not 1 with this:" >&2
    cat "$package/send.txt" "$package/send-errors.txt" >&2
    exit 1
fi
echo "send --port NoSuchKeyboard: exit status 1, $(cat "$package/send-errors.txt")"

step "The zip's vorelin.exe under Wine and Xvfb, with the demo style"
# What the window must show once the style is loaded: its name in the path box, each section's
# name in the section list, and a channel of the section shown. The names only: OCR of the small
# condensed font misreads a digit of the bar counts now and then.
screenshot=$repo/build-windows/screenshot
rm -rf "$screenshot"
mkdir -p "$screenshot"
{
    echo "Demo.sty"
    build/vorelin-cli info --json "$package/Demo.sty" | grep -o '"line":"[^"]*"' | sed -E 's/^"line":"//; s/ \(.*//'
    echo "DRUMS SET"
} >"$screenshot/expected.txt"
window_title=$(sed -n 's/.*Form1 = "\(.*\)";/\1/p' app/Captions.h)
[[ -n $window_title ]] || { echo "no caption of the main window (Form1) in app/Captions.h" >&2; exit 1; }
bash scripts/ci/wine-window-check.sh "$screenshot/vorelin-wine.png" "$screenshot/expected.txt" "$window_title" \
    "${unpacked[0]}/vorelin.exe" "$(on_z "$package/Demo.sty")"
