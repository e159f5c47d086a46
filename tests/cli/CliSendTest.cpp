// keyboard, send and receive against the keyboard stand-in in the same process, through the
// commands' port seam, on a clock that moves by itself where the commands wait: no keyboard, no
// MIDI system, and a time-out of seconds takes none.
#include "ac7/Ac7Reader.h"
#include "cli/Commands.h"
#include "cli/KeyboardLink.h"
#include "platform/FileIo.h"
#include "tests/cli/CliRun.h"
#include "tests/core/Ac7TestFiles.h"
#include "tests/support/KeyboardStandIn.h"
#include "tests/support/ManualClock.h"
#include "tests/support/StandInKeyboardPorts.h"
#include "transfer/TransferMessages.h"
#include "transfer/UserRhythms.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vorelin::testing {

namespace {

constexpr const char* PortName = StandInPortName;

cli::SendOptions SendTo(const std::string& file, int slot, bool verify = false, const std::string& log = "",
                        bool json = false) {
    cli::SendOptions options;
    options.File = file;
    options.Slot = slot;
    options.Verify = verify;
    options.Log = log;
    options.Json = json;
    return options;
}

cli::ReceiveOptions ReceiveTo(int slot, const std::string& output, bool force = false) {
    cli::ReceiveOptions options;
    options.Slot = slot;
    options.Output = output;
    options.Force = force;
    return options;
}

class CliSend : public Cli {
protected:
    // Made anew for each command but always over the same members, so a second command in a test
    // meets the keyboard as the first one left it. The factory captures this and must not be
    // called after the fixture is gone.
    cli::KeyboardAccess Access() {
        cli::KeyboardAccess access;
        // m_opens is read when the command asks for its ports, not when the access is made, so a
        // test may change it between two commands.
        access.MakePorts = [this] {
            return std::make_unique<StandInKeyboardPorts>(m_keyboard, m_toComputer, m_opens);
        };
        access.Time = &m_clock;
        access.ProgressGiven = true;
        return access;
    }
    // A template because each command has its own options type; they agree in taking the options,
    // the access and two streams, and in returning the exit status.
    template <typename Options, typename Command> CliRun RunIn(const Options& options, Command command) {
        std::ostringstream out;
        std::ostringstream err;
        CliRun run;
        run.Status = command(options, Access(), out, err);
        run.Out = out.str();
        run.Err = err.str();
        return run;
    }
    CliRun Send(const cli::SendOptions& options) { return RunIn(options, cli::RunSend); }
    CliRun Receive(const cli::ReceiveOptions& options) { return RunIn(options, cli::RunReceive); }
    CliRun Keyboard(const cli::KeyboardOptions& options) { return RunIn(options, cli::RunKeyboard); }

    std::string WriteFile(const std::string& name, const Bytes& bytes) { return Write(name, bytes); }

