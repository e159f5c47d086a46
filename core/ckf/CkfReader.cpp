/*
 * Decodes a CKF image into a report and collects a line of text for each fault instead of stopping
 * at the first. One CkfChecker does one run: sizes and header first, then the section table with
 * its settings and offsets, and last the patterns. Each step stores what it reads in the shared
 * report, and later steps rely on it: a pattern's end comes from the next part's offset, and its
 * required length from the bar count and time signature. Only a file too short for the header and
 * table ends the run early.
 */
#include "ckf/CkfReader.h"

#include "ckf/CkfFormat.h"
#include "workspace/NameTables.h"
#include "workspace/TextFormat.h"

#include <algorithm>
#include <optional>

namespace vorelin {

namespace {

using namespace CkfFormat;

constexpr std::string_view CkfExtension = ".ckf";

// Begin is counted from a base the user of the range supplies: the file start for the header
// ranges, the table start for the table range.
struct ByteRange {
    std::size_t Begin;
    std::size_t End; // one past the last byte
};
// Bytes 15 to 17, 24 to 26 and 28 to 63. Together with the magic, the body size at 18 and the
// fixed bytes, they account for the whole header, so a change at any header byte is noticed.
constexpr ByteRange HeaderZeroRanges[] = {{MagicSize, HeaderBodySizeAt}, {24, 27}, {28, CkfHeaderSize}};
constexpr ByteRange TableZeroRange = {TableZeroAt, TableZeroAt + TableZeroSize};

// The time-signature byte is 8 * numerator + log2(denominator).
constexpr unsigned TimeSigNumShift = 3;
// Three bits hold the logarithm, so denominators run from 1 to 128; the five bits above hold a
// numerator of up to 31.
constexpr std::uint8_t TimeSigPowerMask = 0x07;

// Plausible settings.
constexpr std::uint8_t MaxMidiValue = 127;
// CheckSetting spells out the same numbers in its message, so both have to change together.
constexpr std::uint8_t KnownTables[] = {0, 1, 2, 6, 7, 9, 11};
// Bits 1 to 3. Bit 0 may be set or clear, and the upper four bits are the pitch class.
constexpr std::uint8_t BreakUnusedBits = 0x0E;
constexpr unsigned BreakPitchShift = 4;
constexpr unsigned MaxBreakPitchClass = 11;

// The field in the file has 16 bits, but the loader narrows the count to one byte, so a larger one
// must be refused here.
constexpr std::uint32_t MaxBars = 255;
constexpr std::size_t EventPairSize = 2 * PatternEventSize; // patterns hold an even number of events
constexpr std::uint32_t OffsetModulus = 0x10000;
constexpr std::size_t StreamCount = static_cast<std::size_t>(CkfSections * CkfParts);
// No offset or body size can reach beyond this; bytes past it are never decoded.
constexpr std::size_t MaxCkfFileSize = CkfPatternDataOffset + MaxCkfPatternBytes;

// The bytes of the pattern that begins at begin: its events up to the end event and a filler
// right after it; all of [begin, end) when no end event comes first.
std::size_t ContentSize(std::span<const std::uint8_t> file, std::size_t begin, std::size_t end) {
    // Steps by whole events and looks only at the key byte, so a delta or value that happens to
    // equal the end code does not end the pattern.
    for (std::size_t at = begin; at + PatternEventSize <= end; at += PatternEventSize) {
        if (file[at + 1] != EndOfPatternCode)
            continue;
        const std::size_t after = at + PatternEventSize;
        // The filler counts only when it lies whole before end and is exactly 00 FF 00. With the
        // end event as third event the content is 9 bytes, or 12 with a filler.
        const bool filler = after + PatternEventSize <= end && file[after] == 0 &&
                            file[after + 1] == TimeExtensionCode && file[after + 2] == 0;
        return after - begin + (filler ? PatternEventSize : 0);
    }
    // This includes a last incomplete event, if there is one.
    return end - begin;
}

std::string BarsNeed(std::uint32_t bars) {
    return bars == 1 ? "its 1 bar needs" : Format("its %u bars need", bars);
}

// What one pattern's events say, up to its end event.
struct EventScan {
    // Empty when the events run out first; the other fields then cover the whole list.
    std::optional<std::size_t> EndIndex;
    std::uint64_t Ticks = 0;
    std::size_t Notes = 0;
    // Faults are counted and only the first one's index is kept, so that a pattern full of bad
    // bytes gives one line and not hundreds.
    std::size_t BadKeys = 0;
    std::size_t FirstBadKey = 0;
    std::size_t BadVelocities = 0;
    std::size_t FirstBadVelocity = 0;
};

EventScan ScanEvents(const std::vector<PatternEvent>& events) {
    EventScan scan;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const PatternEvent& event = events[i];
        // Added before the test for the end event, because that event's own delta is part of the
        // pattern's length.
        scan.Ticks += event.Delta;
        if (event.Key == EndOfPatternCode) {
            scan.EndIndex = i;
            break;
        }
        // Has to come before the range test: the extension code is above 127 and would count as a
        // bad key. The event's delta is already added, so only its value is turned into ticks
        // here.
        if (event.Key == TimeExtensionCode) {
            scan.Ticks += RestTicks(0, event.Value);
        } else if (event.Key > MaxMidiValue) {
            if (scan.BadKeys++ == 0)
                scan.FirstBadKey = i;
        } else if (event.Value > MaxMidiValue) {
            // Reached only with a valid key, so one event is never counted under both faults. A
            // velocity of 0 is neither a fault nor a note.
            if (scan.BadVelocities++ == 0)
                scan.FirstBadVelocity = i;
        } else if (event.Value > 0) {
            ++scan.Notes;
        }
    }
    return scan;
}

// For a count of 4 this gives " (and 3 more)", for 0 or 1 nothing.
std::string MoreText(std::size_t count) {
    return count > 1 ? Format(" (and %zu more)", count - 1) : std::string();
}

// Holds the state of one check. Run moves the report out at the end, so an object serves for a
// single run. The methods index the file without testing its size themselves; they depend on Run
// calling them only once the header, or the header and table, are known to be there.
class CkfChecker {
public:
    explicit CkfChecker(std::span<const std::uint8_t> file)
        : m_file(file), m_dataEnd(std::min(file.size(), MaxCkfFileSize)) {}
    CkfReport Run();

private:
    void CheckHeader();
    void CheckZeros(ByteRange range, std::size_t base, const char* where);
    void CheckBodySizes();
    void ReadTable();
    void ReadSectionBlock(int j);
    void CheckSetting(int j, int p);
    void ReadPatterns();
    void AddContentEnd(std::vector<std::uint32_t>& ends, std::size_t k, std::uint32_t offset) const;
    std::optional<std::size_t> NextBound(std::size_t k, std::size_t begin) const;
    std::size_t DecodePattern(int j, int p, std::size_t begin, std::size_t end, bool lenient);
    void ReportEventFaults(int j, int p, const CkfPartReport& part, const EventScan& scan);
    void CheckTrailer(int j, int p, const CkfPartReport& part, std::size_t endIndex, std::size_t content);
    void CheckLength(int j, int p, const CkfPartReport& part);

