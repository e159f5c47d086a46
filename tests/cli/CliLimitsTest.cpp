// vorelin-cli on inputs at the edge of what it takes: the JSON views of a large style within a
// bounded memory (each row printed as it is made), a render counted before it is made and refused
// with its figures when too large, a WAV file written as it is rendered, and a style whose patterns
// do not fit a CKF file refused with the reason. The memory-limited runs limit the program's
// address space, as a system with little memory would.
#include "demo/GeneratedStyle.h"
#include "demo/StyleBuilder.h"
#include "tests/cli/CliRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace vorelin;
using namespace vorelin::demo;
using namespace vorelin::testing;

constexpr std::size_t KB = 1024;
constexpr std::size_t MB = 1024 * KB;
// Far more than the 20 bytes per track byte and 50 MB a load may take of 2 MB, and far less than
// the views took when they were made whole: 1.5 GB for the listing, 250 MB for the records.
constexpr std::uint64_t ViewAddressSpace = 160 * MB;

class CliLimits : public Cli {};

#define SKIP_UNLESS_MEMORY_CAN_BE_LIMITED()                                                                  \
    if (UnderAddressSanitizer)                                                                               \
        GTEST_SKIP() << "the address sanitizer maps more memory than the limit allows";                      \
    if (!CanLimitAddressSpace)                                                                               \
    GTEST_SKIP() << "the system cannot limit the memory of one program"

