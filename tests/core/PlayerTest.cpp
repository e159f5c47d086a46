// The player against a recording MIDI output and a clock moved by hand from the message pump, so
// every wait is exact and a play of minutes takes no time.
#include "playback/Player.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingMidiOutput.h"
#include "tests/support/RecordingUi.h"
#include "workspace/Texts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace vorelin;
using namespace vorelin::testing;

constexpr std::uint8_t NoteOn = 0x90, NoteOnCh6 = 0x95, NoteOnCh16 = 0x9F;
constexpr std::uint8_t NoteOff = 0x80, NoteOffCh6 = 0x85, NoteOffCh16 = 0x8F;
constexpr std::uint8_t ProgramCh10 = 0xC9, ControllerCh10 = 0xB9;
constexpr std::uint8_t C4 = 60, E4 = 64;
constexpr std::uint8_t TimeExtension = 0xFF, EndOfPattern = 0xFC;

class PlayerTest : public ::testing::Test {
protected:
    // 500 ticks per quarter note at 120 quarter notes per minute: a tick lasts a millisecond.
    static constexpr std::uint16_t MsPpqn = 500, MsBpm = 120;

    void Add(std::uint32_t time, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
        WriteTimedEvent(stream, {time, status, data1, data2, 0});
    }
    void Play(std::uint16_t ppqn = MsPpqn, std::uint16_t bpm = MsBpm) { Play(stream, ppqn, bpm); }
    void Play(MemoryStream& played, std::uint16_t ppqn = MsPpqn, std::uint16_t bpm = MsBpm) {
        PlayStream(ws, ui, midi, clock, played, ppqn, bpm);
    }
    // The pump moves the clock on by ms at every turn, and then does what the test wants at the
    // turn it names.
    void EachTurn(std::int64_t ms, std::function<void(int call)> then = nullptr) {
        ui.OnProcessMessages = [this, ms, then](int call) {
            clock.Advance(ms);
            if (then)
                then(call);
        };
    }
    // The first turn moves the clock to 1 ms before ms and the second to ms, so a wait of ms
    // (2 or more) ends after exactly two turns. Then the clock stands still, unless a wait goes
    // on past what the test expects: it then runs away, so that the test fails instead of hanging.
    void JumpTo(std::int64_t ms) {
        ui.OnProcessMessages = [this, ms](int call) {
            constexpr std::int64_t RunAway = 1'000'000'000'000;
            clock.Advance(call == 1 ? ms - 1 : call == 2 ? 1 : call > 3 ? RunAway : 0);
        };
    }
    std::vector<MidiCall> Kinds() const {
        std::vector<MidiCall> kinds;
        for (const RecordedCall& call : midi.Calls)
            kinds.push_back(call.Kind);
        return kinds;
    }
    const RecordedCall& Last(MidiCall kind) const {
        for (auto call = midi.Calls.rbegin(); call != midi.Calls.rend(); ++call)
            if (call->Kind == kind)
                return *call;
        static const RecordedCall none{};
        ADD_FAILURE() << "no such call";
        return none;
    }

    Workspace ws;
    RecordingUi ui;
    ManualClock clock;
    RecordingMidiOutput midi{clock};
    MemoryStream stream;
};

using Call = MidiCall;

TEST_F(PlayerTest, PlaysEachRecordOnceThenPausesResetsAndCloses) {
    Add(0, ProgramCh10, 0, 0);
    Add(0, NoteOn, C4, 100);
    Add(250, NoteOff, C4, 64);
    EachTurn(1);

    Play();

    EXPECT_EQ(midi.Sent, (std::vector<SentMessage>{
                             {1, ProgramCh10, 0, 0}, {2, NoteOn, C4, 100}, {252, NoteOff, C4, 64}}));
    EXPECT_EQ(Kinds(), (std::vector<Call>{Call::Close, Call::Open, Call::Send, Call::Send, Call::Send,
                                          Call::Reset, Call::Close}));
    EXPECT_EQ(midi.Calls.front().Handle, NoMidiHandle); // nothing was open before
    EXPECT_EQ(clock.Sleeps, (std::vector<std::int64_t>{500}));
    EXPECT_EQ(Last(Call::Reset).TimeMs, 752);
    EXPECT_EQ(Last(Call::Close).TimeMs, 752);
    EXPECT_EQ(Last(Call::Close).Handle, ws.MidiOutHandle);
    EXPECT_FALSE(midi.IsOpen(ws.MidiOutHandle));
    EXPECT_EQ(ws.PlayLog, (std::vector<std::string>{"1 notes"}));
    EXPECT_EQ(stream.Position(), stream.Size()); // only read, to its end
}

