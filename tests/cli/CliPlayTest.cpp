// vorelin-cli play's host in-process, against a recording MIDI output and a clock moved by hand:
// Ctrl-C must end a play as closing the window does (the pending event sent, the closing pause,
// the reset, the close), the count lines must come out as each pass ends, the messages must fail
// the play, and --port must find the device it names.
#include "cli/Interrupts.h"
#include "cli/PlayHost.h"
#include "cli/Selection.h"
#include "cli/System.h"

#include "convert/SectionAssignment.h"
#include "demo/DemoStyle.h"
#include "playback/Audition.h"
#include "playback/Player.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingMidiOutput.h"
#include "tests/support/RecordingUi.h"
#include "workspace/Texts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace vorelin;
using namespace vorelin::cli;
using namespace vorelin::demo;
using namespace vorelin::testing;

// The player's pump moves the clock on by a millisecond each turn and then lets the test act.
class TurningHost : public PlayHost {
public:
    TurningHost(Workspace& ws, const std::atomic<int>& interrupt, std::ostream& out, std::ostream& err,
                ManualClock& clock)
        : PlayHost(ws, interrupt, out, err), m_ws(ws), m_clock(clock) {}

    void ProcessMessages() override {
        m_clock.Advance(1);
        ++Turns;
        if (OnTurn)
            OnTurn(Turns);
        PlayHost::ProcessMessages();
        // A play that the test should have ended fails it instead of running on for ever.
        if (Turns == RunAwayTurns) {
            ADD_FAILURE() << "the play is still going after " << RunAwayTurns << " turns";
            StopPlaying(m_ws);
        }
    }

    int Turns = 0;
    std::function<void(int turn)> OnTurn;

private:
    static constexpr int RunAwayTurns = 1'000'000;
    Workspace& m_ws;
    ManualClock& m_clock;
};

// The demo style as play leaves it before it plays a CKF part or section, with a line in PlayLog
// from before the play.
LoadedFile ConvertedDemo() {
    auto loaded = LoadBytes(DemoStyle());
    ConvertStyle(loaded->ws, loaded->ui);
    loaded->ws.PlayLog.push_back("a line from before the play");
    LoadedFile file;
    file.Ws = std::make_unique<Workspace>(loaded->ws);
    return file;
}

class CliPlayTest : public ::testing::Test {
protected:
    CliPlayTest() : file(ConvertedDemo()), ws(*file.Ws) {}

    static Selection Section(int j) { return CkfSectionSelection{j}; }
    static Selection Part(int j, int p) { return CkfPartSelection{j, p}; }
    int StyleSectionNamed(const std::string& name) const {
        for (int s = 1; s <= ws.SectionCount; ++s)
            if (ws.SectionNames[s] == name)
                return s;
        ADD_FAILURE() << "no section " << name;
        return 1;
    }
    void Play(const Selection& selection) {
        SelectInWindow(ws, selection);
        PlayInWindow(file, host, midi, clock, selection);
    }
    // What audition lists for the selection: the messages of one pass, rests left out.
    std::vector<std::uint32_t> Listed(const Selection& selection) {
        LoadedFile twin;
        twin.Ws = std::make_unique<Workspace>(ws);
        SelectInWindow(*twin.Ws, selection);
        PlayableStream built = BuildSelectionStream(twin, selection);
        std::vector<std::uint32_t> messages;
        built.Stream.Seek(0);
        for (TimedEvent event; ReadTimedEvent(built.Stream, event);)
            if (event.Data1 != TimeExtensionCode && event.Data1 != EndOfPatternCode)
                messages.push_back(ShortMessage(event.Status, event.Data1, event.Data2));
        return messages;
    }
    std::vector<std::uint32_t> Sent() const {
        std::vector<std::uint32_t> messages;
        for (const RecordedCall& call : midi.Calls)
            if (call.Kind == MidiCall::Send)
                messages.push_back(call.Message);
        return messages;
    }
    std::vector<MidiCall> LastKinds(std::size_t count) const {
        std::vector<MidiCall> kinds;
        for (std::size_t i = midi.Calls.size() >= count ? midi.Calls.size() - count : 0;
             i < midi.Calls.size(); ++i)
            kinds.push_back(midi.Calls[i].Kind);
        return kinds;
    }

    LoadedFile file;
    Workspace& ws;
    std::atomic<int> interrupt{0};
    std::ostringstream out;
    std::ostringstream err;
    ManualClock clock;
    RecordingMidiOutput midi{clock};
    TurningHost host{ws, interrupt, out, err, clock};
};

