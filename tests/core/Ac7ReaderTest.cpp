// The AC7 checker, loader and writer on files made in code and on the real files, and on damaged
// copies of both.
#include "ac7/Ac7Reader.h"
#include "ac7/Ac7Loader.h"
#include "ac7/Ac7Writer.h"
#include "tests/core/Ac7TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <set>

namespace vorelin {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::Ac7FixtureFile;
using testing::FileBytes;
using testing::HandLaidAc7File;
using testing::RealAc7Files;

// Checks that ReadAc7, LoadAc7, SerializeAc7 and BuildAc7File agree on what a good file is. Good
// files go through all four and must come back unchanged. Bad ones are made from good ones, by
// cutting them, by overwriting bytes in place or by changing the loaded image, and must be
// refused. The helpers take plain bytes, so the same checks run on files made in code and on real
// ones; the RealAc7 tests are skipped when the folder has none. The two counts must match that
// folder exactly.
constexpr std::size_t RealAc7Count = 219;
constexpr std::size_t NotAc7Count = 1;

// A skip in SetUp also keeps the test body from running, so the bodies can count on at least one
// file.
class RealAc7 : public ::testing::Test {
protected:
    void SetUp() override {
        if (RealAc7Files().empty())
            GTEST_SKIP() << "no AC7 files at " << testing::Ac7Folder();
    }
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

// A good file: read without problems, loaded, and written back byte for byte.
void ExpectReadsCleanAndWritesBack(const Bytes& file) {
    const Ac7Report report = ReadAc7(file);
    ASSERT_TRUE(report.Valid()) << Joined(report.Problems);
    // Eight mixer records belong to each element: 48 for six elements, 96 for twelve.
    EXPECT_EQ(report.Mixer.size(), static_cast<std::size_t>(8 * report.ElementCount));
    Ac7Image image;
    ASSERT_TRUE(LoadAc7(file, image).empty());
    std::string why;
    const auto written = SerializeAc7(image, why);
    ASSERT_TRUE(written) << why;
    // Compared inside EXPECT_TRUE, so a difference does not print two whole files.
    EXPECT_TRUE(*written == file);
    // A good file is also one the checked writer accepts as read.
    EXPECT_TRUE(BuildAc7File(image, Ac7Lengths::AsRead).Ok());
}

struct MadeFile {
    std::string Name;
    Bytes File;
};

// The files made in code: the fixture of each generation, and the one laid out by hand.
std::vector<MadeFile> MadeFiles(bool handLaid = true) {
    std::vector<MadeFile> files = {{"fixture, 12 elements", Ac7FixtureFile(Ac7Generation::Twelve)},
                                   {"fixture, 6 elements", Ac7FixtureFile(Ac7Generation::Six)}};
    if (handLaid)
        files.push_back({"laid out by hand", HandLaidAc7File()});
    return files;
}

TEST(Ac7Reader, FilesMadeInCodeReadCleanAndWriteBackTheSameBytes) {
    for (const MadeFile& made : MadeFiles()) {
        SCOPED_TRACE(made.Name);
        ASSERT_FALSE(made.File.empty());
        ExpectReadsCleanAndWritesBack(made.File);
        // Notes are remarks that leave a file valid. The files made in code stay within the
        // documented ranges, so they must give none.
        EXPECT_TRUE(ReadAc7(made.File).Notes.empty()) << Joined(ReadAc7(made.File).Notes);
    }
}

// Every field the reader reports, against the bytes the hand-laid file holds where they lie.
TEST(Ac7Reader, AFileLaidOutByHandReadsAsItsBytesSay) {
    const Bytes file = HandLaidAc7File();
    // The addresses below rest on this size. The bass track starts at 756 and fills the last 15
    // bytes: 3 starter bytes and 4 events of 3 bytes.
    ASSERT_EQ(file.size(), 771u);
    const Ac7Report report = ReadAc7(file);
    ASSERT_TRUE(report.Valid()) << Joined(report.Problems);
    EXPECT_EQ(report.Generation(), Ac7Generation::Six);
    EXPECT_EQ(report.Name, "Tiny");
    EXPECT_EQ(report.Tempo, 120);
    EXPECT_EQ(report.TimeSignatureByte, 0x22);
    EXPECT_EQ(report.DrumTracks, 1u);
    EXPECT_EQ(report.OtherTracks, 1u);
    ASSERT_EQ(report.Elements.size(), 6u);
    for (std::size_t e = 0; e < 6; ++e) {
        SCOPED_TRACE(e);
        // An element without tracks still reports its length. One bar is four quarters of 96
        // ticks, 384 in all.
        EXPECT_EQ(report.Elements[e].Bars, 1);
        EXPECT_EQ(report.Elements[e].LengthTicks, 384u);
        EXPECT_EQ(report.Elements[e].Tracks.size(), e == 1 ? 2u : 0u);
    }
    const Ac7TrackReport& drum = report.Elements[1].Tracks.at(0);
    EXPECT_EQ(drum.Part, Ac7DrumPart);
    EXPECT_TRUE(drum.InDrum);
    EXPECT_EQ(drum.MixerWord, 0x8009);
    EXPECT_EQ(drum.Address, 733u);
    EXPECT_EQ(drum.Size, 9u);
    // The end event is counted too: two notes and the end make 3 events, which are the 9 bytes of
    // the track.
    EXPECT_EQ(drum.Events, 3u);
    EXPECT_EQ(drum.Notes, 2u);
    const Ac7TrackReport& bass = report.Elements[1].Tracks.at(1);
    EXPECT_EQ(bass.Part, Ac7BassPart);
    EXPECT_FALSE(bass.InDrum);
    EXPECT_EQ(bass.Address, 756u);
    EXPECT_EQ(bass.Starter, (std::array<std::uint8_t, 3>{0x00, 0x40, 0x9B}));
    EXPECT_EQ(bass.Events, 4u);
    EXPECT_EQ(bass.Notes, 1u);
    for (const Ac7TrackReport* track : {&drum, &bass}) {
        EXPECT_EQ(track->LengthTicks, 384u);
        EXPECT_TRUE(track->LengthMatches);
        EXPECT_FALSE(track->Empty);
    }
    // Mixer records run element by element, so element 1 begins at 8: its drum part has record 9
    // and its bass part record 10.
    EXPECT_EQ(report.Mixer.at(9), (Ac7MixerRecord{0, 120, 100, 64, 40, 0}));
    EXPECT_EQ(report.Mixer.at(10), (Ac7MixerRecord{33, 0, 100, 64, 40, 0}));
}

TEST_F(RealAc7, EveryFileReadsCleanAndWritesBackTheSameBytes) {
    std::size_t good = 0;
    std::size_t notAc7 = 0;
    std::set<int> counts;
    for (const auto& path : RealAc7Files()) {
        SCOPED_TRACE(path.string());
        const Bytes file = FileBytes(path);
        const Ac7Report report = ReadAc7(file);
        // The folder holds one file of this kind. It must be invalid as AC7 and is left out of the
        // good files and of the element counts.
        if (report.IsCkfBody) {
            ++notAc7;
            EXPECT_FALSE(report.Valid());
            continue;
        }
        counts.insert(report.ElementCount);
        ExpectReadsCleanAndWritesBack(file);
        // HasFailure looks at the whole test so far, so after a first failure no later file is
        // counted as good. The traces of the failures name the files at fault.
        good += ::testing::Test::HasFailure() ? 0u : 1u;
    }
    EXPECT_EQ(good, RealAc7Count);
    EXPECT_EQ(notAc7, NotAc7Count);
    // Both generations must occur among the real files, or one of them would go untested here.
    EXPECT_EQ(counts, (std::set<int>{6, 12}));
}

TEST_F(RealAc7, ValuesOutsideTheDocumentedRangesAreNotes) {
    std::size_t withNotes = 0;
    for (const auto& path : RealAc7Files()) {
        const Ac7Report report = ReadAc7(FileBytes(path));
        if (report.Valid() && !report.Notes.empty())
            ++withNotes;
    }
    // The reverb sends above 127 and the tracks longer or shorter than their element.
    EXPECT_GT(withNotes, 20u);
}

// What real keyboards write outside the documented ranges: a reverb send above 127, a track longer
// than its element.
TEST(Ac7Reader, ValuesOutsideTheDocumentedRangesAreNotesNotProblems) {
    Ac7Image image;
    ASSERT_TRUE(LoadAc7(Ac7FixtureFile(Ac7Generation::Six), image).empty());
    image.Mixer.at(10)[Ac7Mixer::Reverb] = 200;
    Bytes& drum = image.DrumTracks.at(1); // the intro's drum track: its end event a quarter later
    // An event is three bytes with its time first, so this is the time of the end event. The 96
    // ticks take the track from 768 to 864. The time is a single byte, so it must be below 160
    // beforehand or the sum would wrap.
    drum.at(drum.size() - 3) += 96;
    std::string why;
    const auto file = SerializeAc7(image, why);
    ASSERT_TRUE(file) << why;
    const Ac7Report report = ReadAc7(*file);
    EXPECT_TRUE(report.Valid()) << Joined(report.Problems);
    const std::string notes = Joined(report.Notes);
    EXPECT_NE(notes.find("MIXR segment: 1 record with a reverb send above 127 (up to 200)"),
              std::string::npos)
        << notes;
    // The message counts from 1: DrumTracks.at(1) is "track 2" and the intro is "element 1".
    EXPECT_NE(notes.find("Intro (element 1) / Drum, track 2: lasts 864 ticks, its 2 bars need 768"),
              std::string::npos)
        << notes;
    // The same image is refused when lengths must be exact and accepted when they are taken as
    // read. Reading and rewriting a real keyboard's file needs the second.
    EXPECT_FALSE(BuildAc7File(image, Ac7Lengths::Exact).Ok());
    EXPECT_TRUE(BuildAc7File(image, Ac7Lengths::AsRead).Ok());
}

// Gives the first valid file with this number of elements, or nothing, which the callers assert
// against.
std::optional<std::filesystem::path> FirstOf(const std::vector<std::filesystem::path>& files, int elements) {
    for (const auto& path : files) {
        const Ac7Report report = ReadAc7(FileBytes(path));
        if (report.Valid() && report.ElementCount == elements)
            return path;
    }
    return std::nullopt;
}

// Reads little-endian: 78 56 34 12 gives 0x12345678. The top byte is made unsigned before its
// shift, since a value of 0x80 or more would otherwise reach the sign bit of an int. There is no
// bounds check, so four bytes must follow.
std::uint32_t Get32(const Bytes& b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16) |
                                      static_cast<std::uint32_t>(b[at + 3]) << 24);
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Every position where a structure begins: the segments, their heads and tables, each element
// record and each stored track.
std::vector<std::size_t> Boundaries(const Bytes& file) {
    const Ac7Report report = ReadAc7(file);
    // The tag takes bytes 0 to 3, the file size 4 to 7, and the segment offsets start at 8. The
    // list ends with the byte at 27.
    std::vector<std::size_t> at = {0, 4, 8, 27, 28};
    const std::size_t elements = Get32(file, 8);
    at.insert(at.end(), {elements + 4, elements + 6, elements + 7});
    for (int e = 0; e < report.ElementCount; ++e) {
        // Offsets of element records count from the start of the Elements segment, unlike the
        // track addresses further down, which count from the start of the file.
        const std::size_t record = elements + Get32(file, elements + 7 + 4 * static_cast<std::size_t>(e));
        at.insert(at.end(), {record, record + 4, record + 6, record + 8});
    }
    // These are the header positions of the MIXR, DRUM and OTHR offsets. The three segments share
    // one head: a tag, a 4-byte size, a 2-byte count, and the address table from byte 10.
    for (std::size_t offsetAt : {12u, 16u, 20u}) {
        const std::size_t segment = Get32(file, offsetAt);
        at.insert(at.end(), {segment, segment + 4, segment + 8, segment + 10});
    }
    for (const auto& element : report.Elements)
        for (const auto& track : element.Tracks)
            at.insert(at.end(), {track.Address, track.Address + 3, track.Address + track.Size - 1});
    // A cut here loses a single byte, the smallest damage a cut can do.
    at.push_back(file.size() - 1);
    return at;
}

// An empty expected text accepts whatever problem is reported. The loader must refuse the same
// file, so that checker and loader do not drift apart.
void ExpectReported(const Bytes& file, const char* expected) {
    const Ac7Report report = ReadAc7(file);
    ASSERT_FALSE(report.Valid());
    if (expected[0] != '\0') {
        EXPECT_NE(Joined(report.Problems).find(expected), std::string::npos) << Joined(report.Problems);
    }
    Ac7Image image;
    EXPECT_FALSE(LoadAc7(file, image).empty());
}

void ExpectEveryCutReported(const Bytes& file) {
    for (std::size_t cut : Boundaries(file)) {
        SCOPED_TRACE(cut);
        // Keeps the first cut bytes; a cut of 0 gives an empty file.
        ExpectReported(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut)), "");
    }
}

