// vorelin-cli's saves against what else happens meanwhile: an interrupt while a save is under way
// removes its temporary file and ends the program as the signal would, the files already written
// staying; and two runs writing the same new file never both write it without --force. The save
// is held at a known point (its contents complete, not yet in place) by the test hook that
// VORELIN_TEST_HOLD_SAVE names, rather than hit after a sleep that may miss it.
#include "tests/cli/CliRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

using namespace vorelin;
using namespace vorelin::testing;

// The signals that end a command as Ctrl-C does; Windows has Ctrl-Break for all of them.
std::vector<int> InterruptSignals() {
#ifdef _WIN32
    return {SIGINT};
#else
    return {SIGINT, SIGTERM, SIGHUP};
#endif
}

class CliSave : public Cli {
protected:
    void SetUp() override {
        Cli::SetUp();
        fs::create_directories(m_folder / "out");
        m_hold = m_folder / "hold";
    }
    // What is in out/, sorted: a temporary file left behind shows here.
    std::vector<std::string> Outputs() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_folder / "out"))
            names.push_back(PathUtf8(entry.path().filename()));
        std::sort(names.begin(), names.end());
        return names;
    }
    // Started with its saves held; true once the first save waits.
    bool StartHeld(StartedCli& started, const std::vector<std::string>& args, const std::string& tag) {
        started = Start(args, HoldSaves(m_hold), tag);
        return WaitForFile(m_hold);
    }

    fs::path m_hold;
};

struct SaveCase {
    const char* Name;
    std::vector<std::string> Args; // the demo style's path follows them
    const char* Output;            // in out/
};

std::vector<SaveCase> SaveCases() {
    std::vector<SaveCase> cases = {
        {"convert", {"convert", "-o", "out/Demo.ckf"}, "Demo.ckf"},
        {"convert --format ac7", {"convert", "--format", "ac7", "-o", "out/Demo.ac7"}, "Demo.ac7"},
        {"render a MIDI file", {"render", "--section", "Main A", "-o", "out/Main.mid"}, "Main.mid"},
    };
#ifdef VORELIN_WITH_FLUIDSYNTH
    cases.push_back(
        {"render a WAV file", {"render", "--section", "Main A", "-o", "out/Main.wav"}, "Main.wav"});
#endif
    return cases;
}

TEST_F(CliSave, AnInterruptDuringASaveLeavesNothingAndEndsAsTheSignalWould) {
    for (const SaveCase& save : SaveCases()) {
        for (const int signal : InterruptSignals()) {
            SCOPED_TRACE(std::string(save.Name) + ", signal " + std::to_string(signal));
            std::vector<std::string> args = save.Args;
            args.push_back(m_demo);
            StartedCli started;
            ASSERT_TRUE(StartHeld(started, args, "")) << "the save never waited";
            ASSERT_TRUE(started.Running.Interrupt(signal));
            const CliRun run = started.Finish();
            EXPECT_EQ(run.Status, InterruptedExitStatus(signal)) << run.Err;
            EXPECT_TRUE(Contains(run.Err, "interrupted")) << run.Err;
            EXPECT_EQ(Outputs(), std::vector<std::string>{});
            fs::remove(m_hold);
        }
    }
}

