// fuzz_seeds DIR [STYLE.sty...]: writes the generated seed styles for fuzz_load_style into DIR,
// and a shortened copy of each style given. Small files that each reach a different branch of
// the loader give the fuzzer a head start; the fuzzer reads no more than its -max_len of an
// input, and a shortened style keeps its sections and its part table within that.
#include "demo/DemoStyle.h"
#include "demo/StyleBuilder.h"
#include "platform/FileIo.h"
#include "style/ByteReader.h"
#include "style/CasmReader.h" // BigEndian32
#include "style/TrackEvent.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using vorelin::demo::Bytes;
using vorelin::demo::Ctab;
using vorelin::demo::Ctb2;
using vorelin::demo::StyleBuilder;

constexpr std::uint8_t Drums = 9;
constexpr std::uint8_t Bass = 10;
constexpr std::uint8_t Chord = 11;
constexpr std::uint32_t Beat = 480;
constexpr std::uint32_t Bar = 4 * Beat;

// One bar of drums, bass and chord notes on the style's accompaniment channels.
void OneBar(StyleBuilder& style, std::uint32_t delta) {
    style.NoteOn(delta, Drums, 36, 100)
        .NoteOn(0, Bass, 36, 90)
        .NoteOn(0, Chord, 60, 80)
        .NoteOn(0, Chord, 64, 80);
    style.NoteOff(Beat, Drums, 36).NoteOn(0, Drums, 38, 100);
    style.NoteOff(Beat, Drums, 38).NoteOff(0, Bass, 36).NoteOn(0, Bass, 43, 90);
    style.NoteOff(2 * Beat, Bass, 43).NoteOff(0, Chord, 60).NoteOff(0, Chord, 64);
}

// The set-up ahead of the first section, then sections of one bar each.
StyleBuilder Sections(std::uint16_t division = 480) {
    StyleBuilder style(division);
    style.Text(0, 0x03, "Seed").TimeSignature(0, 4, 2).Tempo(0, 500000);
    style.Marker(0, "SFF1").Marker(0, "SInt");
    style.Program(0, Drums, 0).Program(0, Bass, 33).Program(0, Chord, 0).Controller(0, Chord, 7, 100);
    style.Marker(Bar, "Main A");
    OneBar(style, 0);
    style.Marker(0, "Main B");
    OneBar(style, 0);
    style.Marker(0, "Fill In AA");
    OneBar(style, 0);
    style.Marker(0, "Ending A");
    OneBar(style, 0);
    return style;
}

const char* const SectionList = "Main A,Main B,Fill In AA,Ending A";

StyleBuilder Small(std::uint16_t division = 480) {
    StyleBuilder style = Sections(division);
    style.EndOfTrack();
    style.Group(SectionList, {Ctab(Drums, "Drums", Drums), Ctab(Bass, "Bass", Bass, 0, 0),
                              Ctab(Chord, "Chord", Chord, 0, 0)});
    return style;
}

std::vector<std::pair<std::string, Bytes>> Seeds() {
    std::vector<std::pair<std::string, Bytes>> seeds;
    seeds.emplace_back("demo.sty", vorelin::demo::DemoStyle());

    seeds.emplace_back("small.sty", Small().Build());

    {
        StyleBuilder style = Sections();
        style.EndOfTrack();
        style.Group(SectionList,
                    {Ctb2(Drums, "Drums", Drums), Ctb2(Bass, "Bass", Bass), Ctb2(Chord, "Chord", Chord)});
        seeds.emplace_back("newer-part-tables.sty", style.Build());
    }

    {
        // The track chunk claims more bytes than the file has: it ends inside a section.
        Bytes file = Small().Build();
        file.resize(file.size() * 2 / 3);
        seeds.emplace_back("truncated-track.sty", file);
    }

    {
        StyleBuilder style = Sections();
        style.EndOfTrack();
        seeds.emplace_back("missing-casm.sty", style.Build());
    }

    {
        // Note events after the first that leave out the repeated status byte.
        StyleBuilder style;
        style.TimeSignature(0, 3, 2).Marker(0, "SFF1").Marker(0, "SInt").Marker(0, "Main A");
        style.NoteOn(0, Drums, 36, 100).Raw({0x00, 42, 90, 0x83, 0x60, 36, 0, 0x00, 42, 0});
        style.NoteOn(0, Bass, 40, 90).Raw({0x87, 0x40, 40, 0});
        style.EndOfTrack();
        style.Group("Main A", {Ctab(Drums, "Drums", Drums), Ctab(Bass, "Bass", Bass)});
        seeds.emplace_back("running-status.sty", style.Build());
    }

    // Division in SMPTE frames (-25 frames per second, 40 ticks a frame) instead of ticks per beat.
    seeds.emplace_back("smpte-division.sty", Small(0xE728).Build());

    {
        // A meta event whose length runs far past the end of the track.
        StyleBuilder style;
        style.Marker(0, "SFF1").Raw({0x00, 0xFF, 0x06, 0x8F, 0xFF, 0xFF, 0x7F, 'M', 'a'});
        seeds.emplace_back("overlong-meta.sty", style.Build());
    }

    {
        StyleBuilder style;
        style.EndOfTrack();
        seeds.emplace_back("empty-track.sty", style.Build());
    }

    {
        // One event of every kind the reader and the listing tell apart, the metre changing
        // on the way, and a part table.
        StyleBuilder style;
        style.TimeSignature(0, 4, 2).Tempo(0, 500000).Text(0, 0x02, "Seed").Marker(0, "SFF1");
        style.Marker(0, "SInt").Program(0, Bass, 33).Controller(0, Bass, 0, 8).Controller(0, Bass, 10, 0);
        style.Marker(0, "Main A").NoteOn(0, 8, 36, 100).Raw({0x00, 38, 90}).NoteOff(Beat, 8, 36);
        style.Event(0, {0xA1, 60, 64}).Event(0, {0xD1, 64}).Event(0, {0xE1, 0, 64});
        style.Event(0, {0xF0, 0x03, 0x43, 0x10, 0xF7}).Event(0, {0xF1, 1}).Event(0, {0xF2, 1, 2});
        style.Event(0, {0xF3, 1}).Event(0, {0xF8}).Meta(0, 0x7F, {0x43, 0x7B}).Meta(0, 0x21, {0});
        style.Meta(0, 0x51, {}).TimeSignature(Beat, 3, 2).NoteOn(0, Bass, 40, 90).NoteOff(Beat, Bass, 40);
        style.Marker(2 * Beat, "Fill In AA").NoteOn(0, Drums, 42, 80).EndOfTrack(3 * Beat);
        style.Group("Main A,Fill In AA", {Ctab(Drums, "Drums", Drums), Ctab(Bass, "Bass", Bass, 0, 0)});
        seeds.emplace_back("every-event.sty", style.Build());
    }

    return seeds;
}

