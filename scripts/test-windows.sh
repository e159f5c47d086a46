#!/usr/bin/env bash
# The Windows build: the core, vorelin-cli and the core's tests cross-built with mingw-w64
# (warnings are errors) into build-windows/ and run under Wine. Then every real style is converted
# by the Windows program and by the Linux one, which must write the same bytes, over files that
# are already there and under a name outside the Windows code page too; and the zip that cpack
# makes is unpacked and its program run on the built-in demo style. Stops at the first failure.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# The Wine prefix of the tests, made on the first run: the build's own, never the user's.
export VORELIN_WINEPREFIX=${VORELIN_WINEPREFIX:-$repo/build-windows/wine}
wine_run=$repo/scripts/wine-run.sh

seconds_since() { echo $((SECONDS - $1)); }

step "Building build-windows/ (mingw-w64, warnings are errors)"
started=$SECONDS
configure build-windows -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORELIN_WERROR=ON \
    -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake"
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
ctest --test-dir build-windows --output-on-failure --no-tests=error --timeout 600 -j "$jobs"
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

step "The Windows zip (cpack), its program run on the demo style"
package=$repo/build-windows/package
rm -rf "$package"
(cd build-windows && cpack)
zip=("$package"/*.zip)
unzip -q "${zip[0]}" -d "$package/unpacked"
program=("$package"/unpacked/*/vorelin-cli.exe)
unzip -l "${zip[0]}"
build/make-demo-style "$package/Demo.sty"
build/vorelin-cli convert -o "$package/Demo-linux.ckf" "$package/Demo.sty" >/dev/null
(cd "$package" && "$wine_run" "${program[0]}" convert -o Demo.ckf Demo.sty && "$wine_run" "${program[0]}" ckf-info Demo.ckf)
cmp -- "$package/Demo-linux.ckf" "$package/Demo.ckf"
echo "${zip[0]##*/}: its vorelin-cli.exe writes the Linux program's Demo.ckf"