TEST_F(PlayerTest, ZeroDelaysGoInOneBurstWithOneTurnEach) {
    for (std::uint8_t key = 60; key < 65; ++key)
        Add(0, NoteOn, key, 100);

    Play(); // the clock stands still

    ASSERT_EQ(midi.Sent.size(), 5u);
    for (const SentMessage& sent : midi.Sent)
        EXPECT_EQ(sent.TimeMs, 0);
    EXPECT_EQ(ui.ProcessMessagesCalls, 5);
}

TEST_F(PlayerTest, OpensTheChosenDevice) {
    midi.Devices = {"First", "Second"};
    ws.OutputDevice = 1;
    Add(0, NoteOn, C4, 100);

    Play();

    EXPECT_EQ(midi.Calls[1].Kind, Call::Open);
    EXPECT_EQ(midi.Calls[1].Device, 1);
    EXPECT_EQ(midi.Sent.size(), 1u);
}

struct WaitCase {
    const char* Name;
    std::uint32_t Time;
    std::uint8_t Data1, Data2;
    std::uint16_t Ppqn, Bpm;
    std::int64_t WaitMs;
};

TEST_F(PlayerTest, WaitsTheDelayInWholeMillisecondsHalvesToEven) {
    const WaitCase cases[] = {
        {"2.5 ms rounds down to even", 1, C4, 100, 96, 250, 2},
        {"7.5 ms rounds up to even", 3, C4, 100, 96, 250, 8},
        {"12.5 ms rounds down to even", 5, C4, 100, 96, 250, 12},
        {"5.21 ms rounds down", 1, C4, 100, 96, 120, 5},
        {"15.63 ms rounds up", 3, C4, 100, 96, 120, 16},
        {"100,000 ticks at 96 and 120", 100000, C4, 100, 96, 120, 520833},
        {"no tempo plays at 120", 100000, C4, 100, 96, 0, 520833},
        {"the longest delay in 64 bits", 0xFFFFFFFF, C4, 100, 1, 1, 257698037700000},
        {"the longest rest: Time + 256 x Data2 above 32 bits", 0xFFFFFFFF, TimeExtension, 255, 65535, 65535,
         60003},
        {"a rest of 10 + 2 x 256 = 522 ticks", 10, TimeExtension, 2, 96, 120, 2719},
        {"an end event is a rest too", 10, EndOfPattern, 2, 96, 120, 2719},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ws = Workspace();
        ui = RecordingUi();
        midi.Calls.clear();
        stream.Clear();
        clock.Now = 0;
        Add(c.Time, NoteOn, c.Data1, c.Data2);
        Add(0, NoteOff, E4, 0); // sent when the wait is over
        JumpTo(c.WaitMs);

        Play(c.Ppqn, c.Bpm);

        EXPECT_EQ(Last(Call::Send).TimeMs, c.WaitMs);
        EXPECT_EQ(ui.ProcessMessagesCalls, 3); // two for the wait, one for the record after it
        const bool rest = c.Data1 == TimeExtension || c.Data1 == EndOfPattern;
        EXPECT_EQ(midi.Count(Call::Send), rest ? 1 : 2);
    }
}

// Without a resolution there is no wait length: nothing waits, nothing divides by 0.
TEST_F(PlayerTest, NoResolutionMeansNoWait) {
    const std::uint16_t settings[][2] = {{0, 120}, {0, 0}};
    for (const auto& setting : settings) {
        SCOPED_TRACE(std::to_string(setting[0]) + " ppqn, " + std::to_string(setting[1]) + " bpm");
        ui = RecordingUi();
        midi.Sent.clear();
        stream.Clear();
        Add(100000, NoteOn, C4, 100);

        Play(setting[0], setting[1]); // the clock stands still

        ASSERT_EQ(midi.Sent.size(), 1u);
        EXPECT_EQ(ui.ProcessMessagesCalls, 1);
    }
}

