// The CKF file image of the CKF being built, the names that go with it, the checked file that a
// save writes, and the atomic file write that saves it.

#include "ckf/CkfWriter.h"
#include "ckf/CkfFile.h"
#include "ckf/CkfReader.h"
#include "platform/FileIo.h"
#include "style/StyleLoader.h"
#include "tests/support/RecordingUi.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace vorelin;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

using vorelin::testing::RecordingUi;

// This is byte 64. The body size stored in the file counts from here, so an image of 904 bytes
// records 840.
constexpr std::size_t Table = CkfHeaderSize; // file offset of the section table
// Stream offsets in the section blocks count from here. The table before it takes 18 bytes of
// style data, ten blocks of 52 bytes and a closing 0xFF 0xFF, 540 in all, which puts the first
// stream at byte 604.
constexpr std::size_t Patterns = CkfPatternDataOffset;
// A block holds 2 bytes of bar count, 5 × 8 bytes of settings and 5 × 2 bytes of stream offsets.
// Section 1 therefore starts at 64 + 18 + 52 = 134.
constexpr std::size_t BlockAt(int j) {
    return Table + 18 + 52 * static_cast<std::size_t>(j);
}

// Cuts the range off at the end of the data, so an image that is too short fails the comparison
// instead of being read out of bounds. Asking for 6 bytes at 900 of a 904-byte image gives 4.
Bytes Slice(const Bytes& bytes, std::size_t at, std::size_t count) {
    if (at >= bytes.size())
        return {};
    const std::size_t end = std::min(bytes.size(), at + count);
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                 bytes.begin() + static_cast<std::ptrdiff_t>(end));
}

// A wait is stored as low byte, 0xFF, high byte: 0x80 and 0x01 make 0x0180 = 384 ticks. The end
// event 0xFC follows with a wait of 0.
const Bytes OneBarRest = {0x80, 0xFF, 0x01, 0x00, 0xFC, 0x00}; // 384 ticks of 4/4, end

// A style in 4/4 at 120 has just been loaded; nothing has been converted.
class CkfWriterTest : public ::testing::Test {
protected:
    // Tests with a table of cases call this again for each row, because a build writes bar counts
    // and rests back into the workspace. It leaves ui alone, so recorded messages carry over
    // unless the test clears them.
    void SetUp() override {
        ResetForLoad(ws);
        vorelin::testing::SetFourFour(ws);
        ws.TempoBpm = 120;
        ws.StyleFileName = "Styles/Demo.sty"; // a path of every system
    }

    // A stream with content goes into the file unchanged, while an empty one is replaced by a
    // rest, so this is how a test keeps a part from being filled.
    void SetPattern(int j, int p, const Bytes& bytes) {
        ws.PatternStreams[j][p]->Clear();
        ws.PatternStreams[j][p]->Write(bytes.data(), bytes.size());
    }

    // For tests that expect success. EXPECT is used because ASSERT needs a void function; after a
    // failure the empty result makes the caller's own checks fail too.
    Bytes Build() {
        auto image = BuildCkfImage(ws, ui);
        EXPECT_TRUE(image.has_value());
        return image.value_or(Bytes{});
    }

    Workspace ws;
    RecordingUi ui;
};

