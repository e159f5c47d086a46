// The program's device list over several backends: the numbers the port list shows must reach
// the right backend's device, and the handles must stay unique over the run although every
// backend counts its own from 1.
#include "midi/SystemMidiOutput.h"
#include "tests/midi/JackEnvironment.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingMidiOutput.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace vorelin;
using namespace vorelin::testing;

// A synthesizer, two ALSA-like ports, a backend without devices, and a JACK-like port.
class SystemMidiOutputTest : public ::testing::Test {
protected:
    SystemMidiOutputTest() {
        std::vector<std::unique_ptr<MidiOutput>> backends;
        backends.push_back(Add({"Built-in synthesizer"}));
        backends.push_back(Add({"Midi Through:Midi Through Port-0", "USB Keyboard:USB Keyboard MIDI 1"}));
        backends.push_back(Add({}));
        backends.push_back(Add({"midi-monitor:input"}));
        list = std::make_unique<SystemMidiOutput>(std::move(backends));
    }

    std::unique_ptr<RecordingMidiOutput> Add(std::vector<std::string> devices) {
        auto output = std::make_unique<RecordingMidiOutput>(clock, std::move(devices));
        backend.push_back(output.get());
        return output;
    }

    MidiHandle OpenOrFail(std::int32_t device) {
        MidiHandle handle = NoMidiHandle;
        EXPECT_TRUE(list->Open(device, handle)) << device;
        return handle;
    }

    ManualClock clock;
    std::vector<RecordingMidiOutput*> backend;
    std::unique_ptr<SystemMidiOutput> list;
};

TEST_F(SystemMidiOutputTest, NumbersTheDevicesOneBackendAfterTheOther) {
    ASSERT_EQ(list->DeviceCount(), 4);
    const std::vector<std::string> names = {"Built-in synthesizer", "Midi Through:Midi Through Port-0",
                                            "USB Keyboard:USB Keyboard MIDI 1", "midi-monitor:input"};
    const std::vector<std::size_t> owners = {0, 1, 1, 3};
    for (std::int32_t device = 0; device < 4; ++device) {
        const auto index = static_cast<std::size_t>(device);
        EXPECT_EQ(list->DeviceName(device), names[index]);
        // The backend's own full name, not the list's number: the recorder numbers from its 0.
        const std::int32_t local = device == 2 ? 1 : 0;
        EXPECT_EQ(list->DeviceFullName(device), names[index] + " [" + std::to_string(local) + "]");
        std::size_t owner = 99;
        std::int32_t localFound = -1;
        ASSERT_TRUE(list->Locate(device, owner, localFound));
        EXPECT_EQ(owner, owners[index]);
        EXPECT_EQ(localFound, local);
    }
}

TEST_F(SystemMidiOutputTest, NumbersOutsideTheListHaveNoNameAndDoNotOpen) {
    for (const std::int32_t device : {-1, 4, 1000, INT32_MIN}) {
        EXPECT_EQ(list->DeviceName(device), "") << device;
        EXPECT_EQ(list->DeviceFullName(device), "") << device;
        MidiHandle handle = 5;
        EXPECT_FALSE(list->Open(device, handle)) << device;
        EXPECT_EQ(handle, NoMidiHandle);
    }
    for (const RecordingMidiOutput* output : backend)
        EXPECT_EQ(output->Count(MidiCall::Open), 0);
}

TEST_F(SystemMidiOutputTest, SendsResetsAndClosesOnTheBackendThatOpened) {
    const MidiHandle keyboard = OpenOrFail(2);
    const MidiHandle monitor = OpenOrFail(3);
    ASSERT_EQ(backend[1]->Calls.size(), 1u);
    EXPECT_EQ(backend[1]->Calls[0].Device, 1);
    EXPECT_EQ(backend[3]->Calls[0].Device, 0);

    EXPECT_TRUE(list->SendShortMessage(keyboard, ShortMessage(0x90, 60, 100)));
    EXPECT_TRUE(list->SendShortMessage(monitor, ShortMessage(0xB0, 7, 90)));
    list->Reset(keyboard);
    list->Close(keyboard);

    EXPECT_EQ(backend[1]->Sent, (std::vector<SentMessage>{{0, 0x90, 60, 100}}));
    EXPECT_EQ(backend[3]->Sent, (std::vector<SentMessage>{{0, 0xB0, 7, 90}}));
    EXPECT_EQ(backend[1]->Count(MidiCall::Reset), 1);
    EXPECT_EQ(backend[1]->Count(MidiCall::Close), 1);
    EXPECT_FALSE(backend[1]->IsOpen(backend[1]->Calls[0].Handle));
    EXPECT_TRUE(backend[3]->IsOpen(backend[3]->Calls[0].Handle));
    EXPECT_EQ(backend[0]->Calls.size(), 0u);
}