// An interrupt between two styles of a batch, of either format: the one written stays, the one
// being saved is dropped, the one not begun is not converted; each is reported.
TEST_F(CliSave, AnInterruptKeepsTheFilesAlreadyWritten) {
    fs::copy_file(m_demo, m_folder / "Second.sty");
    fs::copy_file(m_demo, m_folder / "Third.sty");
    for (const std::string format : {"ckf", "ac7"}) {
        SCOPED_TRACE(format);
        fs::remove_all(m_folder / "out");
        StartedCli started;
        ASSERT_TRUE(StartHeld(started,
                              {"convert", "--format", format, "--json", "-j", "1", "-d", "out", m_demo,
                               "Second.sty", "Third.sty"},
                              "-" + format));
        fs::remove(m_hold); // the first save goes on, and the second one waits
        ASSERT_TRUE(WaitForFile(m_hold));
        ASSERT_TRUE(started.Running.Interrupt(SIGINT));
        const CliRun run = started.Finish();
        fs::remove(m_hold);
        EXPECT_EQ(run.Status, InterruptedExitStatus(SIGINT)) << run.Err;
        EXPECT_TRUE(Contains(run.Err, "Second.sty: not converted, the program was interrupted")) << run.Err;
        EXPECT_EQ(Outputs(), std::vector<std::string>{"Demo." + format});
        EXPECT_EQ(Run({format + "-info", "out/Demo." + format}).Status, ExitOk);
        const std::vector<json> lines = run.Json();
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_TRUE(lines[0]["error"].is_null());
        for (const json& line : {lines[1], lines[2]}) {
            EXPECT_TRUE(line["output"].is_null());
            EXPECT_TRUE(Contains(line["error"].get<std::string>(), "interrupted; nothing was written"))
                << line;
        }
    }
}

// Another run puts the file there while this one's save is held: without --force this one keeps
// it and says so; with --force it replaces it.
TEST_F(CliSave, AFileMadeWhileTheSaveRunsIsKeptWithoutForce) {
    for (const SaveCase& save : SaveCases()) {
        for (const bool force : {false, true}) {
            SCOPED_TRACE(std::string(save.Name) + (force ? " --force" : ""));
            fs::remove_all(m_folder / "out");
            fs::create_directories(m_folder / "out");
            std::vector<std::string> args = save.Args;
            if (force)
                args.push_back("--force");
            args.push_back(m_demo);
            StartedCli held;
            ASSERT_TRUE(StartHeld(held, args, "-held"));
            const fs::path output = m_folder / "out" / save.Output;
            WriteFileAtomically(PathUtf8(output), {'o', 't', 'h', 'e', 'r'});
            fs::remove(m_hold);
            const CliRun run = held.Finish();
            if (force) {
                EXPECT_EQ(run.Status, ExitOk) << run.Err;
                EXPECT_NE(ReadText(output), "other");
            } else {
                EXPECT_EQ(run.Status, ExitFailed);
                EXPECT_TRUE(Contains(run.Err, "out/" + std::string(save.Output) +
                                                  ": exists already (use --force to replace it)"))
                    << run.Err;
                EXPECT_EQ(ReadText(output), "other");
            }
            EXPECT_EQ(Outputs(), std::vector<std::string>{save.Output});
        }
    }
}

// Two runs at once, round after round, on the same new output: one writes it, the other says it
// is there, whichever comes first.
TEST_F(CliSave, OfTwoRunsAtOnceOnlyOneWrites) {
    constexpr int Rounds = 15;
    for (const SaveCase& save : SaveCases()) {
        if (std::string(save.Output).ends_with(".wav"))
            continue; // as the MIDI file's render; slower
        SCOPED_TRACE(save.Name);
        int written = 0;
        for (int round = 0; round < Rounds; ++round) {
            fs::remove_all(m_folder / "out");
            fs::create_directories(m_folder / "out");
            std::vector<std::string> args = save.Args;
            args.push_back(m_demo);
            StartedCli first = Start(args, {}, "-1");
            StartedCli second = Start(args, {}, "-2");
            const CliRun runs[] = {first.Finish(), second.Finish()};
            int successes = 0;
            for (const CliRun& run : runs) {
                if (run.Status == ExitOk) {
                    ++successes;
                    continue;
                }
                EXPECT_EQ(run.Status, ExitFailed);
                EXPECT_TRUE(Contains(run.Err, "exists already (use --force to replace it)")) << run.Err;
            }
            EXPECT_EQ(successes, 1) << "round " << round;
            EXPECT_EQ(Outputs(), std::vector<std::string>{save.Output});
            written += successes;
        }
        EXPECT_EQ(written, Rounds);
    }
}

} // namespace