TEST_F(CkfWriterTest, FreshStyleGivesOneBarRestsEverywhere) {
    // Shows that a build appends to the log and does not clear it.
    ws.PlayLog = {"earlier line"};

    const Bytes image = Build();

    // 604 bytes before the streams plus 50 rests of 6 bytes. It has to be an ASSERT, since the
    // offsets below are read by plain indexing.
    ASSERT_EQ(image.size(), 904u);
    Bytes header = {0x43, 0x41, 0x53, 0x49, 0x4F, 0x20, 0x4D, 0x75,
                    0x73, 0x69, 0x63, 0x20, 0x4C, 0x69, 0x62,        // magic text
                    0x00, 0x00, 0x00, 0x03, 0x48,                    // body size 840
                    0x11, 0x02, 0x00, 0x0B, 0x00, 0x00, 0x00, 0x05}; // fixed bytes
    header.resize(64, 0x00);
    EXPECT_EQ(Slice(image, 0, 64), header);
    // The header holds the same number at bytes 18 and 19 with the high byte first, so a change to
    // the size must reach both places.
    EXPECT_EQ(Slice(image, Table, 2), (Bytes{0x48, 0x03}));                        // body size, little-endian
    EXPECT_EQ(Slice(image, Table + 2, 5), (Bytes{'D', 'e', 'm', 'o', 0}));         // style name
    EXPECT_EQ(Slice(image, Table + 10, 8), (Bytes{0x78, 0x22, 0, 0, 0, 0, 0, 0})); // tempo 120, 4/4
    EXPECT_EQ(Slice(image, Table + 538, 2), (Bytes{0xFF, 0xFF}));
    for (int j = 0; j < CkfSections; ++j) {
        SCOPED_TRACE("CKF section " + std::to_string(j));
        EXPECT_EQ(Slice(image, BlockAt(j), 2), (Bytes{0x01, 0x00})); // 0 bars written as 1
        EXPECT_EQ(Slice(image, BlockAt(j) + 2, 40), Bytes(40, 0));   // settings as the workspace has them
        // Every stream is 6 bytes long: offsets 0, 6, 12, ... 294.
        for (int p = 0; p < CkfParts; ++p) {
            const std::size_t at = BlockAt(j) + 42 + 2 * static_cast<std::size_t>(p);
            const unsigned offset = image[at] | static_cast<unsigned>(image[at + 1]) << 8;
            // Streams are numbered section by section: section 1, part 2 is stream 7 at offset 42,
            // which the log shows as 002A.
            EXPECT_EQ(offset, 6u * static_cast<unsigned>(5 * j + p)) << "part " << p;
        }
    }
    for (std::size_t k = 0; k < 50; ++k)
        EXPECT_EQ(Slice(image, Patterns + 6 * k, 6), OneBarRest) << "stream " << k;

    // One line from before, one for each of the 50 streams and a last one with the whole file size
    // in hexadecimal: 904 is 0388.
    ASSERT_EQ(ws.PlayLog.size(), 52u);
    EXPECT_EQ(ws.PlayLog[0], "earlier line");
    EXPECT_EQ(ws.PlayLog[1], "s: 0 t: 0 pos: 0000 size: 6");
    EXPECT_EQ(ws.PlayLog[8], "s: 1 t: 2 pos: 002A size: 6");
    EXPECT_EQ(ws.PlayLog[50], "s: 9 t: 4 pos: 0126 size: 6");
    EXPECT_EQ(ws.PlayLog[51], "0388");
    // The build stores what it filled in: the bar count of 0 becomes 1 and the empty streams
    // become rests.
    for (int j = 0; j < CkfSections; ++j) {
        EXPECT_EQ(ws.PatternBars[j], 1u);
        for (int p = 0; p < CkfParts; ++p)
            EXPECT_EQ(ws.PatternStreams[j][p]->Bytes(), OneBarRest);
    }
    EXPECT_TRUE(ui.Messages.empty());

    // The save changed the workspace so that saving again gives the same file.
    EXPECT_EQ(Build(), image);
    EXPECT_EQ(ws.PlayLog.size(), 103u);
}

