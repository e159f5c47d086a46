# Shared by the demo and test scripts: sourced, not run.
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
jobs=${VORELIN_JOBS:-$(nproc)}

step() { printf '\n==== %s ====\n' "$*"; }

# A build folder keeps the generator it was first configured with.
configure() {
    local dir=$1
    shift
    if [[ -f "$dir/CMakeCache.txt" ]]; then
        cmake -S . -B "$dir" "$@"
    else
        cmake -S . -B "$dir" -G Ninja "$@"
    fi
}
