#pragma once
// One style channel of one style section into one CKF pattern.
#include "platform/UiServices.h"
#include "workspace/Workspace.h"

#include <cstdint>

namespace vorelin {

// Gaps of style ticks in CKF ticks: each gap divided by the style's ticks per CKF tick, a ratio held
// as a 32-bit float, and truncated; at most 0xFFFFFFFF, and 0 for a style of 0 ticks per quarter.
// The CKF conversion times its notes with it unless asked for exact timing.
class CkfGapScale {
public:
    explicit CkfGapScale(std::uint16_t ppqn);
    std::uint32_t operator()(std::uint32_t gap) const {
        // The float ratio is m_mantissa / 2^m_shift exactly, so the quotient is exact in integers
        // (gap < 2^32, m_shift <= 30), where a division of long doubles took several times as long.
        if (m_mantissa == 0)
            return 0;
        const std::uint64_t ticks = (std::uint64_t{gap} << m_shift) / m_mantissa;
        return ticks >= 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(ticks);
    }

private:
    std::uint32_t m_mantissa = 0; // 24 bits
    int m_shift = 0;
};

// Style ticks from a section's start in CKF ticks, rounded once to the nearest (a half up), so that
// no event is more than half a tick from its place however many came before it; 0 for a style of
// 0 ticks per quarter. The AC7 conversion, and the CKF conversion when asked for exact timing,
// time their notes with it.
constexpr std::uint64_t CkfTicksAt(std::uint64_t fromStart, std::uint16_t ppqn) {
    return ppqn == 0 ? 0
                     : (2 * fromStart * std::uint64_t{CkfTicksPerQuarter} + ppqn) / (2 * std::uint64_t{ppqn});
}

// Converts ChannelStreams[s][c] into PatternStreams[j][p], sets PatternBars[j] and
// PatternSettings[j][p], and rewrites the conversion log. The notes are timed as ws.Timing says.
// Does nothing before a style is loaded.
void ConvertPart(Workspace& ws, UiServices& ui, int s, int c, int j, int p);

} // namespace vorelin
