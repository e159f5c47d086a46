#include "style/CasmReader.h"

#include "workspace/Texts.h"

#include <algorithm>
#include <string>

namespace vorelin {

namespace {

constexpr std::size_t ChunkHeaderSize = 8;
constexpr std::size_t IdSize = 4;
constexpr std::size_t PartNameSize = 8;

// Where the six settings (transposition rule and table, high key, note limits, retrigger rule)
// sit in each kind of part table. The newer kind keeps two note-range bytes after the chord
// type and then three sets of six; the middle set holds what the older kind holds.
constexpr std::size_t CtabSettingsAt = 20;
constexpr std::size_t Ctb2SettingsAt = 28;
constexpr std::size_t ExtraByteCount = 6;

namespace PartTable {
constexpr std::size_t SourceChannel = 0;
constexpr std::size_t Name = 1;
constexpr std::size_t DestChannel = 9;
constexpr std::size_t NoteMute = 11;  // 2 bytes, most significant first
constexpr std::size_t ChordMute = 13; // 5 bytes, most significant first
constexpr std::size_t NoteMuteSize = 2;
constexpr std::size_t ChordMuteSize = 5;
constexpr std::size_t ChordRoot = 18;
constexpr std::size_t ChordType = 19;
} // namespace PartTable

// The bits of a mute field: set for what the part plays on.
std::uint64_t MuteBits(const std::uint8_t* bytes, std::size_t size) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < size; ++i)
        bits = bits << 8 | bytes[i];
    return bits;
}

struct ChunkHeader {
    std::string Id;
    std::uint32_t Length = 0;
};

bool ReadChunkHeader(ByteReader& file, ChunkHeader& header) {
    std::uint8_t bytes[ChunkHeaderSize];
    if (!file.ReadBlock(bytes, sizeof bytes))
        return false;
    header.Id.assign(bytes, bytes + IdSize);
    header.Length = BigEndian32(bytes + IdSize);
    return true;
}

std::string HeaderLine(const ChunkHeader& header) {
    return header.Id + " : " + std::to_string(header.Length);
}

// The section names a group applies to, held whole up to its first zero byte.
std::string ReadSectionList(ByteReader& file, std::uint32_t length) {
    const std::size_t start = file.Position();
    std::string text;
    file.ReadUpTo(text, length);
    text.resize(std::min(text.size(), text.find('\0')));
    file.Seek(static_cast<std::uint64_t>(start) + length);
    return text;
}

bool IsIntroOrEnding(const std::string& name) {
    static const char* const Names[] = {"Intro A", "Intro B", "Intro C", "Ending A", "Ending B", "Ending C"};
    return std::any_of(std::begin(Names), std::end(Names), [&](const char* n) { return name == n; });
}

// The CKF table code for a chord type: bass parts (destination 10) and chord parts differ.
std::uint8_t TableCode(std::uint8_t chordType, std::uint8_t dest, std::uint8_t current) {
    const bool bass = dest == 10;
    if (chordType <= 7 || (chordType >= 22 && chordType <= 34))
        return bass ? 0 : 2;
    if (chordType <= 19)
        return bass ? 9 : 7;
    if (chordType <= 21)
        return bass ? 1 : 6;
    return current;
}

void StorePartTable(Workspace& ws, const std::string& sectionList, const std::uint8_t* data,
                    std::size_t settingsAt) {
    const std::uint8_t c = data[PartTable::SourceChannel];
    if (!IsChannel(c))
        return; // outside the tables: a damaged entry
    const char* nameStart = reinterpret_cast<const char*>(data + PartTable::Name);
    const std::string name(nameStart, std::find(nameStart, nameStart + PartNameSize, '\0'));
    for (int s = 0; s < MaxStyleSections; ++s) {
        const std::string& section = ws.SectionNames[s];
        if (section.empty() || sectionList.find(section) == std::string::npos)
            continue;
        ws.PartNames[s][c] = name;
        ttrack& entry = ws.StyleParts[s][c];
        entry.SourceChannel = c;
        entry.PartName = ws.PartNames[s][c];
        entry.DestChannel = data[PartTable::DestChannel];
        entry.ChordRoot = data[PartTable::ChordRoot];
        entry.ChordType = data[PartTable::ChordType];
        entry.PlaysOnChords = MuteBits(data + PartTable::ChordMute, PartTable::ChordMuteSize);
        entry.PlaysOnRoots =
            static_cast<std::uint16_t>(MuteBits(data + PartTable::NoteMute, PartTable::NoteMuteSize));
        std::copy_n(data + settingsAt, ExtraByteCount, entry.ExtraBytes.begin());
        ClassifyPart(ws, s, c);
    }
}