    // The caller must make sure that both bytes exist; it is used only for fields inside the
    // section table.
    std::uint16_t Le16(std::size_t at) const {
        return static_cast<std::uint16_t>(m_file[at] | (m_file[at + 1] << 8));
    }
    CkfPartReport& Part(int j, int p) {
        return m_report.Sections[static_cast<std::size_t>(j)].Parts[static_cast<std::size_t>(p)];
    }
    void Problem(std::string text) { m_report.Problems.push_back(std::move(text)); }
    void PartProblem(int j, int p, const std::string& text) {
        Problem(Format("%s / %s: %s", CkfSectionNames[j], CkfPartNames[p], text.c_str()));
    }

    // A view, not a copy: the bytes must stay alive while the checker runs.
    std::span<const std::uint8_t> m_file;
    std::size_t m_dataEnd; // patterns are decoded up to here, never further
    CkfReport m_report;
};

CkfReport CkfChecker::Run() {
    m_report.FileSize = m_file.size();
    if (m_file.size() < CkfPatternDataOffset)
        Problem(Format("file is %zu bytes, shorter than the %zu bytes of header and section table",
                       m_file.size(), CkfPatternDataOffset));
    // A file of 64 to 603 bytes still has its header checked, so the report holds those faults
    // besides the one about its size.
    if (m_file.size() >= CkfHeaderSize) {
        m_report.HasHeader = true;
        CheckHeader();
    }
    if (m_file.size() < CkfPatternDataOffset)
        return std::move(m_report);
    m_report.HasTable = true;
    // Goes before CheckBodySizes, which compares the table's copy of the body size.
    ReadTable();
    CheckBodySizes();
    // All ten blocks are read before any pattern, because a pattern's end is found from the offset
    // of the next part, which may belong to the next section.
    for (int j = 0; j < CkfSections; ++j)
        ReadSectionBlock(j);
    ReadPatterns();
    return std::move(m_report);
}

void CkfChecker::CheckHeader() {
    // Compares 15 characters; the string's terminating zero is left to the zero ranges.
    if (!std::equal(Magic, Magic + MagicSize, m_file.begin()))
        Problem(Format("header does not begin with \"%s\"", Magic));
    for (const ByteRange& range : HeaderZeroRanges)
        CheckZeros(range, 0, "header");
    for (const FixedByte& fixed : HeaderFixedBytes) {
        if (m_file[fixed.Offset] != fixed.Value)
            Problem(Format("header byte %zu is 0x%.2X, expected 0x%.2X", fixed.Offset, m_file[fixed.Offset],
                           fixed.Value));
    }
    m_report.HeaderBodySize =
        static_cast<std::uint16_t>((m_file[HeaderBodySizeAt] << 8) | m_file[HeaderBodySizeAt + 1]);
}

// Reports only the first byte that is not zero in a range. Positions in the message are counted
// from base: the table's zero bytes are named 12 to 17, though they lie at 76 to 81 in the file.
void CkfChecker::CheckZeros(ByteRange range, std::size_t base, const char* where) {
    for (std::size_t at = range.Begin; at < range.End; ++at) {
        if (m_file[base + at] != 0) {
            Problem(Format("%s bytes %zu to %zu are not all zero (byte %zu is 0x%.2X)", where, range.Begin,
                           range.End - 1, at, m_file[base + at]));
            return;
        }
    }
}

void CkfChecker::CheckBodySizes() {
    // Only the low 16 bits of the body size fit its fields.
    const auto expected = static_cast<std::uint16_t>((m_file.size() - CkfHeaderSize) % OffsetModulus);
    if (m_report.HeaderBodySize != expected)
        Problem(Format("body size %u in the header, but %u bytes follow the header", m_report.HeaderBodySize,
                       expected));
    if (m_report.TableBodySize != expected)
        Problem(Format("body size %u in the section table, but %u bytes follow the header",
                       m_report.TableBodySize, expected));
    // Needed besides the two comparisons, since a wrapped size can match: a file of 65636 bytes
    // has a body of 65572, and both fields could rightly hold 36.
    if (m_file.size() > MaxCkfFileSize)
        Problem(Format("pattern data of %zu bytes, more than the %zu bytes a CKF file can hold",
                       m_file.size() - CkfPatternDataOffset, MaxCkfPatternBytes));
}

void CkfChecker::ReadTable() {
    const std::size_t table = CkfHeaderSize;
    m_report.TableBodySize = Le16(table + TableBodySizeAt);
    // A name of eight characters has no zero after it, so the loop also stops at the field's size.
    for (std::size_t i = 0; i < StyleNameSize && m_file[table + StyleNameAt + i] != 0; ++i)
        m_report.StyleName += static_cast<char>(m_file[table + StyleNameAt + i]);
    m_report.Tempo = m_file[table + TempoAt];
    // For example 0x1B is 3/8: shifted right by three it gives 3, and its low three bits, 3, give
    // 1 << 3 = 8.
    const std::uint8_t timeSig = m_file[table + TimeSignatureAt];
    m_report.TimeSignatureByte = timeSig;
    m_report.TimeSigNum = static_cast<std::uint32_t>(timeSig >> TimeSigNumShift);
    m_report.TimeSigDen = 1u << (timeSig & TimeSigPowerMask);
    // Happens for byte values below 8. CheckLength then skips the patterns, as there is no bar to
    // measure them by.
    if (m_report.TimeSigNum == 0)
        Problem(Format("time signature byte 0x%.2X gives %u/%u, a bar without beats", timeSig,
                       m_report.TimeSigNum, m_report.TimeSigDen));
    CheckZeros(TableZeroRange, table, "section table");
    if (m_file[table + TableEndMarkAt] != TableEndMark || m_file[table + TableEndMarkAt + 1] != TableEndMark)
        Problem(Format("section table ends with %.2X %.2X, expected FF FF", m_file[table + TableEndMarkAt],
                       m_file[table + TableEndMarkAt + 1]));
}

// A block is 2 bytes of bar count, 5 x 8 bytes of settings and 5 x 2 bytes of offsets, 52 in all.
// Ten of them from table byte 18 end at 538, where the end mark begins.
void CkfChecker::ReadSectionBlock(int j) {
    const std::size_t block =
        CkfHeaderSize + SectionBlocksAt + static_cast<std::size_t>(j) * SectionBlockSize;
    CkfSectionReport& section = m_report.Sections[static_cast<std::size_t>(j)];
    section.Bars = Le16(block);
    if (section.Bars == 0 || section.Bars > MaxBars)
        Problem(Format("%s: bar count %u, expected 1 to %u", CkfSectionNames[j], section.Bars, MaxBars));
    for (int p = 0; p < CkfParts; ++p) {
        const std::uint8_t* s =
            &m_file[block + BlockSettingsAt + static_cast<std::size_t>(p) * PartSettingSize];
        CkfPartReport& part = Part(j, p);
        // The bytes are taken in the order in which the writer's PutSettings puts them; the two
        // must stay in step.
        part.Setting = PartSetting{s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]};
        part.Offset = Le16(block + BlockOffsetsAt + static_cast<std::size_t>(p) * 2);
        CheckSetting(j, p);
    }
}

