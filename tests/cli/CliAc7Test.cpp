// vorelin-cli and AC7 files: convert --format ac7 from a style, a CKF file and an AC7 file,
// ac7-info on good and damaged files, and the element and part selections of audition.
#include "ac7/Ac7Reader.h"
#include "convert/Ac7Conversion.h"
#include "platform/FileIo.h"
#include "style/StyleLoader.h"
#include "tests/cli/CliRun.h"
#include "tests/core/Ac7TestFiles.h"
#include "tests/support/RecordingUi.h"

#include <gtest/gtest.h>

namespace {

using namespace vorelin;
using namespace vorelin::testing;

// Drives convert, ac7-info and audition through the command line and checks the files they leave
// by reading them back with the core. The expected bytes come from one of two places: the same
// conversion done in this process, or an AC7 input that has to survive a conversion to AC7
// unchanged. Later tests first convert the demo style to get a Demo.ac7, which they then cut
// short, rename or play.
TEST_F(Cli, ConvertToAc7WritesWhatTheCoreBuildsForEitherGeneration) {
    for (const char* generation : {"12", "6"}) {
        SCOPED_TRACE(generation);
        const CliRun run =
            Run({"convert", "--json", "--force", "--format", "ac7", "--generation", generation, m_demo});
        ASSERT_EQ(run.Status, ExitOk) << run.Err;
        auto ws = std::make_unique<Workspace>();
        RecordingUi ui;
        LoadStyle(*ws, ui, m_demo);
        const Ac7Generation chosen =
            std::string(generation) == "6" ? Ac7Generation::Six : Ac7Generation::Twelve;
        // The core gets the generation as an enumerator and the command gets it as text, so equal
        // bytes show that "6" and "12" reach the right one.
        const Ac7FileResult expected = Ac7FileOf(ConvertStyleToAc7(*ws, {chosen, nullptr}));
        ASSERT_TRUE(expected.Ok());
        const fs::path output = m_folder / "Demo.ac7";
        EXPECT_EQ(ReadWholeFile(output.string()), expected.Bytes);
        const json result = run.Json().at(0);
        EXPECT_EQ(result["output"], output.string());
        EXPECT_EQ(result["kind"], "style");
        EXPECT_EQ(result["elements"].size(), std::string(generation) == "6" ? 6u : 12u);

        // Reads the written file back through a second command, so the element count comes from
        // the file itself and not from what convert said of it.
        const CliRun info = Run({"ac7-info", "--json", output.string()});
        ASSERT_EQ(info.Status, ExitOk) << info.Err;
        EXPECT_EQ(info.Json().at(0)["elements_count"], std::stoi(generation));
    }
}

// The first run leaves Demo.ckf as the input of the second. With no --format given, the ending of
// the -o name decides, and its capitals, ".AC7", show that letter case does not matter.
TEST_F(Cli, TheOutputsEndingChoosesAc7AndACkfFileConvertsToo) {
    ASSERT_EQ(Run({"convert", m_demo}).Status, ExitOk);
    const std::string ckf = PathUtf8(m_folder / "Demo.ckf");
    const CliRun run = Run({"convert", "-o", "FromCkf.AC7", ckf});
    ASSERT_EQ(run.Status, ExitOk) << run.Err;
    // The kind the command names for its input, here a CKF file and not a style.
    EXPECT_NE(run.Out.find("(ckf)"), std::string::npos);
    EXPECT_TRUE(ReadAc7(ReadWholeFile(PathUtf8(m_folder / "FromCkf.AC7"))).Valid());
}

// Both inputs have the stem Demo, so with -d out they meet at one output name. --force allows
// replacing a file that was there before, but not one that another input of the same run also
// writes. The message names the first input as the one that has the name already.
TEST_F(Cli, TwoInputsOfOneNameDoNotOverwriteEachOthersAc7File) {
    fs::create_directories(m_folder / "other");
    const std::string second = Write("other/Demo.sty", ReadWholeFile(m_demo));
    const CliRun run = Run({"convert", "--force", "--format", "ac7", "-d", "out", m_demo, second});
    EXPECT_EQ(run.Status, ExitFailed);
    EXPECT_NE(run.Err.find("also the output of " + m_demo), std::string::npos) << run.Err;
}

// Covers both generations and a small file laid out by hand, with no need for AC7 files on the
// machine.
TEST_F(Cli, AnAc7FileMadeInCodeConvertsBackToTheSameBytes) {
    const std::pair<const char*, Bytes> files[] = {{"Twelve.ac7", Ac7FixtureFile(Ac7Generation::Twelve)},
                                                   {"Six.ac7", Ac7FixtureFile(Ac7Generation::Six)},
                                                   {"Tiny.ac7", HandLaidAc7File()}};
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const std::string file = Write(name, bytes);
        // The passes share the name Again.ac7, so --force is needed from the second one on.
        const CliRun run = Run({"convert", "--force", "--format", "ac7", "-o", "Again.ac7", file});
        ASSERT_EQ(run.Status, ExitOk) << run.Err;
        EXPECT_EQ(ReadWholeFile(PathUtf8(m_folder / "Again.ac7")), bytes);
    }
}

