#pragma once
// The built-in synthesizer (FluidSynth) and the system's MIDI ports (RtMidi) are plugins of the
// program's own, loaded the first time a command or the window needs them: the libraries under
// them (FluidSynth brings SDL2, PulseAudio, X11 and more) cost every start that does not, and a
// machine without them still starts and converts. A plugin is loaded once, and stays loaded.
//
// A plugin is found in the folder named by VORELIN_PLUGIN_DIR where that is set (the build's
// tests), otherwise beside the program (the build folder) and in the folder it is installed in.
#include "midi/FluidSynthRender.h"
#include "midi/SoundFonts.h"
#include "platform/FileIo.h"
#include "platform/KeyboardPorts.h"
#include "platform/MidiOutput.h"
#include "platform/TimedMessage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#ifdef _WIN32
#define VORELIN_PLUGIN_EXPORT __declspec(dllexport)
#else
#define VORELIN_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

namespace vorelin {

// A plugin and the program that loads it are built together; another build's is refused.
inline constexpr int AudioPluginVersion = 4;

// What the synthesizer's plugin gives: FluidSynthOutput, RenderMessagesToWav, NormalizingGainDb,
// and the sound font choice of the program's own candidates made without loading (ChooseSoundFont).
struct SynthPlugin {
    int Version = 0;
    std::unique_ptr<MidiOutput> (*MakeOutput)() = nullptr;
    RenderedWav (*RenderToWav)(TimedMessageSource& messages, std::int64_t endMs, const RenderOptions& options,
                               AtomicFileWriter& wav) = nullptr;
    double (*NormalizingGainDb)(TimedMessageSource& messages, std::int64_t endMs,
                                const RenderOptions& options, const std::string& wavPath) = nullptr;
    SoundFontChoice (*FindSoundFont)() = nullptr;
};

// What the MIDI ports' plugin gives: RtMidiOutput, its ports listed, and the same outputs with the
// inputs beside them for a keyboard (RtMidiKeyboardPorts).
struct PortsPlugin {
    int Version = 0;
    std::unique_ptr<MidiOutput> (*MakeOutput)() = nullptr;
    std::unique_ptr<KeyboardPorts> (*MakeKeyboardPorts)() = nullptr;
};

// The entry points each plugin defines, with C names (extern "C").
inline constexpr const char* SynthPluginEntry = "VorelinSynthPlugin";
inline constexpr const char* PortsPluginEntry = "VorelinPortsPlugin";

// The plugin, loaded now if it is not yet; nullptr when it cannot be, with why in reason
// ("the built-in synthesizer is unavailable: ..." with the system's own words, as a library
// it needs that is not installed). The same answer for the rest of the run.
const SynthPlugin* LoadSynthPlugin(std::string& reason);
const PortsPlugin* LoadPortsPlugin(std::string& reason);

// Why each plugin that was asked for so far could not be loaded, in the order they were asked.
std::vector<std::string> UnavailableAudioPlugins();

// What the front ends say of the built-in synthesizer's sound font (SoundFontChoice::Warnings), as
// the name of its device was chosen: the sound fonts it skips, or why none loads. Empty when its
// plugin was not loaded (a device list loads it when it is first asked). With a list and a device:
// only when that device is the built-in synthesizer.
std::vector<std::string> SoundFontWarnings();
std::vector<std::string> SoundFontWarnings(MidiOutput& list, std::int32_t device);

} // namespace vorelin