void CkfChecker::CheckSetting(int j, int p) {
    const PartSetting& setting = Part(j, p).Setting;
    const struct {
        const char* Name;
        std::uint8_t Value;
    } midiValues[] = {{"Tone", setting.Tone}, {"Bank", setting.Bank},     {"Volume", setting.Volume},
                      {"Pane", setting.Pane}, {"Reverb", setting.Reverb}, {"Chorus", setting.Chorus}};
    for (const auto& field : midiValues) {
        if (field.Value > MaxMidiValue)
            PartProblem(j, p, Format("%s %u is above %u", field.Name, field.Value, MaxMidiValue));
    }
    if (std::find(std::begin(KnownTables), std::end(KnownTables), setting.Table) == std::end(KnownTables))
        PartProblem(j, p, Format("Table %u is not one of 0, 1, 2, 6, 7, 9, 11", setting.Table));
    if ((setting.Break & BreakUnusedBits) != 0)
        PartProblem(j, p, Format("Break 0x%.2X has bits 1 to 3 set", setting.Break));
    // 0xB0 holds pitch class 11 and passes, 0xC0 holds 12 and does not.
    if ((setting.Break >> BreakPitchShift) > MaxBreakPitchClass)
        PartProblem(j, p,
                    Format("Break 0x%.2X holds pitch class %u, above %u", setting.Break,
                           setting.Break >> BreakPitchShift, MaxBreakPitchClass));
}

