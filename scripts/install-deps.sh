#!/usr/bin/env bash
# Installs the Debian packages that building and testing VORELIN needs. Packages already
# installed are left alone, and the package lists are only refreshed when something is missing,
# so a second run is quick and needs no network. It never removes a package: apt is asked first
# (apt-get -s), and when its answer removes anything the script stops, naming what and why.
# scripts/install-deps.sh --check-simulation FILE only makes that decision, on a saved answer.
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
    hyperfine          # scripts/dev/speed-bench.sh: whole-process times of vorelin-cli
    # MIDI outputs: the system's ports through RtMidi, the built-in synthesizer on FluidSynth with
    # a General MIDI sound font, and for their end-to-end tests a JACK server with jack_midi_dump
    # and sox to measure what the synthesizer rendered.
    pkg-config
    librtmidi-dev
    # JACK 2's development files by name: RtMidi's and FluidSynth's would otherwise bring JACK 1's,
    # for which apt removes a JACK 2 server the machine has
    libjack-jackd2-dev
    libfluidsynth-dev
    timgm6mb-soundfont
    jackd2
    sox
    # The Qt window and its tests; Xvfb and xauth give the real drag test an X server of its own
    qt6-base-dev
    fonts-dejavu-extra # the window's condensed font, whose texts fit the layout's controls
    fonts-wine fonts-liberation2 # Wine's Tahoma and Arial's metrics, which the layout is tested in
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
    # it (and with emscripten, for the core's tests under node), and Wine to run what it builds
    g++-mingw-w64-x86-64-posix
    googletest
    wine
    wine64
    # Qt for the Windows window, built from Debian's own qtbase source with the host's Qt tools
    # (scripts/dev/build-windows-qt.sh), which dpkg-source unpacks; for the check of the window under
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
    lintian # Debian's own check of the package
    # The page (scripts/web.sh): the core as WebAssembly, and Chromium for its browser tests
    emscripten
    chromium
)
# The page's npm packages need node and npm; a machine whose node comes from elsewhere with its own
# npm keeps it (Debian's npm package would replace that node).
if ! command -v npm >/dev/null 2>&1; then
    packages+=(nodejs npm)
fi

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

# removals SIMULATION: what an apt-get -s answer would remove, "NAME VERSION" a line.
removals() {
    awk '$1 == "Remv" || $1 == "Purg" { version = $3; gsub(/[][]/, "", version); print $2, version }' "$1"
}

# installs SIMULATION: what it would install or upgrade, "NAME=VERSION" a line.
installs() {
    awk '$1 == "Inst" { version = ($3 ~ /^\[/) ? $4 : $3; sub(/^\(/, "", version); print $2 "=" version }' "$1"
}

# explain_removals SIMULATION: why each package would go, from the packages' own relations as
# apt-cache shows them: a package to be installed conflicts with it (or it with one), or it needs
# one that goes too.
explain_removals() {
    local gone=() new=()
    mapfile -t gone < <(removals "$1" | tr ' ' '=')
    mapfile -t new < <(installs "$1")
    # A package apt-cache cannot show is still named, without its reasons.
    { apt-cache show "${gone[@]}" "${new[@]}" 2>/dev/null || true; } |
        awk -v gone="$(removals "$1" | tr '\n' ' ')" "$explain_program"
}
# The stanzas' Package, Provides, Conflicts, Breaks and Depends are read; for each package that
# goes ("NAME VERSION" pairs in gone), one line with its reasons.
# shellcheck disable=SC2016 # an awk program, expanded by awk
explain_program='
    # names VALUE: the packages a relation field names, without versions or architectures.
    function names(value,    parts, n, i, out, name) {
        n = split(value, parts, /[,|]/)
        out = " "
        for (i = 1; i <= n; i++) {
            name = parts[i]
            sub(/\(.*/, "", name); gsub(/[ \t]/, "", name); sub(/:.*/, "", name)
            if (name != "") out = out name " "
        }
        return out
    }
    # meets(LIST, PACKAGE): whether the list names the package or one it provides.
    function meets(list, package,    n, i, what) {
        n = split(package " " provides[package], what, " ")
        for (i = 1; i <= n; i++) if (index(list, " " what[i] " ")) return 1
        return 0
    }
    BEGIN { RS = ""; FS = "\n" }
    {
        split("", field); key = ""
        for (i = 1; i <= NF; i++) {
            if ($i ~ /^[ \t]/) { if (key != "") field[key] = field[key] " " $i; continue }
            key = $i; sub(/:.*/, "", key)
            value = $i; sub(/^[^:]*: */, "", value)
            field[key] = value
        }
        package = field["Package"]
        if (package == "" || (package in seen)) next
        seen[package] = 1; order[++count] = package
        provides[package] = names(field["Provides"])
        conflicts[package] = names(field["Conflicts"] "," field["Breaks"])
        depends[package] = names(field["Pre-Depends"] "," field["Depends"])
    }
    END {
        n = split(gone, list, " ")
        for (i = 1; i < n; i += 2) going[list[i]] = 1
        for (i = 1; i < n; i += 2) {
            r = list[i]; why = ""
            for (j = 1; j <= count; j++) {
                p = order[j]
                if (!(p in going) && (meets(conflicts[p], r) || meets(conflicts[r], p)))
                    why = why ", conflicts with " p ", which would be installed"
            }
            for (j = 1; why == "" && j < n; j += 2)
                if (list[j] != r && meets(depends[r], list[j]))
                    why = ", needs " list[j] ", which would go too"
            print "  " r " " list[i + 1] (why == "" ? "" : ":" substr(why, 2))
        }
    }'

# check_simulation SIMULATION: goes on (status 0) when apt's answer removes nothing; otherwise
# names each package it would remove and the conflict behind it, and refuses.
check_simulation() {
    [[ -z $(removals "$1") ]] && return 0
    {
        echo "install-deps: apt-get would remove packages this machine has, to install VORELIN's:"
        explain_removals "$1"
        echo "install-deps: nothing was installed or removed. Settle the conflict yourself (keep"
        echo "your packages, or replace them if you mean to), then run this script again."
    } >&2
    return 1
}

if [[ ${1:-} == --check-simulation ]]; then
    check_simulation "${2:?install-deps: --check-simulation needs the file of an apt-get -s answer}"
    exit
fi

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
    simulation=$(mktemp)
    trap 'rm -f "$simulation"' EXIT
    if ! LC_ALL=C apt-get -s install --no-install-recommends "${missing[@]}" >"$simulation" 2>&1; then
        cat "$simulation" >&2
        echo "install-deps: apt-get cannot install ${missing[*]}" >&2
        exit 1
    fi
    check_simulation "$simulation"
    echo "install-deps: installing ${missing[*]}"
    # --no-remove: should apt's answer change since the simulation, it stops rather than remove.
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
        --no-remove "${missing[@]}"
fi
if ! has_source; then
    echo "install-deps: apt lists no source of $source_package; add a deb-src entry for this Debian suite" >&2
    exit 1
fi