TEST_F(CkfWriterTest, LaysOutBarsSettingsAndStreams) {
    // The waits add up to 0x60 + 0x0120 = 384 ticks, a single bar, although the section is set to
    // 2 bars below. A stream with content is not stretched to the bar count.
    const Bytes drums = {0x00, 0x24, 0x64, 0x60, 0x24, 0x00, 0x20, 0xFF, 0x01, 0x00, 0xFC, 0x00};
    ws.PatternBars[0] = 2;
    // 255 bars of 384 ticks exceed what one 16-bit wait can hold, which forces the rest to be
    // split.
    ws.PatternBars[9] = 255;
    SetPattern(0, 0, drums);
    SetPattern(0, 2, {0x00, 0xFC, 0x00}); // not empty, no notes: written as it is
    ws.PatternSettings[0][0] = {0, 120, 100, 64, 40, 10, 3, 2};
    ws.PatternSettings[0][4] = {48, 64, 80, 127, 60, 30, 4, 1};
    ws.PatternSettings[9][1] = {33, 64, 90, 10, 20, 0, 1, 0};

    const Bytes image = Build();

    // Section 0 takes 12 + 6 + 3 + 6 + 6 = 33 bytes, sections 1 to 8 take 30 each and section 9
    // takes 5 × 12 = 60. With the 604 bytes in front that makes 937.
    ASSERT_EQ(image.size(), 937u);
    EXPECT_EQ(Slice(image, 18, 2), (Bytes{0x03, 0x69})); // body size 873
    EXPECT_EQ(Slice(image, Table, 2), (Bytes{0x69, 0x03}));
    const Bytes block0 = {0x02, 0x00,                                  // 2 bars
                          0,    120,  100,  64,   40,   10,   3,    2, // DRUMS
                          0,    0,    0,    0,    0,    0,    0,    0, // BASS
                          0,    0,    0,    0,    0,    0,    0,    0, // CHORD1
                          0,    0,    0,    0,    0,    0,    0,    0, // CHORD2
                          48,   64,   80,   127,  60,   30,   4,    1, // CHORD3
                          0x00, 0x00, 0x0C, 0x00, 0x12, 0x00, 0x15, 0x00,
                          0x1B, 0x00}; // offsets 0, 12, 18, 21, 27
    EXPECT_EQ(Slice(image, BlockAt(0), 52), block0);
    EXPECT_EQ(Slice(image, BlockAt(1), 2), (Bytes{0x01, 0x00}));
    // The first offset is 33, the length of section 0, because offsets run on across sections and
    // do not restart in each block.
    EXPECT_EQ(Slice(image, BlockAt(1) + 42, 10),
              (Bytes{0x21, 0x00, 0x27, 0x00, 0x2D, 0x00, 0x33, 0x00, 0x39, 0x00}));
    const Bytes block9 = {0xFF, 0x00,                                  // 255 bars
                          0,    0,    0,    0,    0,    0,    0,    0, // DRUMS
                          33,   64,   90,   10,   20,   0,    1,    0, // BASS
                          0,    0,    0,    0,    0,    0,    0,    0, // CHORD1
                          0,    0,    0,    0,    0,    0,    0,    0, // CHORD2
                          0,    0,    0,    0,    0,    0,    0,    0, // CHORD3
                          0x11, 0x01, 0x1D, 0x01, 0x29, 0x01, 0x35, 0x01,
                          0x41, 0x01}; // offsets 273, 285, 297, 309, 321
    EXPECT_EQ(Slice(image, BlockAt(9), 52), block9);

    EXPECT_EQ(Slice(image, Patterns, 12), drums);
    // Part 1 was empty, so its rest follows the bar count of its section: 2 × 384 = 768 = 0x0300.
    EXPECT_EQ(Slice(image, Patterns + 12, 6), (Bytes{0x00, 0xFF, 0x03, 0x00, 0xFC, 0x00})); // filled: 2 bars
    EXPECT_EQ(Slice(image, Patterns + 18, 3), (Bytes{0x00, 0xFC, 0x00}));
    EXPECT_EQ(Slice(image, Patterns + 33, 6), OneBarRest);
    // Filled: 255 bars are 97920 ticks, 65535 + 32385, then the end and the filler.
    const Bytes longRest = {0xFF, 0xFF, 0xFF, 0x81, 0xFF, 0x7E, 0x00, 0xFC, 0x00, 0x00, 0xFF, 0x00};
    // The first wait is 0xFFFF, the second 0x7E81 = 32385. Parts 0 and 4 are compared, the first
    // and last streams of the section.
    EXPECT_EQ(Slice(image, Patterns + 273, 12), longRest);
    EXPECT_EQ(Slice(image, Patterns + 321, 12), longRest);

    ASSERT_EQ(ws.PlayLog.size(), 51u);
    EXPECT_EQ(ws.PlayLog[2], "s: 0 t: 2 pos: 0012 size: 3");
    EXPECT_EQ(ws.PlayLog[49], "s: 9 t: 4 pos: 0141 size: 12");
    EXPECT_EQ(ws.PlayLog[50], "03A9");
    // A count of 0 is raised to 1 in the workspace, while a count already set stays as it was.
    EXPECT_EQ(ws.PatternBars[1], 1u);
    EXPECT_EQ(ws.PatternBars[9], 255u);
}