// The same round trip with AC7 files found on the machine. It takes the first and the last of the
// list, which are one file tested twice when the list has a single entry.
TEST_F(Cli, AnAc7FileConvertsBackToTheSameBytes) {
    const auto files = RealAc7Files();
    if (files.empty())
        GTEST_SKIP() << "no AC7 files";
    for (const auto& file : {files.front(), files.back()}) {
        SCOPED_TRACE(file.string());
        const CliRun run = Run({"convert", "--force", "--format", "ac7", "-o", "Again.ac7", file.string()});
        const Bytes original = FileBytes(file);
        // The reader's verdict decides what to expect: a file it finds not valid has to be
        // refused. The comparison is then skipped, since Again.ac7 may be missing or still be that
        // of the pass before.
        if (!ReadAc7(original).Valid()) {
            EXPECT_EQ(run.Status, ExitFailed);
            continue;
        }
        ASSERT_EQ(run.Status, ExitOk) << run.Err;
        EXPECT_EQ(ReadWholeFile(PathUtf8(m_folder / "Again.ac7")), original);
    }
}

TEST_F(Cli, Ac7InfoNamesTheProblemsOfADamagedFileAndExitsWithOne) {
    ASSERT_EQ(Run({"convert", "--format", "ac7", m_demo}).Status, ExitOk);
    Bytes bytes = ReadWholeFile(PathUtf8(m_folder / "Demo.ac7"));
    // Half the bytes are gone while the header still states the full size, which is the problem
    // looked for below.
    bytes.resize(bytes.size() / 2);
    const std::string damaged = Write("Damaged.ac7", bytes);
    // The damaged file comes first, so "no problems" in the output shows that the command went on
    // to the good one. One damaged file is enough to make the whole run fail.
    const CliRun run = Run({"ac7-info", damaged, PathUtf8(m_folder / "Demo.ac7")});
    EXPECT_EQ(run.Status, ExitFailed);
    EXPECT_NE(run.Out.find("problem: header: a file size of"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("no problems"), std::string::npos);
    EXPECT_EQ(Run({"audition", "--element", "1", damaged}).Status, ExitFailed);
}

// Elements and parts can be given by name or by number, both counted from 1: "2" is Variation 1,
// the element after Intro, and "drum" is its part 1. The part must have notes, but fewer than the
// whole element.
TEST_F(Cli, AuditionPlaysAnElementOrOnePartOfIt) {
    ASSERT_EQ(Run({"convert", "--format", "ac7", m_demo}).Status, ExitOk);
    const std::string file = PathUtf8(m_folder / "Demo.ac7");
    const CliRun element = Run({"audition", "--json", "--element", "Variation 1", file});
    ASSERT_EQ(element.Status, ExitOk) << element.Err;
    const CliRun drum = Run({"audition", "--json", "--part", "2", "drum", file});
    ASSERT_EQ(drum.Status, ExitOk) << drum.Err;
    const json all = element.Json().at(0);
    const json part = drum.Json().at(0);
    EXPECT_EQ(all["selection"]["text"], "Variation 1 (element 2)");
    EXPECT_EQ(part["selection"]["text"], "Drum of Variation 1 (element 2, part 1)");
    EXPECT_EQ(all["ppqn"], 96);
    EXPECT_GT(all["note_count"].get<int>(), part["note_count"].get<int>());
    EXPECT_GT(part["note_count"].get<int>(), 0);
    // Every record of the drum part plays on MIDI channel 10.
    for (const auto& record : part["records"])
        EXPECT_EQ(record[1].get<int>() & 0x0F, 9);
    // An AC7 file is selected from by element and part: --section is a wrong command line for it,
    // and so is a part name it does not know.
    EXPECT_EQ(Run({"audition", "--section", "0", file}).Status, ExitUsage);
    EXPECT_EQ(Run({"audition", "--part", "Variation 1", "Melody", file}).Status, ExitUsage);
}

// A file known for AC7 only by its first bytes takes --part E P as an element's part once it is read
// (names too: see CliSelectionTest.cpp).
TEST_F(Cli, AnAc7FileNamedOtherwiseIsKnownByItsBytes) {
    ASSERT_EQ(Run({"convert", "--format", "ac7", m_demo}).Status, ExitOk);
    const std::vector<std::uint8_t> bytes = ReadWholeFile(PathUtf8(m_folder / "Demo.ac7"));
    // The ending .bin says nothing of the format, so the command has to read the file before it
    // can tell what "2" and "1" select.
    const std::string renamed = Write("rhythm.bin", bytes);
    const CliRun drum = Run({"audition", "--json", "--part", "2", "1", renamed});
    ASSERT_EQ(drum.Status, ExitOk) << drum.Err;
    EXPECT_EQ(drum.Json().at(0)["selection"]["text"], "Drum of Variation 1 (element 2, part 1)");
    EXPECT_EQ(Run({"audition", "--part", "0", "1", renamed}).Status, ExitUsage); // elements count from 1
}

TEST_F(Cli, AToneMapWithAWrongLineIsRefusedBeforeAnyWork) {
    // The line reads "0 33 = 2", with one number on the right, where the good map below has two.
    const std::string map = Write("tones.txt", {'0', ' ', '3', '3', ' ', '=', ' ', '2', '\n'});
    const CliRun run = Run({"convert", "--format", "ac7", "--tone-map", map, m_demo});
    EXPECT_EQ(run.Status, ExitFailed);
    EXPECT_NE(run.Err.find("line 1:"), std::string::npos) << run.Err;
    // Checked before the good map is tried, because that run does write Demo.ac7.
    EXPECT_FALSE(fs::exists(m_folder / "Demo.ac7"));
    // "* * = 1 2" matches every tone and sends it to bank 1.
    const std::string good = Write("good.txt", {'*', ' ', '*', ' ', '=', ' ', '1', ' ', '2', '\n'});
    ASSERT_EQ(Run({"convert", "--format", "ac7", "--tone-map", good, m_demo}).Status, ExitOk);
    const Ac7Report report = ReadAc7(ReadWholeFile(PathUtf8(m_folder / "Demo.ac7")));
    // A '*' bank keeps the drum parts' kits kits.
    for (std::size_t r = 0; r < report.Mixer.size(); ++r)
        if (report.Mixer[r][Ac7Mixer::Volume] != 100 ||
            report.Mixer[r][Ac7Mixer::Reverb] != 40) { // a part with a source
            // The mixer records run element by element, so r % Ac7Parts is the part within its
            // element. Drum parts are expected in bank 120 and the others in bank 1, the bank the
            // map gives.
            EXPECT_EQ(report.Mixer[r][Ac7Mixer::Bank],
                      IsAc7DrumPart(static_cast<int>(r % Ac7Parts)) ? 120 : 1);
        }
}

} // namespace
