# Shared by the demo and test scripts: sourced, not run.
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$repo"
jobs=${VORELIN_JOBS:-$(nproc)}
# The real style collection, beside the checkout: the tests, benchmarks and fuzz seeds read it in
# place. CMake's VORELIN_STYLES_DIR defaults to the same folder and is given it on every configure.
styles_dir="$repo/../shared/styles"

step() { printf '\n==== %s ====\n' "$*"; }

# A build folder keeps the generator it was first configured with.
configure() {
    local dir=$1
    shift
    if [[ -f "$dir/CMakeCache.txt" ]]; then
        cmake -S . -B "$dir" -DVORELIN_STYLES_DIR="$styles_dir" "$@"
    else
        cmake -S . -B "$dir" -G Ninja -DVORELIN_STYLES_DIR="$styles_dir" "$@"
    fi
}
