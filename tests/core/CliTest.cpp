// vorelin-cli end to end, on the built-in demo style: the same results as the core calls the
// window makes, and the failures a user meets reported without losing anything.
#include "ckf/CkfWriter.h"
#include "convert/SectionAssignment.h"
#include "platform/FileIo.h"
#include "style/StyleLoader.h"
#include "tests/support/DemoStyle.h"
#include "tests/support/RecordingUi.h"
#include "tests/support/StyleBuilder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sys/wait.h>

namespace {

using namespace vorelin;
using namespace vorelin::testing;
namespace fs = std::filesystem;

// Runs the vorelin-cli program as a user would and checks its exit status, its two output streams
// and the files it leaves. RunCli starts one command through the shell and gathers the results in
// a CliRun. The Cli fixture gives each test its own folder with a demo style in it, and the tests
// pass that folder to RunCli, which keeps its stderr file there too. Where exact results matter,
// the test makes the same core calls in its own process and compares.
struct CliRun {
    // Stays -1 when the command could not be started or did not exit by itself, so it never equals
    // a real exit code.
    int Status = -1;
    std::string Out;
    std::string Err;
};

// The shell splits the arguments, so paths in them must hold no spaces or other characters special
// to it. Each run in a folder overwrites the stderr.txt of the run before.
CliRun RunCli(const std::string& arguments, const fs::path& folder) {
    const fs::path errFile = folder / "stderr.txt";
    // popen hands back stdout alone, so stderr goes to a file; this also keeps the two streams
    // apart for the tests.
    const std::string command = std::string(VORELIN_CLI_PATH) + " " + arguments + " 2>" + errFile.string();
    CliRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    std::array<char, 4096> buffer;
    // Reads to the end of the output before pclose, so a command that prints more than the pipe
    // holds can still finish.
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        run.Out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The shell creates the file even when the command writes no errors, so a clean run reads back
    // as empty.
    const auto err = ReadWholeFile(errFile.string());
    run.Err.assign(err.begin(), err.end());
    return run;
}

class Cli : public ::testing::Test {
protected:
    void SetUp() override {
        // Test name and process id together keep tests running in parallel out of each other's
        // folders.
        m_folder =
            fs::temp_directory_path() /
            ("vorelin-cli-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
             "-" + std::to_string(::getpid()));
        // A process id can come round again, so what an earlier, broken-off run left is cleared
        // first.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_demo = (m_folder / "Demo.sty").string();
        WriteFileAtomically(m_demo, DemoStyle());
    }
    void TearDown() override { fs::remove_all(m_folder); }

    fs::path m_folder;
    std::string m_demo;
};

TEST_F(Cli, InfoJsonShowsWhatTheLoadFound) {
    const CliRun run = RunCli("info --json " + m_demo, m_folder);
    ASSERT_EQ(run.Status, 0) << run.Err;
    auto ws = std::make_unique<Workspace>();
    RecordingUi ui;
    LoadStyle(*ws, ui, m_demo);
    EXPECT_NE(run.Out.find("\"time_signature\":\"4/4\""), std::string::npos);
    EXPECT_NE(run.Out.find("\"ppqn\":480"), std::string::npos);
    EXPECT_NE(run.Out.find("\"section_count\":" + std::to_string(ws->SectionCount)), std::string::npos);
    EXPECT_NE(run.Out.find("\"line\":\"" + ws->ListBox1[3] + "\""), std::string::npos);
    EXPECT_NE(run.Out.find("\"messages\":[]"), std::string::npos);
    // One newline in all: the JSON for a file is a single line, which scripts can read line by
    // line.
    EXPECT_EQ(std::count(run.Out.begin(), run.Out.end(), '\n'), 1);
}

TEST_F(Cli, UnreadableFileIsReportedAndTheOthersStillRun) {
    const std::string missing = (m_folder / "missing.sty").string();
    // The missing file comes first, so the demo's output proves that the run went on after the
    // failure.
    const CliRun run = RunCli("info " + missing + " " + m_demo, m_folder);
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find(missing), std::string::npos);
    EXPECT_NE(run.Err.find("No such file"), std::string::npos);
    EXPECT_NE(run.Out.find("file: " + m_demo), std::string::npos);
}

TEST_F(Cli, ConvertWritesWhatTheWindowsCoreCallsWrite) {
    const CliRun run = RunCli("convert --json " + m_demo, m_folder);
    ASSERT_EQ(run.Status, 0) << run.Err;
    // With neither -o nor -d the output lands beside the style, with the extension changed to
    // .ckf.
    const fs::path output = m_folder / "Demo.ckf";
    ASSERT_TRUE(fs::exists(output));
    auto ws = std::make_unique<Workspace>();
    RecordingUi ui;
    LoadStyle(*ws, ui, m_demo);
    ConvertStyle(*ws, ui);
    const auto image = BuildCkfImage(*ws, ui);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(ReadWholeFile(output.string()), *image);
    EXPECT_NE(run.Out.find("\"size\":" + std::to_string(image->size())), std::string::npos);
    EXPECT_NE(run.Out.find("\"Main A(9)\""), std::string::npos);

    const CliRun check = RunCli("ckf-info " + output.string(), m_folder);
    EXPECT_EQ(check.Status, 0) << check.Out;
}

