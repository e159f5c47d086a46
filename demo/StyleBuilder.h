#pragma once
// Builds small style files in code, so each fixture shows exactly what it tests.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace vorelin::demo {

using Bytes = std::vector<std::uint8_t>;

Bytes EncodeVarLen(std::uint32_t value);

// One chunk inside a CASM group: an id and its data.
struct CasmChunk {
    std::string Id;
    Bytes Data;
};

// A part table of the older kind (27 data bytes, settings in bytes 20 to 25).
CasmChunk Ctab(std::uint8_t source, const std::string& name, std::uint8_t dest, std::uint8_t root = 0,
               std::uint8_t type = 0, std::array<std::uint8_t, 6> settings = {0, 0, 0, 0, 127, 1});
// A part table of the newer kind (47 data bytes, the middle settings set in bytes 28 to 33).
CasmChunk Ctb2(std::uint8_t source, const std::string& name, std::uint8_t dest, std::uint8_t root = 0,
               std::uint8_t type = 0, std::array<std::uint8_t, 6> settings = {0, 0, 0, 0, 127, 1});

// The part table with the chords (bit n for chord type n, bit 34 for no chord held) and the roots
// (bit n for root n) its channel plays on, in the table's mute bytes.
CasmChunk PlayingOn(CasmChunk table, std::uint64_t chords, std::uint16_t roots = 0xFFF);

class StyleBuilder {
public:
    explicit StyleBuilder(std::uint16_t division = 480) : m_division(division) {}

    // Track events: each takes the delta time before it.
    StyleBuilder& Raw(std::initializer_list<std::uint8_t> bytes);
    StyleBuilder& Event(std::uint32_t delta, std::initializer_list<std::uint8_t> bytes);
    StyleBuilder& Event(std::uint32_t delta, const Bytes& bytes);
    StyleBuilder& Meta(std::uint32_t delta, std::uint8_t type, const Bytes& data);
    StyleBuilder& Text(std::uint32_t delta, std::uint8_t type, const std::string& text);
    StyleBuilder& Marker(std::uint32_t delta, const std::string& name) { return Text(delta, 0x06, name); }
    StyleBuilder& TimeSignature(std::uint32_t delta, std::uint8_t numerator, std::uint8_t denominatorPower);
    StyleBuilder& Tempo(std::uint32_t delta, std::uint32_t microsecondsPerQuarter);
    StyleBuilder& NoteOn(std::uint32_t delta, std::uint8_t channel, std::uint8_t key, std::uint8_t velocity);
    StyleBuilder& NoteOff(std::uint32_t delta, std::uint8_t channel, std::uint8_t key,
                          std::uint8_t velocity = 0);
    StyleBuilder& Program(std::uint32_t delta, std::uint8_t channel, std::uint8_t program);
    StyleBuilder& Controller(std::uint32_t delta, std::uint8_t channel, std::uint8_t controller,
                             std::uint8_t value);
    StyleBuilder& EndOfTrack(std::uint32_t delta = 0) { return Meta(delta, 0x2F, {}); }

    // CASM groups, in order. Without any group no CASM chunk is written.
    StyleBuilder& Group(const std::string& sectionList, std::vector<CasmChunk> chunks);
    // Bytes written after the CASM chunk (other chunks of a real style).
    StyleBuilder& Trailer(const Bytes& bytes);

    Bytes Build() const;

private:
    struct GroupData {
        std::string SectionList;
        std::vector<CasmChunk> Chunks;
    };
    std::uint16_t m_division;
    Bytes m_track;
    std::vector<GroupData> m_groups;
    Bytes m_trailer;
};

} // namespace vorelin::demo
