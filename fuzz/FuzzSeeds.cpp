// fuzz_seeds DIR: writes the generated seed styles for fuzz_load_style into DIR. Small files
// that each reach a different branch of the loader give the fuzzer a head start.
#include "tests/support/DemoStyle.h"
#include "tests/support/StyleBuilder.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using vorelin::testing::Bytes;
using vorelin::testing::Ctab;
using vorelin::testing::Ctb2;
using vorelin::testing::StyleBuilder;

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
    seeds.emplace_back("demo.sty", vorelin::testing::DemoStyle());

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

    return seeds;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: fuzz_seeds DIR\n";
        return 2;
    }
    try {
        const std::filesystem::path dir = argv[1];
        std::filesystem::create_directories(dir);
        for (const auto& [name, bytes] : Seeds()) {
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