TEST(Ac7Reader, AFileMadeInCodeCutAtAnyStructuralBoundaryIsReported) {
    for (const MadeFile& made : MadeFiles()) {
        SCOPED_TRACE(made.Name);
        ExpectEveryCutReported(made.File);
    }
}

TEST_F(RealAc7, AFileCutAtAnyStructuralBoundaryIsReported) {
    const auto files = RealAc7Files();
    for (int elements : {12, 6}) {
        const auto path = FirstOf(files, elements);
        ASSERT_TRUE(path);
        ExpectEveryCutReported(FileBytes(*path));
    }
}

// Apply changes bytes in place and keeps the length, so the file's size field stays right unless
// the damage is to that field. Expected is a part of the problem text that must appear.
struct Damage {
    const char* Name;
    std::function<void(Bytes&)> Apply;
    const char* Expected;
};

// Takes the position of an offset in the header: 8 for Elements, 12 for MIXR, 16 for DRUM, 20 for
// OTHR.
std::size_t Segment(const Bytes& b, std::size_t offsetAt) {
    return Get32(b, offsetAt);
}
std::size_t FirstRecord(const Bytes& b) {
    return Segment(b, 8) + Get32(b, Segment(b, 8) + 7);
}
// The first atom of the first element record with this type.
std::size_t FirstAtom(const Bytes& b, std::uint8_t type) {
    std::size_t at = FirstRecord(b) + 6;
    while (b[at] != type)
        at += 2u + b[at + 1];
    return at;
}