constexpr std::size_t ChunkHeaderSize = 8;               // id and length
constexpr std::size_t HeaderSize = 14 + ChunkHeaderSize; // the header chunk and the track chunk's header
constexpr std::size_t ChannelEventsKept = 6;             // per section

void AppendVarLen(Bytes& out, std::uint32_t value) {
    const Bytes groups = vorelin::demo::EncodeVarLen(value);
    out.insert(out.end(), groups.begin(), groups.end());
}

// The event as the file holds it, with its own status byte and the given delta time.
void AppendEvent(Bytes& out, const vorelin::TrackEvent& event, std::uint32_t delta, const Bytes& file) {
    AppendVarLen(out, delta);
    out.push_back(event.Status);
    if (event.Kind == vorelin::EventKind::Meta) {
        out.push_back(event.MetaType);
        AppendVarLen(out, event.Length);
    } else if (event.Kind == vorelin::EventKind::Sysex) {
        AppendVarLen(out, event.Length);
    }
    if (vorelin::HasPayload(event)) {
        const auto payload = file.begin() + static_cast<std::ptrdiff_t>(event.PayloadAt);
        out.insert(out.end(), payload, payload + event.Length);
    } else {
        out.insert(out.end(), event.Data, event.Data + event.DataCount);
    }
}

// A style cut down to its meta events, its shorter sysex events and the first few channel
// events of each section, with the time of what was left out kept, and its part table. Empty
// when the track does not end with an end-of-track event.
Bytes Shortened(const Bytes& file) {
    constexpr std::size_t LongSysex = 64;
    if (file.size() < HeaderSize)
        return {};
    vorelin::ByteReader reader(file);
    reader.Seek(HeaderSize);
    Bytes track;
    std::uint8_t runningStatus = 0x90;
    std::uint32_t delta = 0;
    std::size_t channelEvents = 0;
    vorelin::TrackEvent event;
    while (vorelin::ReadTrackEvent(reader, runningStatus, event)) {
        delta += event.Delta;
        const bool meta = event.Kind == vorelin::EventKind::Meta;
        const bool marker = meta && event.MetaType == vorelin::MetaType::Marker;
        if (marker)
            channelEvents = 0;
        const bool keep = meta || (event.Kind == vorelin::EventKind::Sysex && event.Length <= LongSysex) ||
                          (event.Kind == vorelin::EventKind::Channel && channelEvents++ < ChannelEventsKept);
        if (keep) {
            AppendEvent(track, event, delta, file);
            delta = 0;
        }
        if (meta && event.MetaType == vorelin::MetaType::EndOfTrack) {
            const std::size_t end = reader.Position();
            Bytes shortened(file.begin(), file.begin() + HeaderSize);
            for (int i = 0; i < 4; ++i)
                shortened[HeaderSize - 4 + static_cast<std::size_t>(i)] =
                    static_cast<std::uint8_t>(track.size() >> (24 - 8 * i));
            shortened.insert(shortened.end(), track.begin(), track.end());
            // The chunk after the track, the part table, without the chunks behind it.
            std::uint8_t chunk[ChunkHeaderSize] = {};
            if (reader.ReadBlock(chunk, sizeof chunk))
                reader.Skip(vorelin::BigEndian32(chunk + 4));
            shortened.insert(shortened.end(), file.begin() + static_cast<std::ptrdiff_t>(end),
                             file.begin() + static_cast<std::ptrdiff_t>(reader.Position()));
            return shortened;
        }
        if (event.Kind == vorelin::EventKind::Unrecognised)
            break;
    }
    return {};
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: fuzz_seeds DIR [STYLE.sty...]\n";
        return 2;
    }
    try {
        const std::filesystem::path dir = argv[1];
        std::filesystem::create_directories(dir);
        auto seeds = Seeds();
        for (int i = 2; i < argc; ++i) {
            const std::filesystem::path style = argv[i];
            Bytes shortened = Shortened(vorelin::ReadWholeFile(style.string()));
            if (!shortened.empty())
                seeds.emplace_back("short-" + style.filename().string(), std::move(shortened));
        }
        for (const auto& [name, bytes] : seeds) {
            std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
            out.close();
            if (!out) {
                std::cerr << "fuzz_seeds: cannot write " << (dir / name).string() << "\n";
                return 1;
            }
        }
    } catch (const std::exception& error) {
        std::cerr << "fuzz_seeds: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