TEST_F(Cli, ExistingOutputIsReplacedOnlyWithForce) {
    const fs::path output = m_folder / "out" / "kept.ckf";
    fs::create_directories(output.parent_path());
    // Three bytes no conversion would give, so any write by the refused run would show.
    WriteFileAtomically(output.string(), {1, 2, 3});
    const CliRun refused = RunCli("convert " + m_demo + " -o " + output.string(), m_folder);
    EXPECT_EQ(refused.Status, 1);
    EXPECT_NE(refused.Err.find("--force"), std::string::npos);
    EXPECT_EQ(ReadWholeFile(output.string()), (std::vector<std::uint8_t>{1, 2, 3}));

    const CliRun forced = RunCli("convert " + m_demo + " -o " + output.string() + " --force", m_folder);
    EXPECT_EQ(forced.Status, 0) << forced.Err;
    EXPECT_GT(fs::file_size(output), 604u);
}

TEST_F(Cli, BatchIntoAFolderKeepsGoingPastAFailure) {
    const fs::path second = m_folder / "Second.sty";
    fs::copy_file(m_demo, second);
    const fs::path outDir = m_folder / "new" / "ckf"; // made when missing
    // The missing style stands between two good ones; both outputs must exist although the exit
    // status is 1.
    const CliRun run = RunCli("convert -j 2 -d " + outDir.string() + " " + m_demo + " " +
                                  (m_folder / "none.sty").string() + " " + second.string(),
                              m_folder);
    EXPECT_EQ(run.Status, 1);
    EXPECT_TRUE(fs::exists(outDir / "Demo.ckf"));
    EXPECT_TRUE(fs::exists(outDir / "Second.ckf"));
    EXPECT_NE(run.Err.find("none.sty"), std::string::npos);
}

TEST_F(Cli, TwoStylesOfOneNameDoNotOverwriteEachOther) {
    const fs::path other = m_folder / "other" / "Demo.sty";
    fs::create_directories(other.parent_path());
    fs::copy_file(m_demo, other);
    // Both inputs would become ckf/Demo.ckf, so the second is refused with an error naming the
    // first.
    const fs::path outDir = m_folder / "ckf";
    const CliRun run =
        RunCli("convert -d " + outDir.string() + " " + m_demo + " " + other.string(), m_folder);
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("also the output of " + m_demo), std::string::npos) << run.Err;
    EXPECT_TRUE(fs::exists(outDir / "Demo.ckf"));
}

TEST_F(Cli, ConvertWarnsOfWhatAKeyboardWouldPlayWrongly) {
    // Only two sections: a fill of two bars, and a main section whose bass is written on E.
    StyleBuilder style(480);
    // A 4/4 bar is 4 * 480 = 1920 ticks, so the note in Main A fills one bar and the one in Fill
    // In AA, 3840 ticks long, fills two.
    style.TimeSignature(0, 4, 2)
        .Marker(0, "Main A")
        .NoteOn(0, 10, 40, 100)
        .NoteOff(1920, 10, 40)
        .Marker(0, "Fill In AA")
        .NoteOn(0, 9, 38, 100)
        .NoteOff(3840, 9, 38)
        .EndOfTrack()
        .Group("Main A", {Ctab(10, "Bass", 10, 4)})
        .Group("Fill In AA", {Ctab(9, "Drums", 9)});
    const fs::path path = m_folder / "Odd.sty";
    WriteFileAtomically(path.string(), style.Build());
    const CliRun run = RunCli("convert " + path.string(), m_folder);
    ASSERT_EQ(run.Status, 0) << run.Err;
    for (const char* warning :
         {"warning: Main A / BASS: its source Main A(10) is written for a chord on E, not C",
          "warning: Main B / BASS: its source Main A(10)", // the copy sounds the same
          "warning: Fill In AA: a fill of 2 bars", "warning: Intro A: no style part was found for it",
          "warning: Ending B: no style part was found for it"}) {
        SCOPED_TRACE(warning);
        EXPECT_NE(run.Out.find(warning), std::string::npos) << run.Out;
    }
    // Main A has a part of its own, so it must not be reported as missing. The colon right after
    // the name keeps the expected "Main A / BASS" warning from matching.
    EXPECT_EQ(run.Out.find("warning: Main A: "), std::string::npos) << run.Out;
}

// Status 2 is kept apart from the 1 of a file that failed. The files named here do not exist, so
// getting 2 also shows that the usage is judged before they are opened.
TEST_F(Cli, BadUsageExitsWithTwo) {
    for (const char* arguments :
         {"", "info", "convert", "convert a.sty b.sty -o x.ckf", "frobnicate", "info --bogus x"}) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(RunCli(arguments, m_folder).Status, 2);
    }
}

} // namespace