TEST_F(PlayerTest, RestSendsNothingAndTheNextDelayCountsFromItsEnd) {
    Add(5, NoteOn, C4, 100);
    Add(10, NoteOn, TimeExtension, 2); // a rest: 10 + 2 x 256 ticks, counted as a note-on
    Add(10, NoteOff, C4, 0);
    EachTurn(1);

    Play();

    EXPECT_EQ(midi.Sent, (std::vector<SentMessage>{{5, NoteOn, C4, 100}, {537, NoteOff, C4, 0}}));
    EXPECT_EQ(ws.PlayLog, (std::vector<std::string>{"2 notes"}));
}

// Each wait counts from its own record: time lost in handling messages is not made up later.
TEST_F(PlayerTest, LatenessAddsUpOverTheStream) {
    for (int note = 0; note < 3; ++note)
        Add(5, NoteOn, C4, 100);
    EachTurn(3); // the first turn past 5 ms ends at 6

    Play();

    ASSERT_EQ(midi.Sent.size(), 3u);
    EXPECT_EQ(midi.Sent[0].TimeMs, 6);
    EXPECT_EQ(midi.Sent[1].TimeMs, 12);
    EXPECT_EQ(midi.Sent[2].TimeMs, 18);
}

// A wait gives the processor away between its turns instead of spinning, in naps short enough for
// Stop to act at once, and never into its last millisecond, which it spins through to be on time.
TEST_F(PlayerTest, AWaitNapsBetweenTurnsButNotThroughItsLastMillisecond) {
    constexpr std::int64_t Deadline = 40;
    Add(Deadline, NoteOn, C4, 100);
    EachTurn(1);

    Play();

    ASSERT_EQ(midi.Sent.size(), 1u);
    EXPECT_EQ(midi.Sent[0].TimeMs, Deadline);
    ASSERT_FALSE(clock.Naps.empty());
    for (const ManualClock::NapTaken& nap : clock.Naps) {
        EXPECT_GE(nap.Ms, 1);
        EXPECT_LE(nap.Ms, 5);
        EXPECT_LT(nap.AtMs + nap.Ms, Deadline);
    }
}

// Note-ons on any channel count, velocity 0 included; the total runs over every pass.
TEST_F(PlayerTest, CountsNoteOnsOverAllPassesAndShowsEachLineAtOnce) {
    Add(1, NoteOn, C4, 100); // a pass of 1 ms: a pass without a wait would not repeat
    Add(0, NoteOff, C4, 64);
    Add(0, NoteOnCh6, E4, 0);
    Add(0, NoteOffCh6, E4, 0);
    Add(0, NoteOnCh16, C4, 1);
    Add(0, NoteOffCh16, C4, 0);
    ws.Repeat = true;
    std::vector<std::string> memoAtSecondPass;
    int changesAtSecondPass = -1;
    ui.OnProcessMessages = [&](int call) {
        clock.Advance(1); // one turn for each record
        if (call == 7) {  // the first record of the second pass
            memoAtSecondPass = ws.PlayLog;
            changesAtSecondPass = ui.ChangeCount(View::PlayLog);
            ws.Repeat = false;
        }
    };

    Play();

    EXPECT_EQ(memoAtSecondPass, (std::vector<std::string>{"3 notes"}));
    EXPECT_EQ(changesAtSecondPass, 1);
    EXPECT_EQ(ws.PlayLog, (std::vector<std::string>{"3 notes", "6 notes"}));
    EXPECT_EQ(ui.ChangeCount(View::PlayLog), 2);
    EXPECT_EQ(midi.Count(Call::Send), 12);
}

TEST_F(PlayerTest, RepeatPlaysFromTheFirstRecordWithItsSetupAgain) {
    Add(0, ProgramCh10, 5, 0);
    Add(0, ControllerCh10, 7, 100);
    Add(0, NoteOn, C4, 100);
    Add(96, NoteOff, C4, 0);
    ws.Repeat = true;
    EachTurn(1, [this](int call) {
        if (call == 150) // during the second pass's last wait
            ws.Repeat = false;
    });

    Play();

    EXPECT_EQ(midi.Sent, (std::vector<SentMessage>{{1, ProgramCh10, 5, 0},
                                                   {2, ControllerCh10, 7, 100},
                                                   {3, NoteOn, C4, 100},
                                                   {99, NoteOff, C4, 0},
                                                   {100, ProgramCh10, 5, 0},
                                                   {101, ControllerCh10, 7, 100},
                                                   {102, NoteOn, C4, 100},
                                                   {198, NoteOff, C4, 0}}));
    EXPECT_EQ(midi.Count(Call::Open), 1);
    EXPECT_EQ(midi.Count(Call::Close), 2); // the one before the open, and the last
}

