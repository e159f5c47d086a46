/*
 * Scans one track's events in a single pass for counts, time and flags, then compares the raw
 * bytes with the fixed pattern of an empty track.
 */
#include "ac7/Ac7Events.h"

#include <algorithm>
#include <iterator>

namespace vorelin {

namespace {

using namespace Ac7Format;

// Notes count as known because the scan lets notes of velocity 0 fall through to this test.
bool IsKnownCode(std::uint8_t code) {
    return IsAc7Note(code) || code == JumpCode || code == EndCode ||
           std::find(std::begin(KnownCodes), std::end(KnownCodes), code) != std::end(KnownCodes);
}

// The whole track has to match: 80 FF 04 00 FC 00, six bytes, or nine when an E5 event of whatever
// delta and value comes first.
bool IsEmptyForm(std::span<const std::uint8_t> bytes, bool editable) {
    constexpr std::uint8_t Empty[] = {EmptyJumpDelta, JumpCode, EmptyJumpValue, 0, EndCode, 0};
    const std::size_t skip = editable ? EventSize : 0;
    return bytes.size() == skip + sizeof Empty &&
           std::equal(std::begin(Empty), std::end(Empty), bytes.begin() + static_cast<std::ptrdiff_t>(skip));
}

} // namespace

Ac7EventScan ScanAc7Events(std::span<const std::uint8_t> events) {
    Ac7EventScan scan;
    scan.Leftover = events.size() % EventSize;
    bool ended = false;
    ForEachAc7Event(events, [&](const Ac7Event& event) {
        const std::size_t index = scan.Events++;
        if (event.Code == EditableCode) {
            if (index == 0)
                scan.Editable = true;
            else
                ++scan.LateEditMarks;
        }
        // The end event's own delta still counts, since ended is set further down; events after it
        // add no time.
        if (!ended)
            scan.Ticks += Ac7EventTicks(event);
        if (event.Code == EndCode) {
            ++scan.EndEvents;
            ended = true;
        } else if (IsAc7Note(event.Code) && event.Value > 0) {
            ++scan.Notes;
            if (event.Value > MaxNoteCode)
                ++scan.LoudNotes;
        } else if (event.Code == ForbiddenCode) {
            // Tested ahead of the unknown codes because A0 is not in KnownCodes and would be
            // counted there instead.
            ++scan.ForbiddenCodes;
        } else if (!IsKnownCode(event.Code) && scan.UnknownCodes++ == 0) {
            // The increment in the condition counts each unknown code, but only the first gets
            // here.
            scan.FirstUnknownCode = event.Code;
        }
    });
    const std::size_t whole = events.size() - scan.Leftover;
    scan.EndIsLast = whole >= EventSize && events[whole - 2] == EndCode && events[whole - 1] == 0;
    scan.Empty = scan.Leftover == 0 && IsEmptyForm(events, scan.Editable);
    return scan;
}

} // namespace vorelin