// Reads one chunk of a group; only the two kinds of part table are stored, every other
// chunk is stepped over by its length.
bool ReadGroupChunk(Workspace& ws, ByteReader& file, const std::string& sectionList) {
    ChunkHeader header;
    if (!ReadChunkHeader(file, header))
        return false;
    const std::size_t dataStart = file.Position();
    const std::size_t settingsAt = header.Id == "Ctab"   ? CtabSettingsAt
                                   : header.Id == "Ctb2" ? Ctb2SettingsAt
                                                         : 0;
    if (settingsAt != 0) {
        // A table shorter than its kind gives 0 for the bytes it lacks.
        const std::uint64_t wanted = std::min<std::uint64_t>(header.Length, settingsAt + ExtraByteCount);
        std::string bytes;
        if (file.ReadUpTo(bytes, wanted) < wanted)
            return false; // the file ends inside the table
        bytes.resize(settingsAt + ExtraByteCount, '\0');
        StorePartTable(ws, sectionList, reinterpret_cast<const std::uint8_t*>(bytes.data()), settingsAt);
    }
    file.Seek(static_cast<std::uint64_t>(dataStart) + header.Length);
    return true;
}

} // namespace

std::uint32_t BigEndian32(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | static_cast<std::uint32_t>(bytes[3]);
}

bool ReadCasm(Workspace& ws, UiServices& ui, ByteReader& file) {
    ws.LoadLog.clear();
    ChunkHeader casm;
    if (!ReadChunkHeader(file, casm) || casm.Id != "CASM") {
        ui.ShowMessage(Texts::CasmNotFound);
        return false;
    }
    const std::uint64_t casmEnd = static_cast<std::uint64_t>(file.Position()) + casm.Length;
    ws.LoadLog.push_back(HeaderLine(casm));
    // Every chunk read moves the position on by at least its header, so both loops end;
    // a file that ends early stops them at its end.
    while (file.Position() < casmEnd) {
        ChunkHeader group;
        ChunkHeader list;
        if (!ReadChunkHeader(file, group))
            return true;
        const std::uint64_t groupEnd = static_cast<std::uint64_t>(file.Position()) + group.Length;
        ws.LoadLog.push_back(HeaderLine(group));
        if (!ReadChunkHeader(file, list))
            return true;
        ws.LoadLog.push_back(HeaderLine(list));
        const std::string sectionList = ReadSectionList(file, list.Length);
        ws.LoadLog.push_back("** " + sectionList + " **");
        while (file.Position() < groupEnd)
            if (!ReadGroupChunk(ws, file, sectionList))
                return true;
    }
    return true;
}

void ClassifyPart(Workspace& ws, int s, int c) {
    if (ws.NoteOnCounts[s][c] == 0)
        return;
    const ttrack& entry = ws.StyleParts[s][c];
    PartSetting& setting = ws.ChannelSettings[s][c];
    if (IsRhythmDestination(entry.DestChannel)) {
        setting.Break = 0;
        setting.Tone = 0;
        setting.Table = 0;
        return;
    }
    const int breakFlag = entry.ExtraBytes[5] == 0 ? 1 : 0;
    setting.Break = static_cast<std::uint8_t>((entry.ExtraBytes[3] % 12) * 16 + breakFlag);
    setting.Bank = 64;
    if (entry.DestChannel >= 10)
        setting.Table = TableCode(entry.ChordType, entry.DestChannel, setting.Table);
    if (IsIntroOrEnding(ws.SectionNames[s]))
        setting.Table = 11;
}

} // namespace vorelin
