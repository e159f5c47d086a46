#!/usr/bin/env bash
# The page: builds the core as WebAssembly (Debian's emscripten, warnings as errors) and puts the
# site together in build-web/site/, an index.html with its assets for any static server.
#   scripts/web.sh            builds the site
#   scripts/web.sh serve [P]  builds it and serves it on http://127.0.0.1:P/ (any free port)
#   scripts/web.sh test       builds it and runs the core's tests under node and the browser tests
#                             (needs build/vorelin-cli)
#   scripts/web.sh test-core  builds the core's unit tests as WebAssembly and runs them under node
# The npm packages (the synthesizer, the browser driver) come from web/package-lock.json; the sound
# font from Debian's timgm6mb-soundfont, copied in at build time and never committed.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

site=build-web/site
sound_font=/usr/share/sounds/sf2/TimGM6mb.sf2
sound_font_copyright=/usr/share/doc/timgm6mb-soundfont/copyright
synth_dir=web/node_modules/js-synthesizer

# emcc runs its JavaScript optimiser under the machine's node, which does not look in Debian's
# module folder on its own.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

build_core() {
    emcmake cmake -S web -B build-web/cmake -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORELIN_WERROR=ON >/dev/null
    cmake --build build-web/cmake -j "$jobs"
}

# The core's unit tests, built with the page's flags, read the real styles in place; the folders
# they make go in a temporary folder of this run's own.
test_core() {
    build_core
    cmake --build build-web/cmake -j "$jobs" --target vorelin_core_tests_node
    local tmp status=0
    tmp=$(mktemp -d)
    TMPDIR=$tmp node build-web/cmake/core-tests/vorelin-core-tests.js --gtest_brief=1 || status=$?
    rm -rf "$tmp"
    return "$status"
}

install_packages() {
    (cd web && npm ci --no-audit --no-fund --prefer-offline --loglevel=error)
}

# The site's files, then its service worker named after them all.
assemble_site() {
    rm -rf "$site"
    mkdir -p "$site"
    cp web/site/* "$site/"
    cp build-web/cmake/vorelin-core.js build-web/cmake/vorelin-core.wasm "$site/"
    cp "$synth_dir/externals/libfluidsynth-2.4.6.js" "$synth_dir/dist/js-synthesizer.min.js" "$site/"
    cp "$sound_font" "$site/TimGM6mb.sf2"
    cp "$sound_font_copyright" "$site/TimGM6mb-copyright.txt"
    local version
    version=$(cd "$site" && cat $(ls | grep -v '^sw\.js$') | sha256sum | cut -c1-16)
    sed -i "s/@SITE_VERSION@/$version/" "$site/sw.js"
    echo "web: site in $site ($(du -sh "$site" | cut -f1), version $version)"
}

build_site() {
    build_core
    install_packages
    assemble_site
}

case ${1:-build} in
build)
    build_site
    ;;
serve)
    build_site
    exec node web/serve.mjs "$site" "${2:-0}"
    ;;
test)
    build_site
    test_core
    VORELIN_SITE="$repo/$site" VORELIN_CLI="$repo/build/vorelin-cli" VORELIN_STYLES="$styles_dir" \
        node --test --test-concurrency=4 web/tests/
    ;;
test-core)
    test_core
    ;;
*)
    echo "usage: scripts/web.sh [build | serve [PORT] | test | test-core]" >&2
    exit 2
    ;;
esac