// Adding 2 to an atom's position reaches its first data byte, past type and length. Table
// positions count from 0 but elements are named from 1: 7 + 8 in the Elements segment is the third
// offset, hence "element 3". MIXR records and DRUM tracks are named from 0. The last event of the
// file is its final three bytes, so size - 2 is its code, and 0x40 there leaves the last track
// without an end event.
const Damage Damages[] = {
    {"not AC07", [](Bytes& b) { b[0] = 'X'; }, "does not begin with AC07"},
    {"size field", [](Bytes& b) { Put32(b, 4, static_cast<std::uint32_t>(b.size() + 1)); }, "a file size of"},
    {"offset list end", [](Bytes& b) { b[27] = 0; }, "offset list"},
    {"Elements offset past the end", [](Bytes& b) { Put32(b, 8, static_cast<std::uint32_t>(b.size())); },
     "Elements segment"},
    {"Elements offset huge", [](Bytes& b) { Put32(b, 8, 0xFFFFFFFF); }, "Elements segment"},
    {"Elements size past the end", [](Bytes& b) { Put16(b, Segment(b, 8) + 4, 0xFFFF); },
     "Elements segment: a size"},
    {"element count too large", [](Bytes& b) { b[Segment(b, 8) + 6] = 255; }, "255 elements"},
    {"element offset past the segment", [](Bytes& b) { Put32(b, Segment(b, 8) + 7 + 8, 0xFFFFFF); },
     "element 3"},
    {"record length past the segment", [](Bytes& b) { Put16(b, FirstRecord(b) + 4, 0xFFFF); },
     "record length"},
    {"record tag", [](Bytes& b) { b[FirstRecord(b)] = 'X'; }, "ELMT"},
    {"atom past its record", [](Bytes& b) { b[FirstRecord(b) + 7] = 0xFF; }, "reaches past"},
    {"track count too large", [](Bytes& b) { b[FirstAtom(b, 0x07) + 2] = 0xFF; }, "255 tracks"},
    {"data index past DRUM", [](Bytes& b) { Put16(b, FirstAtom(b, 0x20) + 2, 0xFFFF); }, "data reference"},
    {"mixer index past MIXR", [](Bytes& b) { Put16(b, FirstAtom(b, 0x21) + 2, 0xFFF0); }, "mixer reference"},
    {"part indicator", [](Bytes& b) { b[FirstAtom(b, 0x22) + 2] = 0x4F; }, "names no part"},
    {"MIXR offset past the end", [](Bytes& b) { Put32(b, 12, static_cast<std::uint32_t>(b.size() + 5)); },
     "MIXR segment"},
    {"MIXR size past the end", [](Bytes& b) { Put32(b, Segment(b, 12) + 4, 0xFFFFFFFF); },
     "MIXR segment: a size"},
    {"MIXR count too large", [](Bytes& b) { Put16(b, Segment(b, 12) + 8, 0xFFFF); }, "MIXR segment"},
    {"MIXR record address outside", [](Bytes& b) { Put32(b, Segment(b, 12) + 10, 0xFFFFFFF0); }, "record 0"},
    {"DRUM tag", [](Bytes& b) { b[Segment(b, 16)] = 'X'; }, "does not begin with DRUM"},
    {"DRUM count too large", [](Bytes& b) { Put16(b, Segment(b, 16) + 8, 0xFFFF); }, "DRUM segment"},
    {"DRUM track address outside", [](Bytes& b) { Put32(b, Segment(b, 16) + 10, 0x7FFFFFFF); },
     "DRUM segment: track 0"},
    {"OTHR offset past the end", [](Bytes& b) { Put32(b, 20, 0xFFFFFFF0); }, "OTHR segment"},
    {"OTHR size past the end",
     [](Bytes& b) { Put32(b, Segment(b, 20) + 4, static_cast<std::uint32_t>(b.size())); },
     "OTHR segment: a size"},
    {"last end event gone", [](Bytes& b) { b[b.size() - 2] = 0x40; }, "not the end event"},
    {"forbidden code", [](Bytes& b) { b[Get32(b, Segment(b, 16) + 10) + 1] = 0xA0; }, "code A0"},
};