TEST_F(CliPlayTest, PlaysWhatAuditionListsWithTheWindowsCommands) {
    const int mainA = StyleSectionNamed("Main A");
    const Selection selections[] = {StyleChannelSelection{mainA, 10}, Part(2, 1), Part(4, 0), Section(2),
                                    Section(9)};
    for (const Selection& selection : selections) {
        SCOPED_TRACE(SelectionText(ws, selection));
        midi.Calls.clear();
        const std::vector<std::uint32_t> listed = Listed(selection);
        ASSERT_GT(listed.size(), 5u);
        Play(selection);
        EXPECT_EQ(Sent(), listed);
        EXPECT_EQ(LastKinds(2), (std::vector<MidiCall>{MidiCall::Reset, MidiCall::Close}));
    }
    EXPECT_EQ(ws.SectionLineIndex, mainA - 1);
    EXPECT_EQ(ws.ChannelLineIndex, 10);
    EXPECT_TRUE(err.str().empty()) << err.str();
    EXPECT_FALSE(host.MessageShown());
    EXPECT_EQ(host.Interrupt(), 0);
}

// Ctrl-C during a long wait of the second pass: the event waited for goes at once, no third pass
// begins, and the port is reset and closed after the closing pause.
TEST_F(CliPlayTest, AnInterruptEndsARepeatedPlayAsClosingTheWindowDoes) {
    const Selection selection = Section(2);
    const std::vector<std::uint32_t> pass = Listed(selection);
    ws.Repeat = true;
    std::size_t sentWhenInterrupted = 0;
    std::int64_t interruptedAt = 0;
    host.OnTurn = [&](int) {
        // Far into a wait of the second pass.
        if (interrupt == 0 && midi.Sent.size() == pass.size() + 40 &&
            clock.Now - midi.Sent.back().TimeMs == 20) {
            interrupt = SIGINT;
            sentWhenInterrupted = midi.Sent.size();
            interruptedAt = clock.Now;
        }
    };
    Play(selection);

    ASSERT_NE(sentWhenInterrupted, 0u) << "never interrupted";
    EXPECT_EQ(midi.Sent.size(), sentWhenInterrupted + 1);
    EXPECT_EQ(midi.Sent.back().TimeMs, interruptedAt);
    std::vector<std::uint32_t> expected = pass;
    expected.insert(expected.end(), pass.begin(), pass.begin() + 41);
    EXPECT_EQ(Sent(), expected);
    EXPECT_EQ(LastKinds(3), (std::vector<MidiCall>{MidiCall::Send, MidiCall::Reset, MidiCall::Close}));
    EXPECT_EQ(clock.Sleeps, (std::vector<std::int64_t>{500}));
    EXPECT_FALSE(ws.Repeat);
    EXPECT_EQ(host.Interrupt(), SIGINT);
    EXPECT_EQ(InterruptedStatus(host.Interrupt()), 130);
    EXPECT_FALSE(host.MessageShown());
    EXPECT_TRUE(err.str().empty()) << err.str();
}

// Each count line is out as its pass ends, while the play goes on.
TEST_F(CliPlayTest, CountLinesComeOutAsEachPassEnds) {
    const Selection selection = Part(4, 0);
    const std::size_t pass = Listed(selection).size();
    ws.Repeat = true;
    std::string outDuringSecondPass;
    host.OnTurn = [&](int) {
        if (midi.Sent.size() == pass + 3 && outDuringSecondPass.empty())
            outDuringSecondPass = out.str();
        if (midi.Sent.size() == 2 * pass + 3)
            interrupt = SIGTERM;
    };
    Play(selection);
    // The third pass ends early, with its count line all the same.
    ASSERT_EQ(ws.PlayLog.size(), 4u);
    EXPECT_EQ(outDuringSecondPass, ws.PlayLog[1] + "\n");
    EXPECT_EQ(out.str(), ws.PlayLog[1] + "\n" + ws.PlayLog[2] + "\n" + ws.PlayLog[3] + "\n");
    EXPECT_EQ(host.Interrupt(), SIGTERM);
}

TEST_F(CliPlayTest, TheMessagesGoToErrAndFailThePlay) {
    midi.FailOpen = true;
    Play(Section(2));
    EXPECT_EQ(err.str(), std::string("vorelin-cli: ") + Texts::ErrorOpening + "\n");
    EXPECT_TRUE(host.MessageShown());
    EXPECT_EQ(out.str(), "");

    // The output's reason follows on a line of its own.
    midi.FailureReason = "no audio output could be opened (tried alsa, jack)";
    err.str("");
    Play(Section(2));
    EXPECT_EQ(err.str(), std::string("vorelin-cli: ") + Texts::ErrorOpening +
                             "\nvorelin-cli: no audio output could be opened (tried alsa, jack)\n");
    midi.FailureReason.clear();

    midi.FailOpen = false;
    midi.SendsBeforeFailure = 3;
    err.str("");
    Play(Section(2));
    EXPECT_EQ(err.str(), std::string("vorelin-cli: ") + Texts::ErrorPlaying + "\n");
    EXPECT_EQ(out.str(), "");
}

