// The system's MIDI devices through WinMM. Under Wine without a sound driver, as in CI, there are
// none: the player then says what it says for a port that will not open.
#include "midi/WinMmMidiOutput.h"
#include "midi/SystemMidiOutput.h"
#include "playback/Player.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingUi.h"
#include "workspace/Texts.h"
#include "workspace/Workspace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vorelin;
using namespace vorelin::testing;

// The field is passed with its length, so a name may end at a NUL or simply run out of room. The
// first case gives the length 16 explicitly, because a plain literal would stop at the NUL and
// drop the eight characters after the name.
TEST(WinMmMidiOutputTest, DeviceNameIsTheWholeFieldUpToItsEnd) {
    const struct {
        const char* Name;
        std::wstring Field;
        std::string Text;
    } cases[] = {
        {"ends at the first NUL", std::wstring(L"GS Synth\0ignored", 16), "GS Synth"},
        {"fills the field, no NUL", std::wstring(32, L'x'), std::string(32, 'x')},
        {"letters outside Latin-1", L"Синтезатор ♪", "Синтезатор ♪"},
        {"a surrogate pair", L"Piano 🎹", "Piano 🎹"},
        {"empty", std::wstring(32, L'\0'), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(DeviceNameText(c.Field.data(), c.Field.size()), c.Text);
    }
}

TEST(WinMmMidiOutputTest, NumbersOutsideTheListAndUnknownHandlesDoNothing) {
    WinMmMidiOutput midi;
    const int count = midi.DeviceCount();
    ASSERT_GE(count, 0);
    for (const std::int32_t device : {-1, count, count + 1}) {
        SCOPED_TRACE(device);
        // Starts at a value other than NoMidiHandle, so the check below proves that a failed Open
        // overwrites the caller's handle.
        MidiHandle handle = 7;
        EXPECT_FALSE(midi.Open(device, handle));
        EXPECT_EQ(handle, NoMidiHandle);
        EXPECT_EQ(midi.DeviceName(device), "");
        EXPECT_EQ(midi.DeviceFullName(device), "");
    }
    EXPECT_FALSE(midi.SendShortMessage(NoMidiHandle, ShortMessage(0x90, 60, 100)));
    // 12345 never came from Open, so it stands for a stale or foreign handle.
    EXPECT_FALSE(midi.SendShortMessage(12345, ShortMessage(0x90, 60, 100)));
    // These calls have nothing to check; the test only needs them to return normally.
    midi.Reset(12345);
    midi.Close(12345);
    midi.Close(NoMidiHandle);
}

TEST(WinMmMidiOutputTest, TheSystemsDevicesAreInTheProgramsList) {
    WinMmMidiOutput winmm;
    const std::unique_ptr<MidiOutput> system = MakeSystemMidiOutput();
    // Must be an ASSERT: the loop uses one index for both lists, which is only valid if the counts
    // match.
    ASSERT_EQ(system->DeviceCount(), winmm.DeviceCount());
    for (std::int32_t device = 0; device < winmm.DeviceCount(); ++device)
        EXPECT_EQ(system->DeviceName(device), winmm.DeviceName(device));
}

TEST(WinMmMidiOutputTest, WithoutADeviceAPlaySaysItCannotOpen) {
    const std::unique_ptr<MidiOutput> midi = MakeSystemMidiOutput();
    // With a device present, number 0 could open and the expected error would not appear.
    if (midi->DeviceCount() != 0)
        GTEST_SKIP() << "this machine has MIDI devices";
    Workspace ws;
    RecordingUi ui;
    ManualClock clock;
    MemoryStream stream;
    WriteTimedEvent(stream, {0, 0x90, 60, 100, 0});
    // With a count of 0, device 0 is already past the end of the list, so opening it must fail.
    ws.OutputDevice = 0;

    PlayStream(ws, ui, *midi, clock, stream, 480, 120);

    // Comparing the whole list also rules out a second message, for instance one per event.
    EXPECT_EQ(ui.Messages, (std::vector<std::string>{Texts::ErrorOpening}));
    EXPECT_EQ(ws.MidiOutHandle, NoMidiHandle);
}

} // namespace
