// The system's MIDI ports through RtMidi, where this machine may have no MIDI system at all:
// listing and opening must then give nothing, and neither throw nor print. Sending through a
// real port is tested end to end through a JACK server (scripts/ci/midi-tests.sh).
#include "midi/RtMidiOutput.h"
#include "tests/midi/JackEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace vorelin;
using vorelin::testing::NoJackServer;

bool HasAlsaSequencer() {
    std::error_code error;
    return std::filesystem::exists("/dev/snd/seq", error);
}

struct NameCase {
    MidiSystem System;
    std::string Name;
    std::string Short;
};

TEST(RtMidiOutput, ShortNamesDropOnlyTheAlsaClientAndPortNumbers) {
    const std::vector<NameCase> cases = {
        {MidiSystem::Alsa, "Midi Through:Midi Through Port-0 14:0", "Midi Through:Midi Through Port-0"},
        {MidiSystem::Alsa, "FLUID Synth (1234):Synth input port (1234:0) 128:0",
         "FLUID Synth (1234):Synth input port (1234:0)"},
        {MidiSystem::Alsa, "Digital Piano:Digital Piano MIDI 1 24:0", "Digital Piano:Digital Piano MIDI 1"},
        {MidiSystem::Alsa, "Odd:Port 1:2x", "Odd:Port 1:2x"},
        {MidiSystem::Alsa, "Odd:Port :2", "Odd:Port :2"},
        {MidiSystem::Alsa, "NoNumbers", "NoNumbers"},
        {MidiSystem::Jack, "midi-monitor:input", "midi-monitor:input"},
        {MidiSystem::Jack, "a2j:Midi Through [14] (playback): Midi Through Port-0 14:0",
         "a2j:Midi Through [14] (playback): Midi Through Port-0 14:0"},
    };
    for (const NameCase& test : cases)
        EXPECT_EQ(ShortPortName(test.System, test.Name), test.Short) << test.Name;
}

TEST(RtMidiOutput, OwnPortsAreThoseOfTheProgramsClient) {
    EXPECT_TRUE(IsOwnPort("VORELIN", "VORELIN:output 129:0"));
    EXPECT_TRUE(IsOwnPort("VORELIN", "VORELIN:output"));
    EXPECT_TRUE(IsOwnPort("VORELIN", "VORELIN-01:output"));
    EXPECT_FALSE(IsOwnPort("VORELIN", "VORELIN-synth:input"));
    EXPECT_FALSE(IsOwnPort("VORELIN", "VORELINX:input"));
    EXPECT_FALSE(IsOwnPort("VORELIN", "Midi Through:VORELIN 14:0"));
    EXPECT_FALSE(IsOwnPort("VORELIN", "VORELIN"));
}

TEST(RtMidiOutput, NoJackServerGivesNoPortsQuietly) {
    const NoJackServer noServer;
    ::testing::internal::CaptureStderr();
    RtMidiOutput midi(RtMidiOptions{{MidiSystem::Jack}});
    const int count = midi.DeviceCount();
    MidiHandle handle = 5;
    const bool opened = midi.Open(0, handle);
    const std::string printed = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(count, 0);
    EXPECT_FALSE(opened);
    EXPECT_EQ(handle, NoMidiHandle);
    EXPECT_EQ(midi.DeviceName(0), "");
    EXPECT_EQ(midi.DeviceFullName(0), "");
    EXPECT_EQ(printed, "");
    EXPECT_NE(midi.LastError(), "") << "RtMidi's complaint is kept, not printed";
}

// ALSA first, then JACK, as the program lists them. Where the machine has no sequencer device
// there are no ports; where it has one, the list must still come without a word on stderr.
TEST(RtMidiOutput, TheSystemsListWithoutThrowingOrPrinting) {
    const NoJackServer noServer;
    ::testing::internal::CaptureStderr();
    RtMidiOutput midi;
    const int count = midi.DeviceCount();
    std::vector<std::string> names;
    for (std::int32_t device = 0; device < count; ++device)
        names.push_back(midi.DeviceFullName(device));
    const std::string printed = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(printed, "");
    if (!HasAlsaSequencer()) {
        EXPECT_EQ(count, 0);
    }
    for (const std::string& name : names) {
        EXPECT_NE(name, "");
        EXPECT_FALSE(IsOwnPort("VORELIN", name)) << name;
    }
}

TEST(RtMidiOutput, HandlesNotOpenAreRefusedAndHarmless) {
    const NoJackServer noServer;
    RtMidiOutput midi(RtMidiOptions{{MidiSystem::Jack}});
    for (const MidiHandle handle : {NoMidiHandle, MidiHandle{1}, MidiHandle{42}}) {
        EXPECT_FALSE(midi.SendShortMessage(handle, ShortMessage(0x90, 60, 100))) << handle;
        midi.Reset(handle);
        midi.Close(handle);
    }
    for (const std::int32_t device : {-1, 0, 1}) {
        MidiHandle handle = 5;
        EXPECT_FALSE(midi.Open(device, handle)) << device;
        EXPECT_EQ(handle, NoMidiHandle);
    }
}

} // namespace