// Stop during a long wait: the pending event goes at once, the pass ends, the port closes after
// the closing pause.
TEST_F(PlayerTest, StopSendsThePendingEventAtOnceAndClosesAfterThePause) {
    Add(0, NoteOn, C4, 100);
    Add(100000, NoteOff, C4, 0); // 520,833 ms at 96 and 120
    Add(0, NoteOn, E4, 100);     // never reached
    EachTurn(0, [this](int call) {
        if (call == 2) {
            clock.Advance(1000);
            RequestStop(ws);
        }
    });

    Play(96, 120);

    EXPECT_EQ(midi.Sent, (std::vector<SentMessage>{{0, NoteOn, C4, 100}, {1000, NoteOff, C4, 0}}));
    EXPECT_EQ(ui.ProcessMessagesCalls, 2);
    EXPECT_EQ(Last(Call::Reset).TimeMs, 1500);
    EXPECT_EQ(Last(Call::Close).TimeMs, 1500);
    EXPECT_EQ(ws.PlayLog, (std::vector<std::string>{"1 notes"}));
}

// The stop request is not cleared between passes: with Repeat still on, each pass ends after its
// first event until Repeat is unchecked.
TEST_F(PlayerTest, StopWithRepeatOnEndsEachPassAfterItsFirstEvent) {
    Add(0, NoteOn, C4, 100);
    Add(10, NoteOff, C4, 0);
    ws.Repeat = true;
    EachTurn(1, [this](int call) {
        if (call == 1)
            RequestStop(ws);
        if (call == 3)
            ws.Repeat = false;
    });

    Play();

    EXPECT_EQ(midi.Sent,
              (std::vector<SentMessage>{{1, NoteOn, C4, 100}, {2, NoteOn, C4, 100}, {3, NoteOn, C4, 100}}));
    EXPECT_EQ(ws.PlayLog, (std::vector<std::string>{"1 notes", "2 notes", "3 notes"}));
}

TEST_F(PlayerTest, PlayClearsAStopAskedForBeforeIt) {
    RequestStop(ws);
    Add(0, NoteOn, C4, 100);
    Add(0, NoteOff, C4, 0);

    Play();

    EXPECT_EQ(midi.Count(Call::Send), 2);
    EXPECT_FALSE(ws.StopRequested);
}

