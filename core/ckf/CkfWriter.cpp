/*
 * Lays the workspace's patterns out as a CKF image: header, section table, then the fifty patterns
 * back to back. Filling the table comes before the sizes are written and the patterns are
 * appended, because it also fills empty streams and adds up the offsets. The workspace changes on
 * the way: bar counts of 0 become 1, empty streams receive a rest, and PlayLog gains lines. The
 * size limit is tested last, so these changes remain even when no image is returned.
 */
#include "ckf/CkfWriter.h"

#include "style/StyleLoader.h"
#include "workspace/TextFormat.h"
#include "workspace/Texts.h"

#include <cstring>

namespace vorelin {

namespace {

using namespace CkfFormat;

constexpr std::uint8_t MaxTempo = 255;

void PutLittle16(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

// 8 × numerator plus the base-2 logarithm of the denominator, which is a power of two.
std::uint8_t TimeSignatureByte(std::uint8_t numerator, std::uint8_t denominator) {
    // For 4 the loop stops at 2, so 4/4 gives 8 x 4 + 2 = 34. The limit of 7 keeps the logarithm
    // within its three bits.
    unsigned log2 = 0;
    while (log2 < 7 && (1u << (log2 + 1)) <= denominator)
        ++log2;
    return static_cast<std::uint8_t>(8u * numerator + log2);
}

// The reader takes the eight bytes back in this same order.
void PutSettings(std::uint8_t* at, const PartSetting& s) {
    const std::uint8_t fields[8] = {s.Tone, s.Bank, s.Volume, s.Pane, s.Reverb, s.Chorus, s.Table, s.Break};
    std::memcpy(at, fields, sizeof fields);
}

// Bar counts, settings and offsets of the ten sections; fills empty patterns on the way.
// Returns the total size of the pattern data.
std::size_t FillSectionTable(Workspace& ws, std::uint8_t* table) {
    std::size_t total = 0;
    for (int j = 0; j < CkfSections; ++j) {
        // The reader faults a bar count of 0, and an empty pattern needs a length.
        if (ws.PatternBars[j] == 0)
            ws.PatternBars[j] = 1;
        std::uint8_t* block = table + SectionBlocksAt + SectionBlockSize * static_cast<std::size_t>(j);
        PutLittle16(block, ws.PatternBars[j]);
        for (int p = 0; p < CkfParts; ++p) {
            PutSettings(block + BlockSettingsAt + PartSettingSize * static_cast<std::size_t>(p),
                        ws.PatternSettings[j][p]);
            // May wrap for too much data; BuildCkfImage refuses such an image afterwards.
            const auto offset = static_cast<std::uint16_t>(total);
            PutLittle16(block + BlockOffsetsAt + 2 * static_cast<std::size_t>(p), offset);
            // Must come before the size is taken, or the offsets after this pattern would be too
            // low.
            if (ws.PatternStreams[j][p]->Size() == 0)
                FillEmptyPattern(ws, j, p, ws.PatternBars[j]);
            const std::size_t size = ws.PatternStreams[j][p]->Size();
            ws.PlayLog.push_back(Format(Texts::CkfLayoutFormat, j, p, offset, static_cast<int>(size)));
            total += size;
        }
    }
    return total;
}

// Longer names are cut at eight characters; shorter ones leave the zeros already in the image.
void PutStyleName(std::uint8_t* at, const std::string& name) {
    for (std::size_t i = 0; i < StyleNameSize && i < name.size(); ++i)
        at[i] = static_cast<std::uint8_t>(name[i]);
}

} // namespace

void FillEmptyPattern(Workspace& ws, int j, int p, std::uint16_t bars) {
    if (!IsCkfSection(j) || !IsCkfPart(p) || !ws.PatternStreams[j][p])
        return;
    MemoryStream& target = *ws.PatternStreams[j][p];
    target.Clear();
    std::uint32_t rest = CkfBarTicks(ws.TimeSigNum, ws.TimeSigDen) * bars;
    std::uint32_t events = 0;
    // Always at least one extension, even for a short rest.
    do {
        const std::uint32_t part = rest < MaxTimeExtension ? rest : MaxTimeExtension;
        WritePatternEvent(target, TimeExtension(part));
        ++events;
        rest -= part;
    } while (rest > 0);
    WritePatternEvent(target, {0, EndOfPatternCode, 0});
    // The count now includes the end event. Two extensions and the end event make three, so a
    // filler follows; with one or three extensions the number is even without it.
    if (++events % 2 == 1)
        WritePatternEvent(target, {0, TimeExtensionCode, 0});
}

std::string PresetCkfFileName(const std::string& stylePath) {
    return StyleNameOf(stylePath) + ".ckf";
}

std::string PresetCkfFileName(const Workspace& ws) {
    return PresetCkfFileName(ws.StyleFileName);
}

std::optional<std::vector<std::uint8_t>> BuildCkfImage(Workspace& ws, UiServices& ui) {
    // No message is shown here, which is how CkfFileOf tells this case from patterns that are too
    // large.
    if (!ws.HasStreams())
        return std::nullopt;
    // Zeroed from the start, so the bytes that must be zero need no further writing.
    std::vector<std::uint8_t> image(CkfPatternDataOffset, 0);
    std::uint8_t* header = image.data();
    std::uint8_t* table = header + CkfHeaderSize;
    table[TimeSignatureAt] = TimeSignatureByte(ws.TimeSigNum, ws.TimeSigDen);
    // A faster tempo than the byte holds plays at the fastest it can, not at its low 8 bits.
    table[TempoAt] = ws.TempoBpm > MaxTempo ? MaxTempo : static_cast<std::uint8_t>(ws.TempoBpm);
    const std::size_t patternBytes = FillSectionTable(ws, table);
    table[TableEndMarkAt] = TableEndMark;
    table[TableEndMarkAt + 1] = TableEndMark;
    const auto bodySize = static_cast<std::uint16_t>(CkfTableSize + patternBytes);
    PutLittle16(table + TableBodySizeAt, bodySize);
    header[HeaderBodySizeAt] = static_cast<std::uint8_t>(bodySize >> 8);
    header[HeaderBodySizeAt + 1] = static_cast<std::uint8_t>(bodySize);
    PutStyleName(table + StyleNameAt, StyleNameOf(ws.StyleFileName));
    std::memcpy(header, Magic, MagicSize);
    for (const auto& fixed : HeaderFixedBytes)
        header[fixed.Offset] = fixed.Value;

    // This may move the image's memory, so header and table must not be used from here on.
    image.reserve(CkfPatternDataOffset + patternBytes);
    for (const auto& section : ws.PatternStreams)
        for (const auto& stream : section)
            image.insert(image.end(), stream->Bytes().begin(), stream->Bytes().end());
    ws.PlayLog.push_back(Format(Texts::CkfSizeFormat, static_cast<unsigned>(image.size() % 65536)));
    if (patternBytes > MaxCkfPatternBytes) {
        // The 16-bit sizes and offsets would wrap: the keyboard would read garbage.
        ui.ShowMessage(Format(Texts::CkfTooLargeFormat, static_cast<unsigned>(patternBytes),
                              static_cast<unsigned>(MaxCkfPatternBytes)));
        return std::nullopt;
    }
    return image;
}

} // namespace vorelin