void ExpectEveryDamageReported(const Bytes& original) {
    for (const Damage& damage : Damages) {
        SCOPED_TRACE(damage.Name);
        // A fresh copy for each damage, or earlier ones would add up and could cause the expected
        // text themselves.
        Bytes file = original;
        damage.Apply(file);
        ExpectReported(file, damage.Expected);
    }
}

// The damages need tracks in the first element: the hand-laid file has none there.
TEST(Ac7Reader, DamagedFilesMadeInCodeAreReportedByName) {
    for (const MadeFile& made : MadeFiles(false)) {
        SCOPED_TRACE(made.Name);
        ExpectEveryDamageReported(made.File);
    }
}

TEST_F(RealAc7, DamagedFilesAreReportedByName) {
    const auto files = RealAc7Files();
    for (int elements : {12, 6}) {
        SCOPED_TRACE(std::to_string(elements) + " elements");
        const auto path = FirstOf(files, elements);
        ASSERT_TRUE(path);
        ExpectEveryDamageReported(FileBytes(*path));
    }
}

TEST(Ac7Reader, ShortAndForeignFilesAreReported) {
    ExpectReported({}, "does not begin with AC07");
    // The tag alone passes the first check and fails on the header's length. ACZF is a known
    // foreign tag and is named in the report.
    ExpectReported({'A', 'C', '0', '7'}, "header");
    ExpectReported({'A', 'C', 'Z', 'F', 0, 0}, "ACZF");
}