TEST(CliPlayPort, TheDeviceThatPortNames) {
    ManualClock clock;
    RecordingMidiOutput midi(clock, {"VORELIN built-in synthesizer", "Midi Through:Midi Through Port-0",
                                     "midi-monitor:input", "midi-monitor:input2", "USB Keyboard:MIDI 1"});
    const struct {
        const char* Port;
        int Device; // -1: refused
        const char* Why;
    } cases[] = {
        {"0", 0, ""},
        {"4", 4, ""},
        {"004", 4, ""},
        {"5", -1, "no device 5: the list has 5 devices (see vorelin-cli ports)"},
        {"99999999999", -1, "no device 99999999999"},
        {"midi through", 1, ""},
        {"MIDI-MONITOR:INPUT", 2, ""},      // a name wins over the longer name that holds it
        {"midi-monitor:input2 [3]", 3, ""}, // the full name
        {"usb", 4, ""},                     // the one name that holds it
        {"built-in", 0, ""},
        {"midi-monitor", -1, "'midi-monitor' names 2 devices: 2 (midi-monitor:input [2]), 3"},
        {"midi", -1, "'midi' names 4 devices"},
        {"nowhere", -1, "no device is named 'nowhere' (see vorelin-cli ports)"},
        {"", -1, "no device is named ''"},
        {"-1", -1, "no device is named '-1'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Port);
        std::int32_t device = -7;
        std::string why;
        const bool found = ChoosePort(midi, c.Port, device, why);
        EXPECT_EQ(found, c.Device >= 0);
        if (found) {
            EXPECT_EQ(device, c.Device);
        } else {
            EXPECT_EQ(device, -7);
            EXPECT_EQ(why.rfind(c.Why, 0), 0u) << why;
        }
    }
}

// An output whose opening the test acts in: where a signal comes while a slow port opens.
class OpeningOutput : public RecordingMidiOutput {
public:
    using RecordingMidiOutput::RecordingMidiOutput;
    bool Open(std::int32_t device, MidiHandle& handle) override {
        if (OnOpen)
            OnOpen();
        return RecordingMidiOutput::Open(device, handle);
    }
    std::function<void()> OnOpen;
};

// After an interrupt no port is opened, and an open that fails once it came is no "ERROR OPENNING":
// the play ends as the signal asks. Without one, a port that fails to open is the message.
TEST_F(CliPlayTest, AnInterruptBeforeOrWhileThePortOpensIsNoOpeningError) {
    const struct {
        const char* Name;
        bool Before;  // the interrupt came before the open
        bool During;  // the interrupt comes while the port opens, which then fails
        int Opens;    // the opens the output saw
        bool Message; // "ERROR OPENNING" shown
    } cases[] = {
        {"before the open", true, false, 0, false},
        {"while the open fails", false, true, 1, false},
        {"no interrupt, the open fails", false, false, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        OpeningOutput opening(clock);
        opening.FailOpen = !c.Before;
        std::atomic<int> signal{c.Before ? SIGINT : 0};
        opening.OnOpen = [&] {
            if (c.During)
                signal = SIGINT;
        };
        std::ostringstream printed;
        std::ostringstream shown;
        PlayHost quiet(ws, signal, printed, shown);
        InterruptibleOpen output(opening, signal);
        SelectInWindow(ws, Section(2));
        PlayInWindow(file, quiet, output, clock, Section(2));
        EXPECT_EQ(opening.Count(MidiCall::Open), c.Opens);
        EXPECT_TRUE(opening.Sent.empty());
        EXPECT_EQ(quiet.MessageShown(), c.Message);
        EXPECT_EQ(shown.str(), c.Message ? std::string("vorelin-cli: ") + Texts::ErrorOpening + "\n" : "");
        EXPECT_EQ(quiet.Interrupt(), c.Message ? 0 : SIGINT);
    }
}

// A port that takes long to open (a MIDI server that does not answer) does not hold up Ctrl-C:
// a signal while it opens ends the program at once as the signal would, one once it is open only
// asks the play to stop.
TEST(CliPlayOpen, AnInterruptWhileThePortOpensEndsTheProgramAtOnce) {
    const struct {
        const char* Name;
        bool WhileOpening;
        int Status;
    } cases[] = {
        {"while the port opens", true, InterruptedStatus(SIGINT)},
        {"once it is open", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EXIT(
            {
                CatchInterrupts();
                ManualClock clock;
                OpeningOutput opening(clock);
                opening.OnOpen = [&] {
                    if (c.WhileOpening)
                        std::raise(SIGINT);
                };
                InterruptibleOpen output(opening, InterruptSignal);
                MidiHandle handle = NoMidiHandle;
                const bool opened = output.Open(0, handle);
                std::raise(SIGINT);
                std::exit(opened && InterruptSignal == SIGINT ? 0 : 1);
            },
            ::testing::ExitedWithCode(c.Status), "");
    }
}

} // namespace