// Each stream must begin where the content of the one before it ends. After a wrong offset
// both the place the table gives and the place the stream belonged are followed, so that one
// bad offset is reported once and the streams after it are still checked.
void CkfChecker::ReadPatterns() {
    // Where the current stream may begin. Empty means that no place could be worked out for it,
    // and then any offset is taken.
    std::vector<std::uint32_t> accepted = {0};
    for (std::size_t k = 0; k < StreamCount; ++k) {
        // Streams are numbered section by section: with five parts, stream 7 is part 2 of section
        // 1.
        const int j = static_cast<int>(k) / CkfParts;
        const int p = static_cast<int>(k) % CkfParts;
        const CkfPartReport& part = Part(j, p);
        const bool offsetOk =
            accepted.empty() || std::find(accepted.begin(), accepted.end(), part.Offset) != accepted.end();
        if (!offsetOk)
            PartProblem(j, p,
                        k == 0 ? Format("offset %u, the first pattern begins at 0", part.Offset)
                               : Format("offset %u, the pattern before it ends at %u", part.Offset,
                                        accepted.front()));
        // Suppose patterns of 12 bytes at 0, 12 and 24, and the second offset reads 20. That is
        // reported once; following the expected place 12 gives 24, so the third offset is
        // accepted. The expected place goes in first, which makes it the one that front() names in
        // a message.
        std::vector<std::uint32_t> next;
        if (!offsetOk)
            AddContentEnd(next, k, accepted.front());
        const std::size_t begin = CkfPatternDataOffset + part.Offset;
        if (begin >= m_dataEnd) {
            // Nothing is decoded here, so the part keeps a size of 0 and no events.
            PartProblem(j, p,
                        Format("offset %u is at or beyond the end of the %zu bytes of pattern data",
                               part.Offset, m_dataEnd - CkfPatternDataOffset));
        } else {
            const std::optional<std::size_t> bound = NextBound(k, begin);
            // With a wrong offset or no usable bound, the bytes after the content may belong to
            // other patterns and are not held against this one. The last stream is always taken in
            // full, so that bytes left over at the end of the file are found.
            const bool lenient = k + 1 < StreamCount && (!offsetOk || !bound);
            const std::size_t content = DecodePattern(j, p, begin, bound.value_or(m_dataEnd), lenient);
            next.push_back(static_cast<std::uint32_t>((part.Offset + content) % OffsetModulus));
        }
        accepted = std::move(next);
    }
}