TEST_F(CkfWriterTest, WritesTimeSignatureAndTempoBytes) {
    struct MetreCase {
        std::uint8_t Numerator, Denominator;
        std::uint32_t Tempo;
        // The byte is 8 × numerator plus the power of two of the denominator: 6/8 gives 48 + 3 =
        // 0x33. For 32/4 the sum is 258, of which the low byte 0x02 remains.
        std::uint8_t TimeSignatureByte, TempoByte;
    };
    const MetreCase cases[] = {
        {4, 4, 120, 0x22, 0x78}, {3, 4, 300, 0x1A, 0xFF}, // a tempo above 255 is written as 255
        {6, 8, 256, 0x33, 0xFF}, {2, 2, 255, 0x11, 0xFF},
        {12, 8, 0, 0x63, 0x00},  {32, 4, 90, 0x02, 0x5A}, // 8 × 32 + 2 wraps
    };
    for (const MetreCase& test : cases) {
        SCOPED_TRACE(std::to_string(test.Numerator) + "/" + std::to_string(test.Denominator) + " at " +
                     std::to_string(test.Tempo));
        SetUp();
        ws.TimeSigNum = test.Numerator;
        ws.TimeSigDen = test.Denominator;
        ws.TempoBpm = test.Tempo;

        const Bytes image = Build();

        EXPECT_EQ(Slice(image, Table + 10, 2), (Bytes{test.TempoByte, test.TimeSignatureByte}));
    }
}

TEST_F(CkfWriterTest, NamesTheStyleAfterItsFile) {
    struct NameCase {
        const char* Path;
        const char* StyleName;
        // A name of 8 or more characters fills the field and has no zero byte after it.
        Bytes NameField; // its defined bytes: up to 8 characters and, when shorter, one zero byte
        const char* Preset;
    };
    // The last dot of the file name starts the extension, so "a.b.sty" keeps "a.b", while the dot
    // in the folder "styles.v2" does not count.
    const NameCase cases[] = {
        {"/home/user/Pop8Beat.sty", "Pop8Beat", {'P', 'o', 'p', '8', 'B', 'e', 'a', 't'}, "Pop8Beat.ckf"},
        {"/home/user/a.b.sty", "a.b", {'a', '.', 'b', 0}, "a.b.ckf"},
        {"/home/user/.sty", "", {0}, ".ckf"},
        {"styles.v2/Bossa", "Bossa", {'B', 'o', 's', 's', 'a', 0}, "Bossa.ckf"},
        {"Waltz.sty", "Waltz", {'W', 'a', 'l', 't', 'z', 0}, "Waltz.ckf"},
    // A backslash ends a folder's name only where the system says so; elsewhere it is a letter of
    // the name, and a style named "My\victim" is neither "victim" nor saved over victim.ckf.
#ifdef _WIN32
        {"C:\\Styles\\ABCDEFGHI.sty", "ABCDEFGHI", {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}, "ABCDEFGHI.ckf"},
        {"D:\\My.Styles\\Swing", "Swing", {'S', 'w', 'i', 'n', 'g', 0}, "Swing.ckf"},
        {"/home/user/My\\victim.sty", "victim", {'v', 'i', 'c', 't', 'i', 'm', 0}, "victim.ckf"},
#else
        {"C:\\Styles\\ABCDEFGHI.sty",
         "C:\\Styles\\ABCDEFGHI",
         {'C', ':', '\\', 'S', 't', 'y', 'l', 'e'},
         "C:\\Styles\\ABCDEFGHI.ckf"},
        {"D:\\My.Styles\\Swing", "D:\\My", {'D', ':', '\\', 'M', 'y', 0}, "D:\\My.ckf"},
        {"/home/user/My\\victim.sty",
         "My\\victim",
         {'M', 'y', '\\', 'v', 'i', 'c', 't', 'i'},
         "My\\victim.ckf"},
#endif
    };
    for (const NameCase& test : cases) {
        SCOPED_TRACE(test.Path);
        SetUp();
        ws.StyleFileName = test.Path;

        EXPECT_EQ(StyleNameOf(test.Path), test.StyleName);
        EXPECT_EQ(PresetCkfFileName(ws), test.Preset);
        // Just the field in the file is cut to 8 characters; the style name and the preset file
        // name above keep their full length.
        EXPECT_EQ(Slice(Build(), Table + 2, test.NameField.size()), test.NameField);
    }
}

