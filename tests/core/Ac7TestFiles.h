#pragma once
// AC7 files for the tests: the real ones beside the style collection, read in place, and files
// made in code, so that every check also runs on a bare clone.
#include "ac7/Ac7Build.h"
#include "ac7/Ac7Format.h"
#include "ac7/Ac7Writer.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace vorelin::testing {

inline std::filesystem::path Ac7Folder() {
    return std::filesystem::path(VORELIN_STYLES_DIR).parent_path() / "ac7";
}

// Every *.AC7 file of the folder's subfolders, in a fixed order.
inline std::vector<std::filesystem::path> RealAc7Files() {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Ac7Folder(), error)) {
        std::string ext = entry.path().extension().string();
        for (char& c : ext)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (entry.is_regular_file() && ext == ".AC7")
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

inline std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A rhythm with what the real files hold besides plain notes: a two-bar intro, a bass whose gaps
// need jumps, a chord part with a major-only and a minor-only track, controls and bends, parts
// left out (the builder gives them empty tracks) and mixer records of their own.
inline Ac7RhythmPlan Ac7FixturePlan(Ac7Generation generation) {
    constexpr std::uint32_t Bar = 384;
    constexpr std::uint8_t BassStarter[] = {0x00, 0x40, 0x9B};  // table 0, break E, F-root, lowest 27
    constexpr std::uint8_t ChordStarter[] = {0x02, 0x70, 0x00}; // table 2, break G
    Ac7RhythmPlan plan;
    plan.Generation = generation;
    plan.Name = "Fixture";
    plan.Tempo = 96;
    for (int e = 0; e < Ac7ElementCount(generation); ++e) {
        Ac7ElementPlan element;
        element.Bars = e == 0 ? 2 : 1;
        const std::uint32_t length = Bar * element.Bars;
        for (int p = 0; p < Ac7Parts; ++p)
            element.Mixer[static_cast<std::size_t>(p)] = DefaultAc7Mixer(p);
        element.Mixer[Ac7BassPart] = {33, 0, 110, 60, 30, 10};
        Ac7TrackPlan drum{Ac7DrumPart, 0, {}, {}};
        for (std::uint32_t tick = 0; tick < length; tick += Bar / 4)
            drum.Events.push_back({tick, static_cast<std::uint8_t>(tick % Bar == 0 ? 36 : 38), 100});
        element.Tracks.push_back(drum);
        Ac7TrackPlan bass{
            Ac7BassPart, 0, {}, {{0, 36, 100}, {300, 36, 0}, {length - 1, 43, 90}, {length, 43, 0}}};
        std::copy(std::begin(BassStarter), std::end(BassStarter), bass.Starter.begin());
        element.Tracks.push_back(bass);
        if (e % 2 == 0) {
            Ac7TrackPlan major{Ac7FirstChordPart, Ac7Format::MajorOnlyFlag, {}, {{0, 64, 80}, {96, 64, 0}}};
            Ac7TrackPlan minor{Ac7FirstChordPart, Ac7Format::MinorOnlyFlag, {}, {{0, 63, 80}, {96, 63, 0}}};
            std::copy(std::begin(ChordStarter), std::end(ChordStarter), major.Starter.begin());
            minor.Starter = major.Starter;
            element.Tracks.push_back(major);
            element.Tracks.push_back(minor);
        }
        Ac7TrackPlan pad{
            Ac7FirstChordPart + 2,
            0,
            {},
            {{0, 0xB5, 100}, {0, 60, 70}, {48, 0x8E, 0x20}, {96, 0x8E, 0xE0}, {144, 0x8E, 0}, {192, 60, 0}}};
        std::copy(std::begin(ChordStarter), std::end(ChordStarter), pad.Starter.begin());
        element.Tracks.push_back(pad);
        plan.Elements.push_back(std::move(element));
    }
    return plan;
}

// The checked file of the fixture plan.
inline std::vector<std::uint8_t> Ac7FixtureFile(Ac7Generation generation) {
    return BuildAc7File(BuildAc7Image(Ac7FixturePlan(generation)), Ac7Lengths::Exact).Bytes;
}

// A file of the older generation laid out by hand from the format's description, not by the
// writer: six elements, of which only Variation 1 has tracks (a drum track and a bass track).
// Where each byte lies is noted beside it; every offset and size was counted by hand.
inline std::vector<std::uint8_t> HandLaidAc7File() {
    std::vector<std::uint8_t> file;
    const auto put = [&file](std::initializer_list<std::uint8_t> bytes) {
        file.insert(file.end(), bytes.begin(), bytes.end());
    };
    put({'A',  'C',  '0',  '7',  0x03, 0x03, 0x00, 0x00, // magic, file size 771
         0x1C, 0x00, 0x00, 0x00, 0xE5, 0x00, 0x00, 0x00, // Elements at 28, MIXR at 229
         0xCF, 0x02, 0x00, 0x00, 0xE6, 0x02, 0x00, 0x00, // DRUM at 719, OTHR at 742
         0xFF, 0xFF, 0xFF, 0xFF});
    put({0xFF, 0xFF, 0xFF, 0x07, 0xC9, 0x00, 0x06}); // 28: marker, segment size 201, 6 elements
    // 35: the records at 53, 76, 109, 132, 155 and 178 from the segment's start
    put({0x35, 0, 0, 0, 0x4C, 0, 0, 0, 0x6D, 0, 0, 0, 0x84, 0, 0, 0, 0x9B, 0, 0, 0, 0xB2, 0, 0, 0});
    put({0x00, 0x0C, 'T', 'i', 'n', 'y', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}); // 59: name, padded
    put({0x01, 0x01, 0x22, 0x02, 0x01, 0x78, 0xFF, 0x00});                         // 4/4, 120 BPM, end
    for (int e = 0; e < 6; ++e) {
        const bool tracks = e == 1;
        put({'E', 'L', 'M', 'T', static_cast<std::uint8_t>(tracks ? 33 : 23), 0x00}); // record length
        put({0x01, 0x01, 0x22, 0x06, 0x01, 0x01});                                    // 4/4, 1 bar
        if (tracks)
            put({0x07, 0x01, 0x02,                   // 2 tracks
                 0x20, 0x04, 0x00, 0x80, 0x00, 0x80, // data: DRUM 0, OTHR 0
                 0x21, 0x04, 0x09, 0x80, 0x0A, 0x80, // mixer records 9 and 10
                 0x22, 0x02, 0x00, 0x01});           // Drum, Bass
        else
            put({0x07, 0x01, 0x00, 0x20, 0x00, 0x21, 0x00, 0x22, 0x00}); // no tracks
        put({0xFF, 0x00});
    }
    put({'M', 'I', 'X', 'R', 0xEA, 0x01, 0x00, 0x00, 0x30, 0x00}); // 229: size 490, 48 records
    constexpr std::uint32_t FirstRecord = 431;                     // 229 + 10 + 4 x 48
    for (std::uint32_t r = 0; r < 48; ++r) {
        const std::uint32_t at = FirstRecord + 6 * r;
        put({static_cast<std::uint8_t>(at), static_cast<std::uint8_t>(at >> 8), 0x00, 0x00});
    }
    // Piano at default levels, but for the kit (bank 120) and the bass (program 33) of element 2.
    for (std::uint32_t r = 0; r < 48; ++r)
        put({static_cast<std::uint8_t>(r == 10 ? 33 : 0), static_cast<std::uint8_t>(r == 9 ? 120 : 0), 0x64,
             0x40, 0x28, 0x00});
    put({'D', 'R', 'U', 'M', 0x17, 0x00, 0x00, 0x00}); // 719: size 23
    put({0x01, 0x00, 0xDD, 0x02, 0x00, 0x00});         // one track, at 733
    put({0x00, 0x24, 0x64, 0xC0, 0x26, 0x50});         // kick at 0, snare at 192
    put({0xC0, 0xFC, 0x00});                           // end at 384
    put({'O', 'T', 'H', 'R', 0x1D, 0x00, 0x00, 0x00}); // 742: size 29
    put({0x01, 0x00, 0xF4, 0x02, 0x00, 0x00});         // one track, at 756
    put({0x00, 0x40, 0x9B});                           // starter: table 0, break E, F-root, lowest 27
    put({0x00, 0x24, 0x64, 0x2C, 0xFF, 0x01});         // C2 at 0, a jump of 44 + 256
    put({0x00, 0x24, 0x00, 0x54, 0xFC, 0x00});         // C2 off at 300, end at 384
    return file;
}

} // namespace vorelin::testing
