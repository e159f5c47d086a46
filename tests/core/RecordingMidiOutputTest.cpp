// The recording MIDI output that the play tests rely on: it behaves like a real output where a
// player can go wrong (a handle closed under it, a port that will not open, a send that fails).
#include "tests/support/RecordingMidiOutput.h"
#include "tests/support/ManualClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace vorelin;
using namespace vorelin::testing;

TEST(RecordingMidiOutput, KeepsEverySentMessageWithItsTime) {
    ManualClock clock;
    RecordingMidiOutput midi(clock);
    MidiHandle handle = NoMidiHandle;
    ASSERT_TRUE(midi.Open(0, handle));
    clock.Advance(250);
    const std::uint32_t message = ShortMessage(0x99, 36, 100);
    EXPECT_EQ(message, 0x00642499u); // status low, then the two data bytes, 0 on top

    EXPECT_TRUE(midi.SendShortMessage(handle, message));
    clock.Advance(500);
    midi.Reset(handle);
    midi.Close(handle);

    EXPECT_EQ(midi.Sent, (std::vector<SentMessage>{{250, 0x99, 36, 100}}));
    ASSERT_EQ(midi.Calls.size(), 4u);
    EXPECT_EQ(midi.Calls[2].Kind, MidiCall::Reset);
    EXPECT_EQ(midi.Calls[2].TimeMs, 750);
    EXPECT_EQ(midi.Calls[3].Kind, MidiCall::Close);
    EXPECT_EQ(midi.Calls[3].Handle, handle);
}

// A second play closes the first one's output and opens its own: the first one's handle must not
// come back to life, and sending to it fails like sending to a closed port.
TEST(RecordingMidiOutput, ClosedHandleStaysClosed) {
    ManualClock clock;
    RecordingMidiOutput midi(clock);
    MidiHandle first = NoMidiHandle;
    MidiHandle second = NoMidiHandle;
    ASSERT_TRUE(midi.Open(0, first));
    midi.Close(first);
    ASSERT_TRUE(midi.Open(0, second));

    EXPECT_NE(first, second);
    EXPECT_NE(second, NoMidiHandle);
    EXPECT_FALSE(midi.SendShortMessage(first, ShortMessage(0x90, 60, 100)));
    EXPECT_FALSE(midi.SendShortMessage(NoMidiHandle, ShortMessage(0x90, 60, 100)));
    EXPECT_TRUE(midi.SendShortMessage(second, ShortMessage(0x90, 61, 100)));
    EXPECT_EQ(midi.Sent, (std::vector<SentMessage>{{0, 0x90, 61, 100}}));
    midi.Close(NoMidiHandle); // harmless
    EXPECT_TRUE(midi.IsOpen(second));
}

TEST(RecordingMidiOutput, FailsAsTold) {
    ManualClock clock;
    RecordingMidiOutput midi(clock, {"A", "B", "C"});
    MidiHandle handle = 7;
    for (const std::int32_t device : {-1, 3}) {
        EXPECT_FALSE(midi.Open(device, handle)) << device;
        EXPECT_EQ(handle, NoMidiHandle);
    }
    midi.FailOpen = true;
    EXPECT_FALSE(midi.Open(2, handle));
    EXPECT_EQ(midi.DeviceName(2), "C");
    EXPECT_EQ(midi.DeviceName(3), "");

    midi.FailOpen = false;
    ASSERT_TRUE(midi.Open(2, handle));
    midi.SendsBeforeFailure = 2;
    std::vector<bool> results;
    for (int n = 0; n < 4; ++n)
        results.push_back(midi.SendShortMessage(handle, ShortMessage(0xB0, 7, static_cast<std::uint8_t>(n))));

    EXPECT_EQ(results, (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(midi.Sent.size(), 2u);
    EXPECT_EQ(midi.Count(MidiCall::Send), 4);
    EXPECT_EQ(midi.Count(MidiCall::Open), 4);
}

} // namespace