// The pattern data may take 64995 bytes, so that the body size still fits 16 bits.
TEST_F(CkfWriterTest, RefusesPatternsThatDoNotFitTheFile) {
    struct SizeCase {
        // The 49 rests take 294 bytes, so 64701 reaches the limit of 64995 exactly and 64702
        // passes it by one.
        std::size_t FirstStream; // the other 49 streams are empty and become 6-byte rests
        bool Fits;
    };
    for (const SizeCase& test : {SizeCase{64701, true}, SizeCase{64702, false}}) {
        SCOPED_TRACE(test.FirstStream);
        SetUp();
        // The checks below count messages and log lines for one case alone, so both are emptied
        // first.
        ui.Messages.clear();
        ws.PlayLog.clear();
        SetPattern(0, 0, Bytes(test.FirstStream, 0x00));

        // Called directly because Build() would report the expected refusal as a failure.
        const auto image = BuildCkfImage(ws, ui);

        if (test.Fits) {
            ASSERT_TRUE(image.has_value());
            // The header's 64 bytes plus the largest 16-bit body size, 65535, which is the
            // 540-byte table and 64995 bytes of streams.
            EXPECT_EQ(image->size(), 65599u);
            EXPECT_EQ(Slice(*image, 18, 2), (Bytes{0xFF, 0xFF}));
            EXPECT_EQ(Slice(*image, Table, 2), (Bytes{0xFF, 0xFF}));
            EXPECT_TRUE(ui.Messages.empty());
        } else {
            EXPECT_FALSE(image.has_value());
            ASSERT_EQ(ui.Messages.size(), 1u);
            // The message must give both the size needed and the size allowed.
            EXPECT_NE(ui.Messages[0].find("64996"), std::string::npos) << ui.Messages[0];
            EXPECT_NE(ui.Messages[0].find("64995"), std::string::npos) << ui.Messages[0];
        }
        // The workspace changes and the layout lines come first either way.
        EXPECT_EQ(ws.PlayLog.size(), 51u);
        EXPECT_EQ(ws.PatternBars[9], 1u);
        EXPECT_EQ(ws.PatternStreams[9][4]->Bytes(), OneBarRest);
    }
}

TEST(CkfWriterBeforeLoadTest, BuildsNothing) {
    Workspace ws; // no style loaded: no streams, no time signature
    RecordingUi ui;

    // The refusal is silent and comes before the workspace is touched, unlike the one for
    // oversized patterns, which reports and leaves its changes behind.
    EXPECT_FALSE(BuildCkfImage(ws, ui).has_value());

    EXPECT_TRUE(ui.Messages.empty());
    EXPECT_TRUE(ws.PlayLog.empty());
    EXPECT_EQ(ws.PatternBars[0], 0u);
}

