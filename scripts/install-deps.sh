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
)

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    if [[ "$status" != "install ok installed" ]]; then
        missing+=("$package")
    fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
    echo "install-deps: all ${#packages[@]} packages already installed"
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

echo "install-deps: installing ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
