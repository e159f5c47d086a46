// vorelin-cli where only POSIX systems can put it: an output that fails (a full disk, no standard
// output at all) is a failure that says so, and a closed standard output never lets a file the
// program writes take its place; and the signals a terminal sends end a play as Ctrl-C does.
#include "ckf/CkfWriter.h"
#include "cli/Interrupts.h"
#include "cli/System.h"
#include "tests/cli/CliRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace vorelin;
using namespace vorelin::testing;

CliRun RunWithOutput(const std::vector<std::string>& args, const fs::path& folder, bool closed) {
    ProgramRun program = CliProgram(args, folder, UnlimitedAddressSpace, {});
    program.Out = "/dev/full";
    program.OutClosed = closed;
    return Finished(RunProgram(program), program);
}

TEST_F(Cli, AnOutputThatCannotBeWrittenIsAFailure) {
    const std::vector<std::vector<std::string>> commands = {
        {"info", m_demo},
        {"info", "--json", "--listing", m_demo}, // more than a buffer's worth
        {"convert", "--force", m_demo},
        {"audition", "--section", "Main A", m_demo},
        {"render", "--section", "Main A", "--force", "-o", "main.mid", m_demo},
        {"--version"},
        {"info", "--help"},
    };
    const struct {
        const char* Name;
        bool Closed;
        std::string Reason;
    } outputs[] = {{"a full disk", false, std::strerror(ENOSPC)}, {"no output", true, std::strerror(EBADF)}};
    for (const auto& output : outputs) {
        for (const auto& args : commands) {
            SCOPED_TRACE(std::string(output.Name) + ": " + args[0] + " " + args[1 % args.size()]);
            const CliRun run = RunWithOutput(args, m_folder, output.Closed);
            EXPECT_EQ(run.Status, ExitFailed);
            EXPECT_TRUE(Contains(run.Err, "vorelin-cli: standard output: " + output.Reason + "\n"))
                << run.Err;
        }
    }
}

// Without a standard output, the first file the program opens would take its number: what it
// prints would go into the CKF file. The file is the same as with an output.
TEST_F(Cli, WithoutAnOutputTheFilesWrittenAreStillRight) {
    ASSERT_EQ(Run({"convert", "-o", "printed.ckf", m_demo}).Status, ExitOk);
    const CliRun run = RunWithOutput({"convert", "-o", "closed.ckf", m_demo}, m_folder, true);
    EXPECT_EQ(run.Status, ExitFailed);
    EXPECT_EQ(ReadText(m_folder / "closed.ckf"), ReadText(m_folder / "printed.ckf"));
}

// A closed terminal sends SIGHUP: it is caught as SIGINT and SIGTERM are, so that a play ends by
// turning its notes off rather than at once.
TEST(CliSignals, TheSignalsOfATerminalOnlyNoteTheInterrupt) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        cli::InterruptSignal = 0;
        cli::CatchInterrupts();
        ASSERT_EQ(::raise(signal), 0);
        EXPECT_EQ(cli::InterruptSignal.load(), signal);
        EXPECT_EQ(cli::InterruptedStatus(signal), 128 + signal);
    }
    cli::InterruptSignal = 0;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, SIG_DFL);
}

} // namespace
