#include "ckf/CkfLoader.h"

#include "ckf/CkfFormat.h"
#include "ckf/CkfReader.h"
#include "workspace/ChannelListing.h"

#include <cstddef>

namespace vorelin {

namespace {

// What a Load leaves of a style that has no track: nothing to list, count or play.
void ForgetStyle(Workspace& ws) {
    ResetForLoad(ws);
    ws.SectionCount = 0;
    ListSectionParts(ws);
}

void SetTimeSignature(Workspace& ws, const CkfReport& report) {
    // The checker accepts only what fits: a numerator of 1 to 31 and a denominator of 1 to 128.
    ws.TimeSigNum = static_cast<std::uint8_t>(report.TimeSigNum);
    ws.TimeSigDen = static_cast<std::uint8_t>(report.TimeSigDen);
    ws.TimeSignatureText = std::to_string(ws.TimeSigNum) + "/" + std::to_string(ws.TimeSigDen);
    ws.CkfTicksPerBar = static_cast<std::uint16_t>(CkfBarTicks(ws.TimeSigNum, ws.TimeSigDen));
}

// A valid image holds each pattern whole at its offset, and nothing else.
void SetPatterns(Workspace& ws, std::span<const std::uint8_t> image, const CkfReport& report) {
    for (int j = 0; j < CkfSections; ++j) {
        const CkfSectionReport& section = report.Sections[static_cast<std::size_t>(j)];
        ws.PatternBars[j] = static_cast<std::uint8_t>(section.Bars);
        for (int p = 0; p < CkfParts; ++p) {
            const CkfPartReport& part = section.Parts[static_cast<std::size_t>(p)];
            ws.PatternSettings[j][p] = part.Setting;
            MemoryStream& stream = *ws.PatternStreams[j][p];
            stream.Write(image.data() + CkfPatternDataOffset + part.Offset, part.Size);
            stream.Seek(0);
        }
    }
}

} // namespace

std::vector<std::string> LoadCkf(Workspace& ws, std::span<const std::uint8_t> image) {
    CkfReport report = ReadCkf(image);
    if (!report.Valid())
        return std::move(report.Problems);
    ForgetStyle(ws);
    SetPatterns(ws, image, report);
    ws.TempoBpm = report.Tempo;
    SetTimeSignature(ws, report);
    return {};
}

} // namespace vorelin
