#!/usr/bin/env bash
# The Debian package as a user gets it: made by cpack in the build folder, checked by lintian
# (an error or a warning fails), with its metainfo and desktop entry validated, installed on this
# machine with apt-get, its programs run (the version, the plugins found where they are installed,
# and a conversion of the demo style that must give the build's own CKF), the desktop's MIME
# database asked for the type of a style and of a TeX style file, which share the ending, and the
# package removed again on every path. Needs root or sudo. Expects a built build folder:
# scripts/ci/test-package.sh [BUILD_DIR], build/ by default.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
build=$(cd "${1:-build}" && pwd)

if [[ $(id -u) -eq 0 ]]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "test-package: installing the package needs root or sudo" >&2
    exit 1
fi
apt_get() {
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q -y "$@"
}

# fail MESSAGE: says what went wrong and stops (the trap removes the package).
fail() {
    echo "test-package: $*" >&2
    exit 1
}

step "The Debian package (cpack -G DEB in ${build#"$repo"/}/)"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
rm -rf "$build/package"
(cd "$build" && cpack -G DEB >"$build/cpack-deb.log") || {
    cat "$build/cpack-deb.log"
    exit 1
}
deb=$build/package/vorelin_${version}_amd64.deb
[[ -f $deb ]] || fail "cpack made no $(basename "$deb"): $(ls "$build/package")"
dpkg-deb --info "$deb"
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"

work=$(mktemp -d)
installed=false
cleanup() {
    if $installed; then
        step "Removing the package"
        apt_get remove --purge vorelin >/dev/null || echo "test-package: could not remove vorelin" >&2
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# What the package must hold, each path as installed.
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|' >"$work/contents"
for path in /usr/bin/vorelin /usr/bin/vorelin-cli /usr/share/applications/vorelin.desktop \
    /usr/share/mime/packages/vorelin.xml /usr/share/icons/hicolor/scalable/apps/vorelin.svg \
    /usr/share/metainfo/org.vorelin.vorelin.metainfo.xml /usr/share/man/man1/vorelin.1.gz \
    /usr/share/man/man1/vorelin-cli.1.gz /usr/share/doc/vorelin/copyright \
    /usr/share/doc/vorelin/changelog.gz; do
    grep -qx -- "$path" "$work/contents" || fail "the package has no $path"
done
depends=$(dpkg-deb --field "$deb" Depends)
for library in libqt6widgets6 libfluidsynth3 libstdc++6 timgm6mb-soundfont; do
    [[ $depends == *"$library"* ]] || fail "the package does not depend on $library: $depends"
done
# Debian's own checks; its informational and pedantic notes are shown but pass.
lintian --fail-on error,warning --display-info --pedantic "$deb" ||
    fail "lintian finds errors or warnings in $(basename "$deb")"
dpkg-deb --extract "$deb" "$work/root"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/org.vorelin.vorelin.metainfo.xml"
desktop-file-validate "$work/root/usr/share/applications/vorelin.desktop"
echo "contents, dependencies, metainfo and desktop entry as they must be"

step "Installing it with apt-get"
if dpkg-query -W -f='${Status}' vorelin 2>/dev/null | grep -q 'install ok installed'; then
    fail "vorelin is already installed on this machine; remove it first (apt-get remove vorelin)"
fi
installed=true
apt_get install "$deb" >"$work/install.log" 2>&1 || {
    cat "$work/install.log"
    fail "apt-get install $deb failed"
}
[[ $(command -v vorelin-cli) == /usr/bin/vorelin-cli ]] || fail "vorelin-cli is not /usr/bin/vorelin-cli"

step "The installed programs"
/usr/bin/vorelin-cli --version | tee "$work/version.txt"
grep -q -- "$version" "$work/version.txt" || fail "vorelin-cli --version does not say $version"
QT_QPA_PLATFORM=offscreen /usr/bin/vorelin --version | tee "$work/window-version.txt"
grep -q -- "$version" "$work/window-version.txt" || fail "vorelin --version does not say $version"
# The built-in synthesizer is a plugin, which the installed program finds beside it or in the
# package's library folder; a plugin it cannot load is named on stderr.
/usr/bin/vorelin-cli ports 2>"$work/ports-errors.txt" | tee "$work/ports.txt"
[[ ! -s $work/ports-errors.txt ]] || fail "vorelin-cli ports: $(cat "$work/ports-errors.txt")"
grep -q 'built-in synthesizer' "$work/ports.txt" || fail "vorelin-cli ports lists no built-in synthesizer"
"$build/make-demo-style" "$work/Demo.sty"
(cd "$work" && /usr/bin/vorelin-cli convert -o Demo.ckf Demo.sty)
"$build/vorelin-cli" convert -o "$work/Demo-build.ckf" "$work/Demo.sty" >/dev/null
cmp -- "$work/Demo-build.ckf" "$work/Demo.ckf"
echo "the installed vorelin-cli writes the build's Demo.ckf"
man -w vorelin vorelin-cli

step "The desktop's types of .sty files"
# A TeX package file: the same ending, plain text.
printf '%s\n' '\NeedsTeXFormat{LaTeX2e}' '\ProvidesPackage{demo}' '\endinput' >"$work/demo.sty"
# check_type FILE TYPE [DESKTOP]: xdg-mime's answer on the given desktop (its own lookup when
# none; GNOME's asks GIO).
check_type() {
    local type
    type=$(XDG_CURRENT_DESKTOP=${3:-} xdg-mime query filetype "$1")
    echo "${3:-no desktop}: $(basename "$1"): $type"
    [[ $type == "$2" ]] || fail "$(basename "$1") is $type, not $2"
}
for desktop in "" GNOME; do
    check_type "$work/Demo.sty" application/x-vorelin-style "$desktop"
    check_type "$work/demo.sty" text/x-tex "$desktop"
done
handler=$(xdg-mime query default application/x-vorelin-style)
echo "style files open in: $handler"
[[ $handler == vorelin.desktop ]] || fail "style files open in '$handler', not vorelin.desktop"
