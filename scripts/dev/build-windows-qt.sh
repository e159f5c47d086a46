#!/usr/bin/env bash
# Builds Qt for the Windows window, or takes it from the cache: qtbase from Debian's own source
# package, of the host Qt's version, cross-built with mingw-w64 and the host's moc, rcc and uic,
# static (one vorelin.exe with one C++ runtime in it), with Core, Gui, Widgets and Test only.
# The installed Qt is kept outside the checkout, under a name made of the Qt and mingw-w64 package
# versions and the configure options, so a machine builds it once: a cache hit costs nothing.
# Prints the Qt folder on its last line (everything else goes to stderr).
#
#   VORELIN_QT_CACHE  the cache folder (default /var/cache/vorelin when writable, else
#                     $XDG_CACHE_HOME/vorelin)
#   VORELIN_QT_JOBS   the build's parallelism (default: 8 or the cores, the fewer)
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
exec 3>&1 1>&2

source_package=qt6-base
toolchain=$repo/cmake/mingw-w64-x86_64.cmake
host_cmake_dir=/usr/lib/x86_64-linux-gnu/cmake
qt_jobs=${VORELIN_QT_JOBS:-$((jobs < 8 ? jobs : 8))}

# The host's Qt tools must be of the version built: Debian's qt6-base-dev-tools gives the version.
qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)
mingw_version=$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)
mingw_runtime_version=$(dpkg-query -W -f='${Version}' mingw-w64-x86-64-dev)

# What the window and its tests need, with the third-party libraries built in; off besides: the
# Direct2D platform (the windows one is the program's), the tablet library that the windows
# platform plugin includes and Debian's source drops, and DirectWrite 3, which without Direct2D
# fails to link the plugin.
options=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=OFF
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DFEATURE_gui=ON
    -DFEATURE_widgets=ON
    -DFEATURE_testlib=ON
    -DFEATURE_network=OFF
    -DFEATURE_sql=OFF
    -DFEATURE_dbus=OFF
    -DFEATURE_xml=OFF
    -DFEATURE_concurrent=OFF
    -DFEATURE_printsupport=OFF
    -DFEATURE_opengl=OFF
    -DINPUT_opengl=no
    -DFEATURE_vulkan=OFF
    -DFEATURE_system_zlib=OFF
    -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_png=OFF
    -DFEATURE_system_freetype=OFF
    -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_jpeg=OFF
    -DFEATURE_direct2d=OFF
    -DFEATURE_tabletevent=OFF
    -DFEATURE_directwrite3=OFF
)

key=$(printf '%s\n' "$qt_version" "$mingw_version" "$mingw_runtime_version" "${options[@]}" | sha256sum | cut -c1-16)
if [[ -n ${VORELIN_QT_CACHE:-} ]]; then
    cache=$VORELIN_QT_CACHE
elif mkdir -p /var/cache/vorelin 2>/dev/null && [[ -w /var/cache/vorelin ]]; then
    cache=/var/cache/vorelin
else
    cache=${XDG_CACHE_HOME:-$HOME/.cache}/vorelin
fi
upstream=${qt_version%%+*}
prefix=$cache/qt-mingw-$upstream-$key
mkdir -p "$cache"

# One build at a time per cache; a second run waits and then finds the first one's Qt.
exec 4>"$cache/qt-mingw.lock"
flock 4

if [[ -f $prefix/.complete ]]; then
    echo "build-windows-qt: Qt $upstream for mingw-w64 from the cache, $prefix"
    echo "$prefix" >&3
    exit 0
fi

work=$cache/qt-mingw-build-$key
rm -rf "$work" "$prefix"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

step "Qt $upstream for Windows: the source ($source_package $qt_version)"
started=$SECONDS
(cd "$work" && apt-get source -q "$source_package=$qt_version" >source.log 2>&1) || {
    cat "$work/source.log"
    echo "build-windows-qt: apt-get source failed; scripts/install-deps.sh adds the deb-src entry it needs" >&2
    exit 1
}
source_dir=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*')

step "Qt $upstream for Windows: configure"
cmake -S "$source_dir" -B "$work/build" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_CROSSCOMPILING_EMULATOR= \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_cmake_dir" \
    -DCMAKE_INSTALL_PREFIX="$prefix" "${options[@]}" >"$work/configure.log" 2>&1 || {
    tail -n 100 "$work/configure.log"
    exit 1
}
configured=$SECONDS
echo "configured in $((configured - started)) s"

step "Qt $upstream for Windows: build (-j $qt_jobs)"
cmake --build "$work/build" -j "$qt_jobs" >"$work/build.log" 2>&1 || {
    tail -n 100 "$work/build.log"
    exit 1
}
cmake --install "$work/build" >"$work/install.log" 2>&1 || {
    tail -n 50 "$work/install.log"
    exit 1
}
# Licences of what this Qt carries, for the zip: Qt's own (LGPL 3, or GPL 2 or 3) and, in
# Debian's copyright file, those of every part of the source, the bundled libraries included;
# and where the source is and how it was built, which the LGPL asks for.
mkdir -p "$prefix/licenses"
cp "$source_dir/debian/copyright" "$prefix/licenses/copyright.txt"
for licence in LGPL-3.0-only GPL-2.0-only GPL-3.0-only Qt-GPL-exception-1.0; do
    cp "$source_dir/LICENSES/$licence.txt" "$prefix/licenses/"
done
{
    echo "Qt $upstream (qtbase), linked statically into vorelin.exe, is Debian's source package"
    echo "$source_package, version $qt_version, unchanged but for Debian's own patches. On Debian 12:"
    echo
    echo "    apt-get source $source_package=$qt_version"
    echo
    echo "It was built with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix $mingw_version,"
    echo "mingw-w64-x86-64-dev $mingw_runtime_version) and Debian's Qt tools, configured with CMake so:"
    echo
    printf '    %s\n' "${options[@]}"
    echo
    echo "VORELIN's own source is open too; linking it with another build of this Qt needs nothing"
    echo "but a rebuild of VORELIN against it."
} >"$prefix/licenses/SOURCE.txt"
touch "$prefix/.complete"
echo "built in $((SECONDS - configured)) s (configure $((configured - started)) s); $(du -sh "$prefix" | cut -f1) installed in $prefix"
echo "$prefix" >&3
