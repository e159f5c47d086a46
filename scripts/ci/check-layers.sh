#!/usr/bin/env bash
# Fails when a folder of core/ includes a header of a folder above it, or of a format beside it,
# and names each file, line and include. The floors, from the bottom up:
#   workspace  the tables and records of one style and one CKF; nothing below it
#   platform   the interfaces to the surroundings (files, clock, message box, MIDI ports)
#   style      reading a style
#   ckf ac7    the file formats, side by side: a format never uses another
#   transfer   talking to a keyboard; just above the formats, as it checks an AC7 file before
#              sending it, and below convert and playback, which it has no use for
#   convert    a style or a file of one format into another
#   playback   the player and the auditions of what is loaded or converted
# A folder may include its own headers and those of any floor below its own. A folder of core/
# that is on no floor fails too, so that a new one is given its place here.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

floors=(
    "workspace"
    "platform"
    "style"
    "ckf ac7"
    "transfer"
    "convert"
    "playback"
)

declare -A floorOf
for i in "${!floors[@]}"; do
    for folder in ${floors[i]}; do
        floorOf[$folder]=$i
    done
done

failures=0
for dir in core/*/; do
    folder=$(basename "$dir")
    if [[ -z ${floorOf[$folder]+set} ]]; then
        echo "core/$folder/ is on no floor: give it its place in scripts/ci/check-layers.sh" >&2
        failures=$((failures + 1))
    fi
done

mapfile -t sources < <(find core -mindepth 2 -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
includes=0
while IFS=: read -r file line text; do
    includes=$((includes + 1))
    from=$(cut -d/ -f2 <<<"$file")
    header=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"$text")
    to=${header%%/*}
    [[ -n ${floorOf[$from]+set} ]] || continue # named above already
    if [[ -z ${floorOf[$to]+set} ]]; then
        reason="$to/ is no folder of the core's floors"
    elif ((floorOf[$to] > floorOf[$from])); then
        reason="$to/ is on a higher floor than $from/"
    elif ((floorOf[$to] == floorOf[$from])) && [[ $to != "$from" ]]; then
        reason="$to/ is a format beside $from/"
    else
        continue
    fi
    echo "$file:$line: #include \"$header\": $reason" >&2
    failures=$((failures + 1))
done < <(grep -EnH '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/' -- "${sources[@]}" || true)

if ((failures > 0)); then
    echo "check-layers: $failures includes or folders above break the floors of core/" >&2
    exit 1
fi
shown=$(printf '%s < ' "${floors[@]}")
echo "check-layers: the $includes includes between folders of the ${#sources[@]} core sources keep to the floors ${shown% < }"