// What a save may write is the image the writer builds, and only once the checker finds no fault
// in it; a refusal says why, repeating the build's message where it showed one.
TEST_F(CkfWriterTest, TheFileOfASaveIsTheImageTheCheckerPasses) {
    struct FileCase {
        const char* Name;
        std::function<void(Workspace&)> Change;
        const char* Refusal; // empty: the file is written
        const char* Problem; // one of the checker's, or nothing
        std::size_t Messages;
    };
    const FileCase cases[] = {
        {"a style as loaded", [](Workspace&) {}, "", nullptr, 0},
        {"a bar without beats", [](Workspace& w) { w.TimeSigNum = 0; }, "the CKF file it gives has 1 problem",
         "time signature byte 0x02 gives 0/4, a bar without beats", 0},
        {"patterns too large for the file",
         [](Workspace& w) { w.PatternStreams[0][0]->Write(Bytes(64702, 0x00).data(), 64702); },
         "the converted patterns do not fit a CKF file (\"", nullptr, 1},
        {"no style loaded", [](Workspace& w) { w = Workspace(); }, "no CKF file can be made of it", nullptr,
         0},
    };
    for (const FileCase& test : cases) {
        SCOPED_TRACE(test.Name);
        SetUp();
        ui.Messages.clear();
        test.Change(ws);
        Workspace built = ws;
        RecordingUi builtUi;
        const auto image = BuildCkfImage(built, builtUi);

        const CkfFileResult file = CkfFileOf(ws, ui);

        EXPECT_EQ(ui.Messages, builtUi.Messages);
        EXPECT_EQ(ui.Messages.size(), test.Messages);
        EXPECT_EQ(file.Shown, test.Messages > 0);
        if (*test.Refusal == '\0') {
            ASSERT_TRUE(file.Ok()) << file.Refusal;
            ASSERT_TRUE(image.has_value());
            EXPECT_EQ(file.Bytes, *image);
            EXPECT_TRUE(ReadCkf(file.Bytes).Valid());
            continue;
        }
        EXPECT_FALSE(file.Ok());
        EXPECT_TRUE(file.Refusal.starts_with(test.Refusal)) << file.Refusal;
        if (test.Messages > 0) {
            EXPECT_NE(file.Refusal.find(ui.Messages.front()), std::string::npos) << file.Refusal;
        }
        EXPECT_TRUE(file.Bytes.empty());
        EXPECT_EQ(file.Problems.empty(), test.Problem == nullptr);
        if (test.Problem != nullptr) {
            EXPECT_NE(std::find(file.Problems.begin(), file.Problems.end(), test.Problem),
                      file.Problems.end());
        }
    }
}

// Saving goes through a temporary file that replaces the target only when it is complete.
class CkfWriterSaveTest : public vorelin::testing::TestFolder {
protected:
    void SetUp() override {
        // GoogleTest calls just this override, so the base class's preparation has to be started
        // from here.
        TestFolder::SetUp();
        target = PathOf("Demo.ckf");
    }

    std::string target;
};

TEST_F(CkfWriterSaveTest, CreatesOrReplacesTheWholeFile) {
    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed ? "replacing a longer file" : "new file");
        if (existed)
            WriteOld("Demo.ckf", std::string(100, 'x'));

        WriteFileAtomically(target, {'C', 'K', 'F', 0x00, 0xFF});

        // The length is given because the text contains a zero byte, which would otherwise end it
        // after "CKF". An exact match also proves that nothing of the longer old file is left.
        EXPECT_EQ(ReadBack("Demo.ckf"), std::string("CKF\0\xFF", 5));
        // The target is the sole entry, so the temporary file is gone as well.
        EXPECT_EQ(Entries(), std::vector<std::string>{"Demo.ckf"});
    }
}

TEST_F(CkfWriterSaveTest, MissingDirectoryThrowsAndCreatesNothing) {
    const std::string path = PathOf("missing/Demo.ckf");
    // Written out instead of EXPECT_THROW because the error's path is checked too: it must name
    // the requested target, not the temporary file.
    try {
        WriteFileAtomically(path, {1, 2, 3});
        ADD_FAILURE() << "no FileError";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Path(), path);
    }
    EXPECT_TRUE(Entries().empty());
}

TEST_F(CkfWriterSaveTest, DirectoryInTheWayThrowsAndStays) {
    // The inner folder makes a lost or emptied directory visible in the checks below.
    fs::create_directories(dir / "Demo.ckf" / "inside");

    EXPECT_THROW(WriteFileAtomically(target, {1, 2, 3}), FileError);

    EXPECT_TRUE(fs::is_directory(dir / "Demo.ckf" / "inside"));
    // The listing also shows that the failed write left no temporary file behind.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Demo.ckf", "Demo.ckf/inside"}));
}

} // namespace