TEST_F(PlayerTest, FailedSendEndsThePlayAndLeavesThePortOpenForTheNextPlayToClose) {
    Add(0, NoteOn, C4, 100);
    Add(0, NoteOff, C4, 0);
    Add(0, NoteOn, E4, 100);
    midi.SendsBeforeFailure = 1;

    Play();

    EXPECT_EQ(ui.Messages, (std::vector<std::string>{Texts::ErrorPlaying}));
    EXPECT_EQ(Kinds(), (std::vector<Call>{Call::Close, Call::Open, Call::Send, Call::Send}));
    EXPECT_FALSE(midi.Calls.back().Succeeded);
    EXPECT_TRUE(ws.PlayLog.empty());
    EXPECT_TRUE(clock.Sleeps.empty());
    const MidiHandle first = ws.MidiOutHandle;
    EXPECT_TRUE(midi.IsOpen(first));

    midi.SendsBeforeFailure = -1;
    midi.Calls.clear();
    ui.Messages.clear();
    Play();

    EXPECT_EQ(midi.Calls[0].Kind, Call::Close);
    EXPECT_EQ(midi.Calls[0].Handle, first);
    EXPECT_EQ(midi.Calls[1].Kind, Call::Open);
    EXPECT_TRUE(midi.Calls[1].Succeeded);
    EXPECT_EQ(midi.Calls[1].Device, 0); // the same port opens again
    EXPECT_FALSE(midi.IsOpen(first));
    EXPECT_EQ(midi.Count(Call::Send), 3);
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(PlayerTest, PortThatWillNotOpenShowsTheMessageAndSendsNothing) {
    struct OpenCase {
        const char* Name;
        bool FailOpen;
        std::int32_t Device;
    };
    const OpenCase cases[] = {
        {"the port refuses", true, 0},
        {"no port selected", false, -1},
        {"a number past the list", false, 1},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ui = RecordingUi();
        midi.Calls.clear();
        midi.FailOpen = c.FailOpen;
        midi.FailureReason = "no audio output could be opened (tried alsa)";
        ws.OutputDevice = c.Device;
        ws.Repeat = true;
        stream.Clear();
        Add(0, NoteOn, C4, 100);

        Play();

        EXPECT_EQ(ui.Messages, (std::vector<std::string>{Texts::ErrorOpening}));
        // The output's reason goes with the message, for the host to show beside it.
        EXPECT_EQ(ui.Reasons, (std::vector<std::string>{midi.FailureReason}));
        EXPECT_EQ(Kinds(), (std::vector<Call>{Call::Close, Call::Open}));
        EXPECT_EQ(ws.MidiOutHandle, NoMidiHandle);
        EXPECT_EQ(ui.ProcessMessagesCalls, 0);
        EXPECT_TRUE(ws.PlayLog.empty());
        EXPECT_TRUE(clock.Sleeps.empty());
    }
}

// A second play started inside the first one's wait closes the first one's port and plays on its
// own; the first then ends without a word: nothing sent to the closed port, no "ERROR PLAYING",
// no count line, no reset, no close.
TEST_F(PlayerTest, SecondPlayInsideTheWaitTakesOverAndTheFirstEndsQuietly) {
    struct SecondCase {
        const char* Name;
        bool SecondOpenFails;
        std::vector<Call> Calls;
        std::vector<std::string> Messages;
        std::vector<std::string> PlayLog;
    };
    const SecondCase cases[] = {
        {"the second play plays",
         false,
         {Call::Close, Call::Open, Call::Send, Call::Close, Call::Open, Call::Send, Call::Reset, Call::Close},
         {},
         {"1 notes"}},
        {"the second play cannot open its port",
         true,
         {Call::Close, Call::Open, Call::Send, Call::Close, Call::Open},
         {Texts::ErrorOpening},
         {}},
    };
    for (const SecondCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ws = Workspace();
        ui = RecordingUi();
        midi.Calls.clear();
        midi.FailOpen = false;
        stream.Clear();
        Add(0, NoteOn, C4, 100);
        Add(1000, NoteOff, C4, 0);
        Add(0, NoteOn, E4, 100);
        MemoryStream second;
        WriteTimedEvent(second, {0, NoteOnCh6, E4, 90, 0});
        ws.Repeat = true; // the first play would go on for ever
        EachTurn(1, [&](int call) {
            if (call == 2) { // inside the first play's second wait
                midi.FailOpen = c.SecondOpenFails;
                ws.Repeat = false;
                Play(second);
            }
        });

        Play();

        EXPECT_EQ(Kinds(), c.Calls);
        const MidiHandle first = midi.Calls[1].Handle;
        EXPECT_EQ(midi.Calls[3].Handle, first); // the second play closes the first one's port
        for (const RecordedCall& call : midi.Calls)
            EXPECT_TRUE(call.Kind != Call::Send || call.Succeeded);
        EXPECT_EQ(ui.Messages, c.Messages);
        EXPECT_EQ(ws.PlayLog, c.PlayLog);
        EXPECT_EQ(ui.ProcessMessagesCalls, c.SecondOpenFails ? 2 : 3);
    }
}

// What the host does when it closes during a play: the pending event is sent, notes are turned off
// and the port closed, also for a play that a second one interrupted.
TEST_F(PlayerTest, StopPlayingEndsThePlayAndTheOneItInterrupted) {
    Add(0, NoteOn, C4, 100);
    Add(100000, NoteOff, C4, 0);
    MemoryStream second;
    WriteTimedEvent(second, {0, NoteOnCh6, E4, 90, 0});
    WriteTimedEvent(second, {100000, NoteOffCh6, E4, 0, 0});
    ws.Repeat = true;
    EachTurn(1, [&](int call) {
        if (call == 2)
            Play(second);
        if (call == 10) // inside the second play's long wait
            StopPlaying(ws);
    });

    Play();

    EXPECT_EQ(midi.Sent, (std::vector<SentMessage>{
                             {1, NoteOn, C4, 100}, {3, NoteOnCh6, E4, 90}, {10, NoteOffCh6, E4, 0}}));
    EXPECT_EQ(Kinds(), (std::vector<Call>{Call::Close, Call::Open, Call::Send, Call::Close, Call::Open,
                                          Call::Send, Call::Send, Call::Reset, Call::Close}));
    EXPECT_FALSE(midi.IsOpen(midi.Calls[1].Handle));
    EXPECT_FALSE(midi.IsOpen(midi.Calls[4].Handle));
    EXPECT_FALSE(ws.Repeat);
    EXPECT_EQ(Last(Call::Close).TimeMs, 510);
}

struct ZeroWaitCase {
    const char* Name;
    std::vector<TimedEvent> Records;
    std::uint16_t Ppqn, Bpm;
};

// A pass whose waits add up to 0 ms is played once, Repeat or not: repeated, it would go to the
// port at full speed (a setup block without notes, from an empty grid cell or a channel without
// notes), the play log growing by a line each time, until Stop.
TEST_F(PlayerTest, PassWithoutAWaitIsPlayedOnceEvenWithRepeat) {
    const ZeroWaitCase cases[] = {
        {"a setup block", {{0, ProgramCh10, 5, 0}, {0, ControllerCh10, 7, 100}}, MsPpqn, MsBpm},
        {"a rest of 0 ticks", {{0, ProgramCh10, 5, 0}, {0, NoteOn, EndOfPattern, 0}}, MsPpqn, MsBpm},
        {"waits that round to 0 ms", {{1, NoteOn, C4, 100}, {1, NoteOff, C4, 0}}, 500, 240},
        {"no resolution", {{96, NoteOn, C4, 100}, {96, NoteOff, C4, 0}}, 0, MsBpm},
        {"no whole record", {}, MsPpqn, MsBpm},
    };
    for (const ZeroWaitCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ui = RecordingUi();
        midi.Calls.clear();
        midi.Sent.clear();
        clock.Sleeps.clear();
        ws.PlayLog.clear();
        stream.Clear();
        for (const TimedEvent& record : c.Records)
            WriteTimedEvent(stream, record);
        if (c.Records.empty()) {
            const std::uint8_t piece[5] = {0, 0, 0, 0, NoteOn};
            stream.Write(piece, sizeof piece);
        }
        ws.Repeat = true;
        // Only a repeating pass gets this far: Repeat is then unchecked, so the play ends.
        constexpr int Guard = 50;
        ui.OnProcessMessages = [this](int call) {
            if (call == Guard)
                ws.Repeat = false;
        };

        Play(c.Ppqn, c.Bpm);

        EXPECT_EQ(ws.PlayLog.size(), 1u);
        std::size_t sent = 0;
        for (const TimedEvent& record : c.Records)
            if (!IsRest(record))
                ++sent;
        EXPECT_EQ(midi.Sent.size(), sent);
        EXPECT_EQ(clock.Sleeps, (std::vector<std::int64_t>{500}));
        EXPECT_EQ(Kinds().back(), Call::Close);
        EXPECT_TRUE(ws.Repeat); // left as the user set it
    }
}

// One millisecond of waiting is enough for Repeat to play the stream again.
TEST_F(PlayerTest, PassOfOneMillisecondRepeats) {
    Add(0, ProgramCh10, 5, 0);
    Add(1, NoteOn, C4, 100);
    ws.Repeat = true;
    EachTurn(1, [this](int call) {
        if (call == 4)
            ws.Repeat = false;
    });

    Play();

    EXPECT_EQ(ws.PlayLog, (std::vector<std::string>{"1 notes", "2 notes"}));
    EXPECT_EQ(midi.Sent.size(), 4u);
}

TEST_F(PlayerTest, PassMsAddsTheRoundedWaitsFromTheStart) {
    Add(1, NoteOn, C4, 100);          // 2.5 ms at 96 and 250: 2
    Add(3, NoteOn, TimeExtension, 1); // 259 ticks: 647.5 ms, 648
    Add(0, NoteOff, C4, 0);
    stream.Seek(8);

    EXPECT_EQ(PassMs(stream, 96, 250), 650);
    EXPECT_EQ(stream.Position(), 8u); // only read
    EXPECT_EQ(PlayedPasses(stream, 96, 250, 3), 3);
    EXPECT_EQ(PlayedPasses(stream, 0, 250, 3), 1);
    EXPECT_EQ(PlayedPasses(stream, 0, 250, 0), 0);
}

TEST_F(PlayerTest, TrailingPieceOfARecordIsNotPlayed) {
    Add(0, NoteOn, C4, 100);
    const std::uint8_t piece[3] = {0, 0, 0};
    stream.Write(piece, sizeof piece);

    Play();

    EXPECT_EQ(midi.Sent, (std::vector<SentMessage>{{0, NoteOn, C4, 100}}));
    EXPECT_EQ(ui.ProcessMessagesCalls, 1);
}

} // namespace
