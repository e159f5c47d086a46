#!/usr/bin/env bash
# Installs the Debian packages that building and testing VORELIN needs. Packages already
# installed are left alone, and the package lists are only refreshed when something is missing,
# so a second run is quick and needs no network.
set -euo pipefail

packages=(
    cmake
    g++
    ninja-build
    libgtest-dev
    libbenchmark-dev
    libcli11-dev       # vorelin-cli's command line
    nlohmann-json3-dev # vorelin-cli's JSON output
    clang
    libclang-rt-14-dev # libFuzzer and the sanitizer runtimes for clang 14
    clang-format       # the formatting check of CI
    hyperfine          # scripts/speed-bench.sh: whole-process times of vorelin-cli
    # MIDI outputs: the system's ports through RtMidi, the built-in synthesizer on FluidSynth with
    # a General MIDI sound font, and for their end-to-end tests a JACK server with jack_midi_dump
    # and sox to measure what the synthesizer rendered.
    pkg-config
    librtmidi-dev
    libfluidsynth-dev
    timgm6mb-soundfont
    jackd2
    sox
    # The Qt window and its tests; Xvfb and xauth give the real drag test an X server of its own
    qt6-base-dev
    fonts-dejavu-extra # the window's condensed font, whose texts fit the layout's controls
    xvfb
    xauth
    # A real window manager on that server for the window's geometry tests, the README's
    # screenshot and the start-up benchmark; xprop to see it is up, xdotool to press a button,
    # xwd and netpbm to write the screenshot as PNG
    openbox
    x11-utils
    xdotool
    x11-apps
    netpbm
    # The Windows build: Debian's mingw-w64 cross compiler, GoogleTest's sources to build with
    # it, and Wine to run what it builds
    g++-mingw-w64-x86-64-posix
    googletest
    wine
    wine64
    # Qt for the Windows window, built from Debian's own qtbase source with the host's Qt tools
    # (scripts/build-windows-qt.sh), which dpkg-source unpacks; for the check of the window under
    # Wine and Xvfb, xwininfo finds it, ImageMagick takes its screenshot and tesseract reads it
    dpkg-dev
    qt6-base-dev-tools
    x11-utils
    imagemagick
    tesseract-ocr
    tesseract-ocr-eng
    unzip
    # The Debian package and its checks: cpack's dependencies from the libraries linked
    # (dpkg-shlibdeps), the metainfo validator, the desktop's MIME database, and xdg-mime with
    # the lookups it makes without a desktop (File::MimeInfo) and on GNOME's (gio)
    file
    appstream
    desktop-file-utils
    shared-mime-info
    xdg-utils
    libfile-mimeinfo-perl
    libglib2.0-bin
)

# The Windows Qt is built from the source package of the host's Qt, which `apt-get source` fetches
# from a deb-src entry for the machine's own Debian suite; a fresh machine has none.
source_package=qt6-base

# add_deb_src: writes the source entries of the machine's Debian suite beside its binary ones,
# in the format the machine uses (deb822 .sources files, or one-line sources.list), once.
add_deb_src() {
    local codename file entry=/etc/apt/sources.list.d/vorelin-deb-src
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    shopt -s nullglob
    for file in /etc/apt/sources.list.d/*.sources; do
        [[ $file == "$entry.sources" ]] && continue
        # Each stanza that names the suite itself: the same URIs, components and key, as sources.
        awk -v suite="$codename" '
            BEGIN { RS = ""; ORS = "\n\n" }
            /(^|\n)Types:[^\n]*deb/ && $0 ~ ("(^|\n)Suites:([^\n]* )?" suite "( |\n|$)") && !/(^|\n)Enabled: *no/ {
                out = ""
                n = split($0, lines, "\n")
                for (i = 1; i <= n; i++) {
                    if (lines[i] ~ /^#/) continue
                    if (lines[i] ~ /^Types:/) lines[i] = "Types: deb-src"
                    else if (lines[i] ~ /^Suites:/) lines[i] = "Suites: " suite
                    out = out lines[i] "\n"
                }
                printf "%s\n", out
            }' "$file"
    done >"$entry.sources.new"
    shopt -u nullglob
    if [[ -s "$entry.sources.new" ]]; then
        mv "$entry.sources.new" "$entry.sources"
    else
        rm -f "$entry.sources.new"
        # The one-line format: each entry of the suite again as deb-src.
        grep -hE "^deb[[:space:]].*[[:space:]]${codename}[[:space:]]" /etc/apt/sources.list \
            /etc/apt/sources.list.d/*.list 2>/dev/null | sed 's/^deb[[:space:]]/deb-src /' >"$entry.list"
    fi
    echo "install-deps: added the source entries of $codename for $source_package"
}

has_source() {
    apt-cache showsrc "$source_package" 2>/dev/null | grep -q '^Package:'
}

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    if [[ "$status" != "install ok installed" ]]; then
        missing+=("$package")
    fi
done

if [[ ${#missing[@]} -eq 0 ]] && has_source; then
    echo "install-deps: all ${#packages[@]} packages already installed, $source_package's source listed"
    exit 0
fi

if [[ $(id -u) -eq 0 ]]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "install-deps: need root or sudo to install: ${missing[*]}" >&2
    exit 1
fi

if ! has_source; then
    "${as_root[@]}" bash -c "source_package=$source_package; $(declare -f add_deb_src); add_deb_src"
fi
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
if [[ ${#missing[@]} -gt 0 ]]; then
    echo "install-deps: installing ${missing[*]}"
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
if ! has_source; then
    echo "install-deps: apt lists no source of $source_package; add a deb-src entry for this Debian suite" >&2
    exit 1
fi