// The stand-in tone of a style channel must reach the built-in synthesizer behind the list.
TEST_F(SystemMidiOutputTest, HandsTheToneOverrideToEveryBackend) {
    const ToneOverride tone{9, 33};
    list->OverrideTone(tone);
    for (const RecordingMidiOutput* output : backend)
        EXPECT_EQ(output->Tone, tone);
    list->OverrideTone({});
    for (const RecordingMidiOutput* output : backend)
        EXPECT_EQ(output->Tone, ToneOverride{});
}

// Each backend gives 1 to its first open; the list must still never give a handle twice, and a
// handle it closed must not reach the backend again.
TEST_F(SystemMidiOutputTest, HandlesAreUniqueOverTheRun) {
    std::set<MidiHandle> seen;
    for (int round = 0; round < 3; ++round) {
        for (const std::int32_t device : {0, 1, 3}) {
            const MidiHandle handle = OpenOrFail(device);
            EXPECT_NE(handle, NoMidiHandle);
            EXPECT_TRUE(seen.insert(handle).second) << "handle " << handle << " given twice";
            list->Close(handle);
        }
    }
    const MidiHandle closed = *seen.begin();
    const std::size_t callsBefore = backend[0]->Calls.size();
    EXPECT_FALSE(list->SendShortMessage(closed, ShortMessage(0x90, 60, 100)));
    list->Reset(closed);
    list->Close(closed);
    list->Close(NoMidiHandle);
    EXPECT_EQ(backend[0]->Calls.size(), callsBefore);
}

TEST_F(SystemMidiOutputTest, BackendFailuresReachThePlayer) {
    backend[1]->FailOpen = true;
    backend[1]->FailureReason = "the port is busy";
    MidiHandle handle = 5;
    EXPECT_FALSE(list->Open(1, handle));
    EXPECT_EQ(handle, NoMidiHandle);
    EXPECT_EQ(list->OpenFailure(), "the port is busy"); // the backend's own words
    EXPECT_FALSE(list->Open(4, handle));
    EXPECT_EQ(list->OpenFailure(), "no such device");

    handle = OpenOrFail(3);
    EXPECT_EQ(list->OpenFailure(), "");
    backend[3]->SendsBeforeFailure = 0;
    EXPECT_FALSE(list->SendShortMessage(handle, ShortMessage(0x90, 60, 100)));
}

// The numbers hold for the run: a port that appears later does not move the ones after it.
TEST_F(SystemMidiOutputTest, CountsTheDevicesOnce) {
    backend[1]->Devices.push_back("Late:Port 1");
    EXPECT_EQ(list->DeviceCount(), 4);
    EXPECT_EQ(list->DeviceName(3), "midi-monitor:input");
}

TEST(SystemMidiOutput, EmptyListOpensNothing) {
    SystemMidiOutput list({});
    EXPECT_EQ(list.DeviceCount(), 0);
    MidiHandle handle = 5;
    EXPECT_FALSE(list.Open(0, handle));
    EXPECT_EQ(handle, NoMidiHandle);
    EXPECT_EQ(list.OpenFailure(), "no MIDI output device");
}

// The program's own list, on whatever this machine has: the synthesizer comes first and whole,
// every name is there, and making the list prints nothing and opens nothing.
TEST(SystemMidiOutput, TheProgramsListStartsWithTheBuiltInSynthesizer) {
    const NoJackServer noServer;
    ::testing::internal::CaptureStderr();
    const std::unique_ptr<MidiOutput> midi = MakeSystemMidiOutput();
    std::vector<std::string> names;
    for (std::int32_t device = 0; device < midi->DeviceCount(); ++device)
        names.push_back(midi->DeviceName(device));
    const std::string printed = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(printed, "");
#ifdef VORELIN_WITH_FLUIDSYNTH
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names[0], "VORELIN built-in synthesizer");
#endif
    std::error_code error;
    if (!std::filesystem::exists("/dev/snd/seq", error)) {
        EXPECT_LE(names.size(), 1u) << "no MIDI system here, so no port but the synthesizer";
    }
    for (const std::string& name : names)
        EXPECT_NE(name, "");
}

} // namespace
