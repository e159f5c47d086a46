/*
 * Plays short MIDI messages through FluidSynth, to a sound card or, when the options name one,
 * into a WAV file. Open builds a Synth step by step (settings, engine, sound font, audio driver)
 * and gives it to m_open only once they have all succeeded; a failure leaves its reason in
 * m_lastError, and the destructor frees what was built. The handle then leads sending, resetting
 * and closing back to that Synth. The font choice, the driver name and the tone belong to the
 * output as a whole, not to one handle.
 */
#include "midi/FluidSynthOutput.h"

#include "midi/AudioLibraries.h"
#include "midi/FluidSynthEngine.h"

#include <fluidsynth.h>

#include <algorithm>
#include <filesystem>
#include <utility>

namespace vorelin {
namespace {

constexpr const char* FileDriver = "file";
constexpr const char* JackClientName = "VORELIN";
// Tried after FluidSynth's default, in this order, where FluidSynth was built with them.
constexpr const char* FallbackDrivers[] = {"pulseaudio", "pipewire", "alsa", "jack"};
constexpr int AllChannels = -1;

void CollectOption(void* data, const char* /*name*/, const char* option) {
    static_cast<std::vector<std::string>*>(data)->push_back(option);
}

// FluidSynth's choice first, then the fallbacks it knows, each once.
std::vector<std::string> SoundCardDrivers(fluid_settings_t* settings) {
    std::vector<std::string> known;
    fluid_settings_foreach_option(settings, "audio.driver", &known, CollectOption);
    std::vector<std::string> drivers;
    char* chosen = nullptr;
    // FluidSynth allocates this copy, so it is released with fluid_free whether or not the name is
    // used.
    if (fluid_settings_dupstr(settings, "audio.driver", &chosen) == FLUID_OK && chosen != nullptr) {
        // The file driver would open successfully with nothing heard, so it is left out when a
        // sound card is wanted.
        if (*chosen != '\0' && std::string(chosen) != FileDriver)
            drivers.emplace_back(chosen);
        fluid_free(chosen);
    }
    for (const char* driver : FallbackDrivers) {
        const bool isKnown = std::find(known.begin(), known.end(), driver) != known.end();
        // With pulseaudio as the default and alsa, jack and pulseaudio known, the result is
        // pulseaudio, alsa, jack: pipewire is unknown and pulseaudio is already listed.
        if (isKnown && std::find(drivers.begin(), drivers.end(), driver) == drivers.end())
            drivers.emplace_back(driver);
    }
    return drivers;
}

// The WAV file, or for JACK a client that is heard: FluidSynth leaves its ports unconnected.
void SetAudioOutput(fluid_settings_t* settings, const std::string& wavFile) {
    if (!wavFile.empty())
        fluid_settings_setstr(settings, "audio.file.name", wavFile.c_str());
    fluid_settings_setint(settings, "audio.jack.autoconnect", 1);
    fluid_settings_setstr(settings, "audio.jack.id", JackClientName);
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

} // namespace

// One open device: deleted in the reverse order of making, the audio output first so that it
// no longer calls into the synthesizer.
struct FluidSynthOutput::Synth {
    fluid_settings_t* Settings = nullptr;
    fluid_synth_t* Engine = nullptr;
    fluid_audio_driver_t* Driver = nullptr;