// Adds where the content of stream k would end if it began at offset.
void CkfChecker::AddContentEnd(std::vector<std::uint32_t>& ends, std::size_t k, std::uint32_t offset) const {
    const std::size_t begin = CkfPatternDataOffset + offset;
    // Adds nothing when the place lies past the data; this only looks for a place and reports no
    // fault.
    if (begin >= m_dataEnd)
        return;
    const std::size_t content = ContentSize(m_file, begin, NextBound(k, begin).value_or(m_dataEnd));
    ends.push_back(static_cast<std::uint32_t>((offset + content) % OffsetModulus));
}

// A pattern reaches to the next stream's offset and the last one to the end of the file. An
// offset before begin or past the file bounds nothing.
std::optional<std::size_t> CkfChecker::NextBound(std::size_t k, std::size_t begin) const {
    if (k + 1 == StreamCount)
        return m_dataEnd;
    const std::size_t j = (k + 1) / static_cast<std::size_t>(CkfParts);
    const std::size_t p = (k + 1) % static_cast<std::size_t>(CkfParts);
    const std::size_t next = CkfPatternDataOffset + m_report.Sections[j].Parts[p].Offset;
    // An offset equal to begin does count: the pattern is then empty and is reported as having no
    // end event.
    if (next < begin || next > m_dataEnd)
        return std::nullopt;
    return next;
}

// Decodes the bytes [begin, end) as one pattern, or only its content when the offsets give it
// no trustworthy end, and returns the size of its content.
std::size_t CkfChecker::DecodePattern(int j, int p, std::size_t begin, std::size_t end, bool lenient) {
    // Returned in place of Size. The bound comes from the next offset itself, so checking that
    // offset against Size would always agree; the content depends on the events alone.
    const std::size_t content = ContentSize(m_file, begin, end);
    if (lenient)
        end = begin + content;
    CkfPartReport& part = Part(j, p);
    part.Size = end - begin;
    part.Events.reserve(part.Size / PatternEventSize);
    ForEachPatternEvent(m_file.subspan(begin, end - begin),
                        [&](const PatternEvent& event) { part.Events.push_back(event); });
    if (part.Size % EventPairSize != 0)
        PartProblem(j, p,
                    Format("pattern size %zu bytes is not a multiple of %zu", part.Size, EventPairSize));
    const EventScan scan = ScanEvents(part.Events);
    part.Notes = scan.Notes;
    part.LengthTicks = scan.Ticks;
    part.HasEndEvent = scan.EndIndex.has_value();
    ReportEventFaults(j, p, part, scan);
    // Without an end event there is no trailer to look for and no final length, so the remaining
    // checks are left out.
    if (!scan.EndIndex) {
        PartProblem(j, p, Format("no end event (0x%.2X) in its %zu bytes", EndOfPatternCode, part.Size));
        return content;
    }
    CheckTrailer(j, p, part, *scan.EndIndex, content);
    CheckLength(j, p, part);
    return content;
}