    ManualClock m_clock;
    SysExQueue m_toComputer;
    // Declared after the queue and the clock because members are constructed in this order and it
    // is given both.
    KeyboardStandIn m_keyboard{m_toComputer, m_clock};
    bool m_opens = true;
};

TEST_F(CliSend, KeyboardSaysItsModelAndFirmware) {
    const CliRun run = Keyboard({});
    ASSERT_EQ(run.Status, ExitOk) << run.Err;
    EXPECT_EQ(run.Out, std::string(PortName) + ": STAND-IN KBD, firmware 1.08\n");
    const CliRun json = Keyboard({.Port = "KBD", .Json = true});
    ASSERT_EQ(json.Status, ExitOk) << json.Err;
    EXPECT_EQ(json.Json().at(0)["model"], "STAND-IN KBD");
    EXPECT_EQ(json.Json().at(0)["firmware"], "1.08");
}

TEST_F(CliSend, AKeyboardThatDoesNotAnswerIsSaidWithinTheTimeOut) {
    m_keyboard.Inject(StandInFault::NoAnswer, Action::Ipr, 0, 100);
    const CliRun run = Keyboard({});
    EXPECT_EQ(run.Status, ExitFailed);
    EXPECT_NE(run.Err.find(PortName), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("No answer came from the keyboard in 4000 ms"), std::string::npos) << run.Err;
    // Simulated milliseconds: the 4000 the message names and at most 100 more.
    EXPECT_LE(m_clock.Now, 4100) << "gave up within the wait of the sheet";
}

TEST_F(CliSend, AnAc7FileIsStoredByteForByteAndVerified) {
    const Bytes file = Ac7FixtureFile(Ac7Generation::Twelve);
    const std::string path = WriteFile("Rhythm.ac7", file);
    const CliRun run = Send(SendTo(path, 300, true, "", true));
    ASSERT_EQ(run.Status, ExitOk) << run.Err;
    // Compares the whole file; at() throws when nothing was stored in the slot, which fails the
    // test as well.
    EXPECT_EQ(m_keyboard.Slots.at(300), file);
    const json result = run.Json().at(0);
    EXPECT_EQ(result["slot"], 300);
    EXPECT_EQ(result["bytes"], file.size());
    EXPECT_EQ(result["verified"], true);
}

// The same file convert --format ac7 writes reaches the keyboard.
TEST_F(CliSend, AStyleIsSentAsConvertMakesIt) {
    ASSERT_EQ(Run({"convert", "--force", "--format", "ac7", m_demo}).Status, ExitOk);
    // The reference is the file the convert command wrote beside the style, while the send below
    // is given the style itself and has to convert it on its own.
    const Bytes converted = ReadWholeFile(PathUtf8(m_folder / "Demo.ac7"));
    const CliRun run = Send(SendTo(m_demo, 343));
    ASSERT_EQ(run.Status, ExitOk) << run.Err;
    EXPECT_EQ(m_keyboard.Slots.at(343), converted);
    EXPECT_NE(run.Out.find("sent to user rhythm 343"), std::string::npos) << run.Out;
}

TEST_F(CliSend, ReceiveWritesTheSlotAndKeepsAFileThatIsThere) {
    const Bytes file = Ac7FixtureFile(Ac7Generation::Twelve);
    m_keyboard.Slots[294] = file;
    const std::string out = PathUtf8(m_folder / "Back.ac7");
    const CliRun run = Receive(ReceiveTo(294, out));
    ASSERT_EQ(run.Status, ExitOk) << run.Err;
    EXPECT_EQ(ReadWholeFile(out), file);

    // Counted after the first receive, which did talk to the keyboard; an unchanged count then
    // shows that the second stopped at the existing file before any message.
    const std::size_t heard = m_keyboard.HeardMessages.size();
    const CliRun again = Receive(ReceiveTo(294, out));
    EXPECT_EQ(again.Status, ExitFailed);
    EXPECT_NE(again.Err.find("--force"), std::string::npos) << again.Err;
    EXPECT_EQ(m_keyboard.HeardMessages.size(), heard) << "nothing asked of the keyboard";
    EXPECT_EQ(Receive(ReceiveTo(294, out, true)).Status, ExitOk);
}

// Each is refused before anything reaches the keyboard, in the core's words.
TEST_F(CliSend, RefusalsSendNothing) {
    const std::string six = WriteFile("Six.ac7", Ac7FixtureFile(Ac7Generation::Six));
    const std::string twelve = WriteFile("Twelve.ac7", Ac7FixtureFile(Ac7Generation::Twelve));
    Bytes large = Ac7FixtureFile(Ac7Generation::Twelve);
    // Keeps the valid beginning and pads with zeros to 70000 bytes, so that the size is what
    // differs from a file that is accepted.
    large.resize(70000, 0);
    const std::string tooLarge = WriteFile("Large.ac7", large);
    const std::string notAc7 = WriteFile("Text.ac7", Bytes{'h', 'e', 'l', 'l', 'o'});
    // Slots 293 and 344 lie just outside the range: the other tests use 294 and 343 with success.
    // Says comes from the core's own checks where they refuse, and is a literal for ports that do
    // not open and a file that is not there.
    struct Case {
        std::string File;
        int Slot;
        bool Opens;
        std::string Says;
    } const cases[] = {
        {twelve, 293, true, CheckUserRhythm(293).Text},
        {twelve, 344, true, CheckUserRhythm(344).Text},
        {six, 300, true, CheckUpload(Ac7FixtureFile(Ac7Generation::Six), 300).Text},
        {tooLarge, 300, true, CheckUpload(large, 300).Text},
        {notAc7, 300, true, CheckUpload(Bytes{'h', 'e', 'l', 'l', 'o'}, 300).Text},
        {twelve, 300, false, "another program may hold them"},
        {PathUtf8(m_folder / "Missing.ac7"), 300, true, "Missing.ac7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File + " " + std::to_string(c.Slot));
        // Set for every case, so that the one with closed ports does not carry over to the next.
        m_opens = c.Opens;
        const CliRun run = Send(SendTo(c.File, c.Slot));
        EXPECT_EQ(run.Status, ExitFailed);
        // find() of an empty text succeeds at position 0, so without this a check that refuses
        // nothing would let the next line pass on any error.
        EXPECT_FALSE(c.Says.empty());
        EXPECT_NE(run.Err.find(c.Says), std::string::npos) << run.Err;
        EXPECT_TRUE(m_keyboard.HeardMessages.empty());
    }
    EXPECT_NE(CheckUpload(Ac7FixtureFile(Ac7Generation::Six), 300).Text, "");
}

// A keyboard that stops answering mid-way fails the send, and the session is ended on it.
TEST_F(CliSend, AKeyboardThatStopsAnsweringFailsTheSend) {
    m_keyboard.Inject(StandInFault::NoAnswer, Action::Hbs, 3, 100);
    const std::string path = WriteFile("Rhythm.ac7", Ac7FixtureFile(Ac7Generation::Twelve));
    const CliRun run = Send(SendTo(path, 300));
    EXPECT_EQ(run.Status, ExitFailed);
    EXPECT_NE(run.Err.find("No answer came from the keyboard"), std::string::npos) << run.Err;
    // The line that reports a finished send goes to out, so an empty out shows that no success was
    // claimed.
    EXPECT_EQ(run.Out, "");
    EXPECT_FALSE(m_keyboard.InSession()) << "the session was ended";
}

// The log holds every message, both ways, each F0 ... F7, in the order they went.
TEST_F(CliSend, TheLogHoldsEveryMessageBothWays) {
    const std::string path = WriteFile("Rhythm.ac7", Ac7FixtureFile(Ac7Generation::Twelve));
    const std::string log = PathUtf8(m_folder / "session.syx");
    ASSERT_EQ(Send(SendTo(path, 310, false, log)).Status, ExitOk);
    Bytes expected;
    // The stand-in answers each message at once, so the order is: heard, then its answers.
    std::size_t answer = 0;
    for (const auto& heard : m_keyboard.HeardMessages) {
        expected.insert(expected.end(), heard.Message.begin(), heard.Message.end());
        const Action act = static_cast<Action>(heard.Message[TransferFormat::ActionAt]);
        // Only these two actions take an answer from the list; any other message is copied without
        // moving the index.
        if (act == Action::Sbs || act == Action::Hbs) {
            const SysExBytes& reply = m_keyboard.Answers.at(answer++);
            expected.insert(expected.end(), reply.begin(), reply.end());
        }
    }
    // An answer to some other action would be left over here, and the order rebuilt above would be
    // wrong.
    EXPECT_EQ(answer, m_keyboard.Answers.size());
    EXPECT_EQ(ReadWholeFile(log), expected);
}

} // namespace

} // namespace vorelin::testing
