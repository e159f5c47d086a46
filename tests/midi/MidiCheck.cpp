// What scripts/ci/midi-tests.sh runs against the real backends:
//   midi-check list                  the program's device list, number, name and full name
//   midi-check send PORT [TIMES]     opens PORT (a device's full name) in the program's list and
//                                    sends note on, note off and a controller, then resets and
//                                    closes; TIMES times over (once by default)
//   midi-check sound MS             the built-in synthesizer on the sound card: a C major chord
//                                    held for MS milliseconds, with the audio driver it opened
//   midi-check render WAV chord|program [SOUNDFONT]
//                                    the built-in synthesizer into WAV: half a second of a C major
//                                    chord on channel 0, or a program change alone (silence)
#include "midi/FluidSynthOutput.h"
#include "midi/SystemMidiOutput.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace vorelin;

constexpr int ChordMs = 500;
constexpr int ReleaseMs = 300;
constexpr std::uint8_t Velocity = 100;
constexpr std::uint8_t ChordKeys[] = {60, 64, 67};

void Pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int Usage() {
    std::fprintf(
        stderr,
        "usage: midi-check list | send PORT [TIMES] | sound MS | render WAV chord|program [SOUNDFONT]\n");
    return 2;
}

int List() {
    const std::unique_ptr<MidiOutput> midi = MakeSystemMidiOutput();
    for (std::int32_t device = 0; device < midi->DeviceCount(); ++device)
        std::printf("%d\t%s\t%s\n", device, midi->DeviceName(device).c_str(),
                    midi->DeviceFullName(device).c_str());
    return 0;
}

bool SendAll(MidiOutput& midi, MidiHandle handle, const std::vector<std::uint32_t>& messages) {
    for (const std::uint32_t message : messages) {
        if (!midi.SendShortMessage(handle, message)) {
            std::fprintf(stderr, "midi-check: could not send %06X\n", message);
            return false;
        }
    }
    return true;
}

int Send(const std::string& port, int times) {
    const std::unique_ptr<MidiOutput> midi = MakeSystemMidiOutput();
    if (midi->DeviceCount() < 1 || midi->DeviceName(0) != BuiltInSynthName) {
        std::fprintf(stderr, "midi-check: the built-in synthesizer is not device 0\n");
        return 1;
    }
    std::int32_t device = 1;
    while (device < midi->DeviceCount() && midi->DeviceFullName(device) != port)
        ++device;
    if (device == midi->DeviceCount()) {
        std::fprintf(stderr, "midi-check: no device %s among %d\n", port.c_str(), midi->DeviceCount());
        return 1;
    }
    std::printf("device %d: %s\n", device, midi->DeviceFullName(device).c_str());
    for (int time = 0; time < times; ++time) {
        MidiHandle handle = NoMidiHandle;
        if (!midi->Open(device, handle)) {
            std::fprintf(stderr, "midi-check: cannot open device %d\n", device);
            return 1;
        }
        const bool sent =
            SendAll(*midi, handle,
                    {ShortMessage(0x90, 60, 100), ShortMessage(0x80, 60, 0), ShortMessage(0xB0, 7, 90)});
        midi->Reset(handle);
        midi->Close(handle);
        if (!sent)
            return 1;
    }
    return 0;
}

int Sound(int holdMs) {
    FluidSynthOutput synth;
    MidiHandle handle = NoMidiHandle;
    if (!synth.Open(0, handle)) {
        std::fprintf(stderr, "midi-check: cannot open the synthesizer: %s\n", synth.LastError().c_str());
        return 1;
    }
    std::printf("audio driver: %s\n", synth.AudioDriver().c_str());
    std::fflush(stdout);
    bool sent = SendAll(synth, handle, {ShortMessage(0xC0, 0, 0)});
    for (const std::uint8_t key : ChordKeys)
        sent = sent && SendAll(synth, handle, {ShortMessage(0x90, key, Velocity)});
    Pause(holdMs);
    synth.Reset(handle);
    synth.Close(handle);
    return sent ? 0 : 1;
}

int Render(const std::string& wav, const std::string& what, const std::string& soundFont) {
    FluidSynthOptions options;
    options.WavFile = wav;
    if (!soundFont.empty())
        options.SoundFonts = {soundFont};
    FluidSynthOutput synth(options);
    MidiHandle handle = NoMidiHandle;
    if (!synth.Open(0, handle)) {
        std::fprintf(stderr, "midi-check: cannot open the synthesizer: %s\n", synth.LastError().c_str());
        return 1;
    }
    std::printf("sound font: %s\n", synth.SoundFont().c_str());
    bool sent = SendAll(synth, handle, {ShortMessage(0xC0, 0, 0)});
    if (what == "chord") {
        for (const std::uint8_t key : ChordKeys)
            sent = sent && SendAll(synth, handle, {ShortMessage(0x90, key, Velocity)});
        Pause(ChordMs);
        for (const std::uint8_t key : ChordKeys)
            sent = sent && SendAll(synth, handle, {ShortMessage(0x80, key, 0)});
    } else {
        Pause(ChordMs);
    }
    Pause(ReleaseMs);
    synth.Reset(handle);
    synth.Close(handle);
    return sent ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "list")
        return List();
    if ((args.size() == 2 || args.size() == 3) && args[0] == "send")
        return Send(args[1], args.size() == 3 ? std::max(1, std::atoi(args[2].c_str())) : 1);
    if (args.size() == 2 && args[0] == "sound")
        return Sound(std::atoi(args[1].c_str()));
    if ((args.size() == 3 || args.size() == 4) && args[0] == "render" &&
        (args[2] == "chord" || args[2] == "program"))
        return Render(args[1], args[2], args.size() == 4 ? args[3] : std::string());
    return Usage();
}