    Synth() = default;
    Synth(const Synth&) = delete;
    Synth& operator=(const Synth&) = delete;
    // Open can give up after any step, so each part is deleted only if it was made.
    ~Synth() {
        if (Driver != nullptr)
            delete_fluid_audio_driver(Driver);
        if (Engine != nullptr)
            delete_fluid_synth(Engine);
        if (Settings != nullptr)
            delete_fluid_settings(Settings);
    }
};

// The font choice reads m_options, not the moved-from parameter, so m_options must be declared
// before m_choice in the class. No engine exists yet, hence the nullptr; Open chooses again with a
// real one.
FluidSynthOutput::FluidSynthOutput(FluidSynthOptions options)
    : m_options(std::move(options)), m_choice(ChooseSoundFont(m_options.SoundFonts, nullptr)) {
    InstallFluidLog();
    QuietAudioLibraries();
}

FluidSynthOutput::~FluidSynthOutput() = default;

std::string FluidSynthOutput::DeviceName(std::int32_t device) {
    return device == 0 ? BuiltInSynthName : std::string();
}

// Shows only the font's file name: a font at /fonts/TimGM6mb.sf2 adds " (TimGM6mb.sf2)" to the
// device name. The font comes from the latest choice, so the name can change after Open.
std::string FluidSynthOutput::DeviceFullName(std::int32_t device) {
    if (device != 0)
        return {};
    const std::string font = std::filesystem::path(m_choice.Font).filename().string();
    return font.empty() ? std::string(BuiltInSynthName) : std::string(BuiltInSynthName) + " (" + font + ")";
}

// Returns false so that a failing step can store its reason and leave in one statement.
bool FluidSynthOutput::Fail(std::string reason) {
    m_lastError = std::move(reason);
    return false;
}

bool FluidSynthOutput::Open(std::int32_t device, MidiHandle& handle) {
    handle = NoMidiHandle;
    if (device != 0)
        return Fail("no such device");
    // Discards an error left from earlier, so that a failure below quotes only what this attempt
    // logged.
    TakeFluidError();

    auto synth = std::make_unique<Synth>();
    synth->Settings = new_fluid_settings();
    if (synth->Settings == nullptr)
        return Fail(WithFluidError("cannot make the synthesizer's settings"));
    // The gain must be in the settings before the engine is made from them.
    fluid_settings_setnum(synth->Settings, GainSetting, SynthGain);
    synth->Engine = new_fluid_synth(synth->Settings);
    if (synth->Engine == nullptr)
        return Fail(WithFluidError("cannot make the synthesizer"));
    // Replaces the constructor's choice. An empty Font means none could be used, and Failure then
    // says why.
    m_choice = ChooseSoundFont(m_options.SoundFonts, synth->Engine);
    if (m_choice.Font.empty())
        return Fail(m_choice.Failure);

    // The driver starts asking the engine for sound as soon as it is made, so the font is in place
    // first. StartAudio has already stored the reason when it fails.
    if (!StartAudio(*synth))
        return false;
    // A new engine knows nothing of the tone, so its setup message goes in before the caller has a
    // handle to send notes with. A negative channel means there is nothing to set up.
    if (m_tone.Channel >= 0) {
        const std::uint32_t setup = m_tone.SetupMessage();
        SendToSynth(synth->Engine, MessageStatus(setup), MessageData1(setup), MessageData2(setup));
    }

    handle = m_open.Add(std::move(synth));
    m_lastError.clear();
    return true;
}

bool FluidSynthOutput::StartAudio(Synth& synth) {
    // With a WAV file named, the file driver is the only one tried, so a failure there never turns
    // into playing on the sound card.
    const std::vector<std::string> drivers =
        m_options.WavFile.empty() ? SoundCardDrivers(synth.Settings) : std::vector<std::string>{FileDriver};
    SetAudioOutput(synth.Settings, m_options.WavFile);
    for (const std::string& driver : drivers) {
        // FluidSynth picks the driver from the settings when it makes one, so the name is set anew
        // for each attempt; the first that opens is kept.
        fluid_settings_setstr(synth.Settings, "audio.driver", driver.c_str());
        synth.Driver = new_fluid_audio_driver(synth.Settings, synth.Engine);
        if (synth.Driver != nullptr) {
            m_audioDriver = driver;
            return true;
        }
    }
    return Fail(WithFluidError("no audio output could be opened (tried " + Joined(drivers) + ")"));
}

bool FluidSynthOutput::SendShortMessage(MidiHandle handle, std::uint32_t message) {
    const std::unique_ptr<Synth>* synth = m_open.Find(handle);
    if (synth == nullptr)
        return false;
    // The engine gets what the tone makes of the message, which may differ from what the caller
    // sent.
    const std::uint32_t played = m_tone.Applied(message);
    SendToSynth((*synth)->Engine, MessageStatus(played), MessageData1(played), MessageData2(played));
    return true;
}

void FluidSynthOutput::Reset(MidiHandle handle) {
    const std::unique_ptr<Synth>* synth = m_open.Find(handle);
    if (synth == nullptr)
        return;
    // Notes off lets the notes fade through their release; sounds off then cuts the remaining
    // tails at once.
    fluid_synth_all_notes_off((*synth)->Engine, AllChannels);
    fluid_synth_all_sounds_off((*synth)->Engine, AllChannels);
}

void FluidSynthOutput::Close(MidiHandle handle) {
    // The entry owns its Synth, so removing it stops the audio and frees the engine.
    m_open.Remove(handle);
}

} // namespace vorelin
