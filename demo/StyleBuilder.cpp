/*
 * Assembles a style file in memory: a MIDI header, one track and, when groups were added, a CASM
 * chunk behind the track. The event methods encode their bytes straight onto the end of the track,
 * so callers add events in time order, each delta counted from the event before. Groups and
 * trailer bytes collect in buffers of their own, and Build wraps everything in chunks. Nothing
 * ends the track by itself, so EndOfTrack has to be the last track call.
 */
#include "demo/StyleBuilder.h"

namespace vorelin::demo {

namespace {
// The shift is signed so that it can drop below 0 and end the loop.
void AppendBigEndian32(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The id takes exactly four bytes, cut or padded with spaces. The length counts the data alone,
// without the eight bytes of id and length.
void AppendChunk(Bytes& out, const std::string& id, const Bytes& data) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(
            i < static_cast<int>(id.size()) ? id[static_cast<std::size_t>(i)] : ' '));
    AppendBigEndian32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

// Both kinds of table share bytes 0 to 19 and differ in size and in where the settings begin. The
// size must reach past settingsAt + 5. Bytes not set here stay 0, among them the rest of a short
// name; a name is cut after 8 characters.
CasmChunk PartTable(const char* id, std::size_t size, std::size_t settingsAt, std::uint8_t source,
                    const std::string& name, std::uint8_t dest, std::uint8_t root, std::uint8_t type,
                    const std::array<std::uint8_t, 6>& settings) {
    Bytes data(size, 0);
    data[0] = source;
    for (std::size_t i = 0; i < 8 && i < name.size(); ++i)
        data[1 + i] = static_cast<std::uint8_t>(name[i]);
    data[9] = dest;
    data[18] = root;
    data[19] = type;
    for (std::size_t i = 0; i < 6; ++i)
        data[settingsAt + i] = settings[i];
    return {id, data};
}
} // namespace

Bytes EncodeVarLen(std::uint32_t value) {
    Bytes groups{static_cast<std::uint8_t>(value & 0x7F)};
    // Seven bits per byte, lowest group last, with the top bit set on all but the last: 480 leaves
    // 0x60, then 3 goes in front as 0x83, giving 83 60. Zero still gives one byte.
    while ((value >>= 7) != 0)
        groups.insert(groups.begin(), static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
    return groups;
}

CasmChunk Ctab(std::uint8_t source, const std::string& name, std::uint8_t dest, std::uint8_t root,
               std::uint8_t type, std::array<std::uint8_t, 6> settings) {
    return PartTable("Ctab", 27, 20, source, name, dest, root, type, settings);
}

CasmChunk Ctb2(std::uint8_t source, const std::string& name, std::uint8_t dest, std::uint8_t root,
               std::uint8_t type, std::array<std::uint8_t, 6> settings) {
    CasmChunk chunk = PartTable("Ctb2", 47, 28, source, name, dest, root, type, settings);
    chunk.Data[21] = 127; // note range of the middle set: the whole keyboard
    return chunk;
}

// Works on its own copy of the table, which must hold at least 18 bytes.
CasmChunk PlayingOn(CasmChunk table, std::uint64_t chords, std::uint16_t roots) {
    constexpr std::size_t NoteMute = 11;
    constexpr std::size_t ChordMute = 13;
    constexpr std::size_t ChordMuteSize = 5;
    table.Data[NoteMute] = static_cast<std::uint8_t>(roots >> 8);
    table.Data[NoteMute + 1] = static_cast<std::uint8_t>(roots);
    // Highest byte first: bit 34 of chords lands in byte 13 as bit 2, and bits from 40 up are
    // dropped.
    for (std::size_t i = 0; i < ChordMuteSize; ++i)
        table.Data[ChordMute + i] = static_cast<std::uint8_t>(chords >> (8 * (ChordMuteSize - 1 - i)));
    return table;
}

// Adds no delta time, so the bytes must bring their own.
StyleBuilder& StyleBuilder::Raw(std::initializer_list<std::uint8_t> bytes) {
    m_track.insert(m_track.end(), bytes.begin(), bytes.end());
    return *this;
}

StyleBuilder& StyleBuilder::Event(std::uint32_t delta, std::initializer_list<std::uint8_t> bytes) {
    // The explicit Bytes picks the other overload; passing the list on as it is would call this
    // one again without end.
    return Event(delta, Bytes(bytes));
}

StyleBuilder& StyleBuilder::Event(std::uint32_t delta, const Bytes& bytes) {
    const Bytes time = EncodeVarLen(delta);
    m_track.insert(m_track.end(), time.begin(), time.end());
    m_track.insert(m_track.end(), bytes.begin(), bytes.end());
    return *this;
}

StyleBuilder& StyleBuilder::Meta(std::uint32_t delta, std::uint8_t type, const Bytes& data) {
    Bytes event{0xFF, type};
    const Bytes length = EncodeVarLen(static_cast<std::uint32_t>(data.size()));
    event.insert(event.end(), length.begin(), length.end());
    event.insert(event.end(), data.begin(), data.end());
    return Event(delta, event);
}

StyleBuilder& StyleBuilder::Text(std::uint32_t delta, std::uint8_t type, const std::string& text) {
    return Meta(delta, type, Bytes(text.begin(), text.end()));
}

StyleBuilder& StyleBuilder::TimeSignature(std::uint32_t delta, std::uint8_t numerator,
                                          std::uint8_t denominatorPower) {
    return Meta(delta, 0x58, {numerator, denominatorPower, 24, 8});
}

// Three bytes hold the tempo, so it must stay below 0x1000000; 500000 becomes 07 A1 20.
StyleBuilder& StyleBuilder::Tempo(std::uint32_t delta, std::uint32_t microsecondsPerQuarter) {
    return Meta(delta, 0x51,
                {static_cast<std::uint8_t>(microsecondsPerQuarter >> 16),
                 static_cast<std::uint8_t>(microsecondsPerQuarter >> 8),
                 static_cast<std::uint8_t>(microsecondsPerQuarter)});
}

// The channel counts from 0 and must stay below 16, or it would alter the event kind in the upper
// half of the status byte.
StyleBuilder& StyleBuilder::NoteOn(std::uint32_t delta, std::uint8_t channel, std::uint8_t key,
                                   std::uint8_t velocity) {
    return Event(delta, {static_cast<std::uint8_t>(0x90 | channel), key, velocity});
}

StyleBuilder& StyleBuilder::NoteOff(std::uint32_t delta, std::uint8_t channel, std::uint8_t key,
                                    std::uint8_t velocity) {
    return Event(delta, {static_cast<std::uint8_t>(0x80 | channel), key, velocity});
}

StyleBuilder& StyleBuilder::Program(std::uint32_t delta, std::uint8_t channel, std::uint8_t program) {
    return Event(delta, {static_cast<std::uint8_t>(0xC0 | channel), program});
}

StyleBuilder& StyleBuilder::Controller(std::uint32_t delta, std::uint8_t channel, std::uint8_t controller,
                                       std::uint8_t value) {
    return Event(delta, {static_cast<std::uint8_t>(0xB0 | channel), controller, value});
}

StyleBuilder& StyleBuilder::Group(const std::string& sectionList, std::vector<CasmChunk> chunks) {
    m_groups.push_back({sectionList, std::move(chunks)});
    return *this;
}

StyleBuilder& StyleBuilder::Trailer(const Bytes& bytes) {
    m_trailer.insert(m_trailer.end(), bytes.begin(), bytes.end());
    return *this;
}

Bytes StyleBuilder::Build() const {
    Bytes file;
    // Format 0 with one track, then the division, high byte first: 480 gives 01 E0.
    AppendChunk(
        file, "MThd",
        {0, 0, 0, 1, static_cast<std::uint8_t>(m_division >> 8), static_cast<std::uint8_t>(m_division)});
    AppendChunk(file, "MTrk", m_track);
    if (!m_groups.empty()) {
        Bytes casm;
        // Built from the inside out, because each chunk's length precedes its data.
        for (const auto& group : m_groups) {
            Bytes body;
            AppendChunk(body, "Sdec", Bytes(group.SectionList.begin(), group.SectionList.end()));
            for (const auto& chunk : group.Chunks)
                AppendChunk(body, chunk.Id, chunk.Data);
            AppendChunk(casm, "CSEG", body);
        }
        AppendChunk(file, "CASM", casm);
    }
    file.insert(file.end(), m_trailer.begin(), m_trailer.end());
    return file;
}

} // namespace vorelin::demo