std::size_t Lines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Two million rows of listing and seven hundred thousand records, each view followed by the demo
// style's, which must still be described.
TEST_F(CliLimits, TheViewsOfALargeStyleTakeBoundedMemory) {
    SKIP_UNLESS_MEMORY_CAN_BE_LIMITED();
    const std::string rows = Write("Rows.sty", GeneratedStyle(2 * MB, GeneratedNotes::OneByteEvents));
    const std::string notes = Write("Notes.sty", GeneratedStyle(2 * MB, GeneratedNotes::RhythmRunning));

    const CliRun listing = Run({"info", "--listing", "--json", rows, m_demo}, ViewAddressSpace);
    ASSERT_EQ(listing.Status, ExitOk) << listing.Err;
    ASSERT_EQ(Lines(listing.Out), 2u);
    const std::size_t second = listing.Out.find('\n') + 1;
    EXPECT_EQ(listing.Out.rfind("{\"file\":\"" + rows + "\",", 0), 0u);
    EXPECT_EQ(listing.Out.substr(second - 4, 4), "]]}\n") << "the listing is cut short";
    EXPECT_GT(second, 100 * MB);
    const json demo = json::parse(listing.Out.substr(second));
    EXPECT_EQ(demo["file"], m_demo);
    EXPECT_GT(demo["listing"].size(), 100u);

    const CliRun text = Run({"info", "--listing", rows, m_demo}, ViewAddressSpace);
    ASSERT_EQ(text.Status, ExitOk) << text.Err;
    EXPECT_TRUE(Contains(text.Out, "\nfile: " + m_demo + "\n"));
    EXPECT_GT(Lines(text.Out), 2'000'000u);

    const std::string section = std::to_string(GeneratedMainSection);
    const CliRun records = Run({"audition", "--json", "--channel", section, "8", notes}, ViewAddressSpace);
    ASSERT_EQ(records.Status, ExitOk) << records.Err;
    const std::vector<json> lines = records.Json();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_GT(lines[0]["records"].size(), 690'000u);
    EXPECT_EQ(lines[0]["records"].size(), lines[0]["waits_ms"].size());
    EXPECT_GT(lines[0]["note_count"].get<std::size_t>(), 690'000u);
}

// Too many messages are refused before anything is made, with what the render would be and what it
// may be. A pass that lasts no time at all is played once, as Repeat plays it, however many passes
// are asked for.
TEST_F(CliLimits, ARenderTooLargeIsRefusedWithItsFigures) {
    const std::string spread = Write("Long.sty", GeneratedStyle(200 * KB, GeneratedNotes::RhythmRunning));
    const std::string chord = Write("Chord.sty", GeneratedStyle(200 * KB, GeneratedNotes::AllAtOnce));
    const std::string section = std::to_string(GeneratedMainSection);
    fs::create_directories(m_folder / "out");
    std::vector<std::string> outputs = {"out/long.mid"};
#ifdef VORELIN_WITH_FLUIDSYNTH
    outputs.push_back("out/long.wav");
#endif
    for (const std::string& style : {spread}) {
        for (const std::string& output : outputs) {
            SCOPED_TRACE(style + " -> " + output);
            const CliRun run =
                Run({"render", style, "--channel", section, "8", "--passes", "100", "-o", output},
                    CanLimitAddressSpace && !UnderAddressSanitizer ? 256 * MB : UnlimitedAddressSpace);
            EXPECT_EQ(run.Status, ExitFailed);
            EXPECT_TRUE(Contains(run.Err, "vorelin-cli: " + output + ": the render would send ")) << run.Err;
            EXPECT_TRUE(Contains(run.Err, " a pass, 100 passes), more than the 5000000 a render may send; "
                                          "nothing was written\n"))
                << run.Err;
            EXPECT_TRUE(fs::is_empty(m_folder / "out"));
        }
    }
    // Fewer passes of the same are within the limit.
    const CliRun fewer =
        Run({"render", spread, "--channel", section, "8", "--passes", "2", "-o", "out/long.mid"});
    EXPECT_EQ(fewer.Status, ExitOk) << fewer.Err;
    const CliRun once =
        Run({"render", chord, "--channel", section, "8", "--passes", "100", "-o", "out/chord.mid"});
    EXPECT_EQ(once.Status, ExitOk) << once.Err;
    const CliRun one = Run({"render", chord, "--channel", section, "8", "-o", "out/one.mid"});
    ASSERT_EQ(one.Status, ExitOk) << one.Err;
    EXPECT_EQ(fs::file_size(m_folder / "out/chord.mid"), fs::file_size(m_folder / "out/one.mid"));
}

#ifdef VORELIN_WITH_FLUIDSYNTH
// Five minutes of WAV, 56 MB, rendered in a program that may map less than that beside the
// synthesizer: the file is never held whole. One thread for the synthesizer, whose threads' stacks
// would take the limit on a machine of many cores.
TEST_F(CliLimits, AWavIsWrittenAsItIsRendered) {
    SKIP_UNLESS_MEMORY_CAN_BE_LIMITED();
    const CliRun run = RunCli({"render", m_demo, "--section", "Main A", "--passes", "40", "-o", "long.wav"},
                              m_folder, 64 * MB, {{"OMP_NUM_THREADS", "1"}});
    ASSERT_EQ(run.Status, ExitOk) << run.Err;
    constexpr std::uintmax_t WavHeaderBytes = 44;
    const std::uintmax_t size = fs::file_size(m_folder / "long.wav");
    EXPECT_GT(size, 50 * MB);
    const std::vector<std::uint8_t> file = ReadWholeFile(PathUtf8(m_folder / "long.wav"), 100 * MB);
    std::uint32_t dataBytes = 0; // the data chunk's size, little-endian at byte 40
    for (std::size_t i = 44; i-- > 40;)
        dataBytes = dataBytes << 8 | file[i];
    EXPECT_EQ(dataBytes, size - WavHeaderBytes);
}
#endif

// Converted patterns that a CKF file cannot hold: the error says so, not only the message.
TEST_F(CliLimits, PatternsTooLargeForACkfFileAreRefusedWithTheReason) {
    const std::string path = Write("Full.sty", GeneratedStyle(200 * KB, GeneratedNotes::Spread));
    const CliRun run = Run({"convert", "--json", path});
    EXPECT_EQ(run.Status, ExitFailed);
    const std::string why = "more than the 64995 bytes a CKF file can hold";
    EXPECT_TRUE(Contains(run.Err, path + ": the converted patterns do not fit a CKF file (\"The converted "
                                         "patterns take "))
        << run.Err;
    EXPECT_TRUE(Contains(run.Err, why)) << run.Err;
    EXPECT_TRUE(Contains(run.Err, "; nothing was written\n")) << run.Err;
    const std::vector<json> lines = run.Json();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(Contains(lines[0]["error"].get<std::string>(), why));
    EXPECT_TRUE(CkfFiles().empty());
}

} // namespace