// The image of a good file with its first drum track grown past 64 KB by note-offs, which take no
// time and sound nothing.
void ExpectRefusedOverSixtyFourKilobytes(const Bytes& file) {
    Ac7Image image;
    ASSERT_TRUE(LoadAc7(file, image).empty());
    Bytes& track = image.DrumTracks.front();
    // The end event is set aside and put back after the filling, because a track must close with
    // it. It is copied before the resize removes those bytes.
    const Bytes end(track.end() - 3, track.end());
    track.resize(track.size() - 3);
    // Each note-off adds 3 bytes at time 0, so the track's length in ticks stays the same and size
    // is what gets the file refused.
    while (track.size() < 70000)
        track.insert(track.end(), {0, 0x7F, 0});
    track.insert(track.end(), end.begin(), end.end());
    const Ac7FileResult result = BuildAc7File(image, Ac7Lengths::AsRead);
    EXPECT_FALSE(result.Ok());
    // A refused build hands out no bytes, so a caller cannot save half a file.
    EXPECT_TRUE(result.Bytes.empty());
    EXPECT_NE(result.Refusal.find("65535 bytes (64 KB)"), std::string::npos) << result.Refusal;
}

// The image of a good file with the end event of its first OTHR track given a value.
void ExpectRefusedWhenFaulted(const Bytes& file) {
    Ac7Image image;
    ASSERT_TRUE(LoadAc7(file, image).empty());
    // The last byte of a track is the value of its end event. The image still has the right
    // structure, so the fault comes out when the builder has its result checked, and is listed in
    // Problems.
    image.OtherTracks.front().back() = 1;
    const Ac7FileResult result = BuildAc7File(image, Ac7Lengths::AsRead);
    EXPECT_FALSE(result.Ok());
    EXPECT_FALSE(result.Problems.empty());
}

TEST(Ac7Writer, RefusesAFileOverSixtyFourKilobytesOrOneTheCheckerFaults) {
    for (const MadeFile& made : MadeFiles()) {
        SCOPED_TRACE(made.Name);
        ExpectRefusedOverSixtyFourKilobytes(made.File);
        ExpectRefusedWhenFaulted(made.File);
    }
}

TEST_F(RealAc7, TheWriterRefusesAFileOverSixtyFourKilobytes) {
    // The size limit is tried on a real file of twelve elements and the checker's refusal on one
    // of six, so both generations pass through the writer.
    const auto path = FirstOf(RealAc7Files(), 12);
    ASSERT_TRUE(path);
    ExpectRefusedOverSixtyFourKilobytes(FileBytes(*path));
}

TEST_F(RealAc7, TheWriterRefusesAnImageTheCheckerFaults) {
    const auto path = FirstOf(RealAc7Files(), 6);
    ASSERT_TRUE(path);
    ExpectRefusedWhenFaulted(FileBytes(*path));
}

} // namespace
} // namespace vorelin