void CkfChecker::ReportEventFaults(int j, int p, const CkfPartReport& part, const EventScan& scan) {
    // Event numbers in these messages count from 0 within the pattern.
    if (scan.BadKeys > 0)
        PartProblem(j, p,
                    Format("event %zu has key byte 0x%.2X%s", scan.FirstBadKey,
                           part.Events[scan.FirstBadKey].Key, MoreText(scan.BadKeys).c_str()));
    if (scan.BadVelocities > 0) {
        const PatternEvent& event = part.Events[scan.FirstBadVelocity];
        PartProblem(j, p,
                    Format("event %zu (key %u) has velocity %u%s", scan.FirstBadVelocity, event.Key,
                           event.Value, MoreText(scan.BadVelocities).c_str()));
    }
    if (scan.EndIndex && part.Events[*scan.EndIndex].Value != 0)
        PartProblem(j, p, Format("end event value %u, expected 0", part.Events[*scan.EndIndex].Value));
}

// After the end event only one filler may follow, and only when it makes the count even.
void CkfChecker::CheckTrailer(int j, int p, const CkfPartReport& part, std::size_t endIndex,
                              std::size_t content) {
    // An end event at index 2 closes three events, an odd number, so a filler must make it four.
    // At index 3 the count is even already, and a filler would be a fault.
    const std::size_t closed = endIndex + 1;
    const bool hasFiller = content > closed * PatternEventSize;
    const bool needsFiller = closed % 2 != 0;
    if (needsFiller && !hasFiller)
        PartProblem(j, p, Format("%zu events up to the end event and no filler 00 FF 00 after it", closed));
    if (!needsFiller && hasFiller)
        PartProblem(j, p, Format("a filler follows an even number (%zu) of events", closed));
    // Cannot happen after a lenient decode, which cuts the pattern to its content.
    if (part.Size > content)
        PartProblem(
            j, p,
            Format("%zu bytes follow its end event%s", part.Size - content, hasFiller ? " and filler" : ""));
}

void CkfChecker::CheckLength(int j, int p, const CkfPartReport& part) {
    const std::uint32_t bars = m_report.Sections[static_cast<std::size_t>(j)].Bars;
    // A bad bar count or time signature is reported once, not again for each of its patterns.
    if (bars == 0 || bars > MaxBars || m_report.TimeSigNum == 0)
        return;
    // In 3/4 a bar has 384 / 4 x 3 = 288 ticks, so two bars need 576. The length must match
    // exactly: too short is as much a fault as too long.
    const std::uint64_t needed = std::uint64_t{CkfBarTicks(m_report.TimeSigNum, m_report.TimeSigDen)} * bars;
    if (part.LengthTicks != needed)
        PartProblem(j, p,
                    Format("pattern length %llu ticks, %s %llu",
                           static_cast<unsigned long long>(part.LengthTicks), BarsNeed(bars).c_str(),
                           static_cast<unsigned long long>(needed)));
}

} // namespace

CkfReport ReadCkf(std::span<const std::uint8_t> file) {
    return CkfChecker(file).Run();
}

// Either sign is enough, so a .ckf name is accepted whatever the file holds; finding faults is
// left to ReadCkf. The size test keeps the comparison from reading past a shorter file.
bool IsCkfFile(std::string_view path, std::span<const std::uint8_t> bytes) {
    return HasExtension(path, CkfExtension) ||
           (bytes.size() >= MagicSize && std::equal(Magic, Magic + MagicSize, bytes.begin()));
}

} // namespace vorelin
