// The system's MIDI ports through RtMidi, where this machine may have no MIDI system at all:
// listing and opening must then give nothing, and neither throw nor print. Sending through a
// real port is tested end to end through a JACK server (scripts/ci/midi-tests.sh).
#include "midi/RtMidiOutput.h"
#include "midi/RtMidiKeyboard.h"
#include "tests/midi/JackEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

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

// The keyboard's side: inputs listed beside the outputs, quietly, and a pair outside the lists
// refused with a reason.
TEST(RtMidiKeyboardPorts, InputsListBesideOutputsQuietly) {
    const NoJackServer noServer;
    ::testing::internal::CaptureStderr();
    RtMidiKeyboardPorts ports;
    const std::vector<MidiPortName> outputs = ports.Outputs();
    const std::vector<MidiPortName> inputs = ports.Inputs();
    std::string error;
    const auto connection = ports.Open(outputs.size(), inputs.size(), error);
    const std::string printed = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(printed, "");
    EXPECT_EQ(connection, nullptr);
    EXPECT_NE(error, "");
    if (!HasAlsaSequencer()) {
        EXPECT_TRUE(outputs.empty());
        EXPECT_TRUE(inputs.empty());
    }
    for (const MidiPortName& input : inputs) {
        EXPECT_NE(input.FullName, "");
        EXPECT_FALSE(IsOwnPort("VORELIN", input.FullName)) << input.FullName;
    }
}

// Where ALSA's loop-back port is there, a System Exclusive message sent to its output comes back
// whole on its input: RtMidiIn is told not to drop it.
TEST(RtMidiKeyboardPorts, SysExComesBackWholeThroughAlsasLoopBack) {
    const NoJackServer noServer;
    RtMidiKeyboardPorts ports(RtMidiOptions{{MidiSystem::Alsa}});
    const KeyboardPortChoice choice = ChooseKeyboardPorts(ports.Outputs(), ports.Inputs(), "Midi Through");
    if (!choice.Ok())
        GTEST_SKIP() << "no ALSA loop-back port here";
    std::string error;
    const auto connection = ports.Open(choice.Output, choice.Input, error);
    ASSERT_NE(connection, nullptr) << error;
    std::vector<std::uint8_t> message = {0xF0, 0x44, 0x19, 0x01, 0x7F};
    for (int i = 0; i < 155; ++i)
        message.push_back(static_cast<std::uint8_t>(i & 0x7F));
    message.push_back(0xF7);
    ASSERT_TRUE(connection->SendSysEx(message));
    std::vector<std::uint8_t> received;
    for (int wait = 0; wait < 2000 && received.size() < message.size(); ++wait) {
        connection->Receive(received);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(received, message);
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
