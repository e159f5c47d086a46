/*
 * Offers a FluidSynth synthesizer as a MIDI output with one device, number 0. Open builds
 * settings, engine, sound font and audio driver in that order inside a Synth, and hands it to
 * m_open under a new handle only when all of them worked. SendShortMessage then splits packed
 * messages into the matching FluidSynth calls, and Close destroys the Synth. FluidSynth's errors
 * arrive through a log callback in one process-wide slot, which Open empties at the start and
 * reads when a step fails.
 */
#include "platform/FluidSynthOutput.h"

#include "platform/AudioLibraries.h"

#include <fluidsynth.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>

namespace vorelin {
namespace {

constexpr const char* FileDriver = "file";
constexpr const char* JackClientName = "VORELIN";
// Tried after FluidSynth's default, in this order, where FluidSynth was built with them.
constexpr const char* FallbackDrivers[] = {"pulseaudio", "pipewire", "alsa", "jack"};

constexpr std::uint8_t DataMask = 0x7F;
constexpr std::uint8_t ChannelMask = 0x0F;
constexpr std::uint8_t KindMask = 0xF0;
constexpr std::uint8_t NoteOff = 0x80;
constexpr std::uint8_t NoteOn = 0x90;
constexpr std::uint8_t KeyPressure = 0xA0;
constexpr std::uint8_t ControlChange = 0xB0;
constexpr std::uint8_t ProgramChange = 0xC0;
constexpr std::uint8_t ChannelPressure = 0xD0;
constexpr std::uint8_t PitchBend = 0xE0;
constexpr int PitchBendLowBits = 7;
constexpr int AllChannels = -1;

// FluidSynth logs on stderr unless told otherwise, from any of its threads. Its errors are kept
// here instead, so a failed open can say why.
struct FluidLog {
    std::mutex Mutex;
    std::string LastError;
};

// Built on first use, so it exists whenever the callback runs; all outputs in the process share
// it.
FluidLog& Log() {
    static FluidLog log;
    return log;
}

void KeepFluidMessage(int level, const char* message, void* /*data*/) {
    // Lower levels are more severe: panics and errors pass, while warnings, information and debug
    // output are dropped.
    if (level > FLUID_ERR || message == nullptr)
        return;
    FluidLog& log = Log();
    const std::lock_guard<std::mutex> lock(log.Mutex);
    log.LastError = message;
}

void InstallFluidLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Each level has its own log function in FluidSynth, so each is replaced, including those
        // KeepFluidMessage drops; otherwise they would still go to stderr.
        for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level)
            fluid_set_log_function(level, KeepFluidMessage, nullptr);
    });
}

// The last error FluidSynth logged since the previous call, empty when none.
std::string TakeFluidError() {
    FluidLog& log = Log();
    const std::lock_guard<std::mutex> lock(log.Mutex);
    // Reading also empties the slot, so an error is reported once and not again with a later
    // failure.
    return std::exchange(log.LastError, std::string());
}

std::string WithFluidError(std::string reason) {
    const std::string detail = TakeFluidError();
    return detail.empty() ? reason : reason + ": " + detail;
}

bool IsRegularFile(const std::string& path) {
    std::error_code error;
    // The overload with an error code does not throw: a path that cannot be examined counts as no
    // file.
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

std::string FirstExisting(const std::vector<std::string>& paths) {
    const auto found = std::find_if(paths.begin(), paths.end(), IsRegularFile);
    return found == paths.end() ? std::string() : *found;
}

// Throwaway settings are made just to ask for the default, since this can run before any device is
// open.
std::string FluidDefaultSoundFont() {
    InstallFluidLog();
    fluid_settings_t* settings = new_fluid_settings();
    if (settings == nullptr)
        return {};
    char* path = nullptr;
    std::string result;
    if (fluid_settings_getstr_default(settings, "synth.default-soundfont", &path) == FLUID_OK &&
        path != nullptr)
        result = path;
    delete_fluid_settings(settings);
    return result;
}

void CollectOption(void* data, const char* /*name*/, const char* option) {
    static_cast<std::vector<std::string>*>(data)->push_back(option);
}

// FluidSynth's choice first, then the fallbacks it knows, each once.
std::vector<std::string> SoundCardDrivers(fluid_settings_t* settings) {
    std::vector<std::string> known;
    fluid_settings_foreach_option(settings, "audio.driver", &known, CollectOption);
    std::vector<std::string> drivers;
    char* chosen = nullptr;
    if (fluid_settings_dupstr(settings, "audio.driver", &chosen) == FLUID_OK && chosen != nullptr) {
        // The file driver writes audio to disk and would open without being heard, so it does not
        // count as a sound card.
        if (*chosen != '\0' && std::string(chosen) != FileDriver)
            drivers.emplace_back(chosen);
        // dupstr returns a copy that belongs to the caller, unlike the default string above.
        fluid_free(chosen);
    }
    for (const char* driver : FallbackDrivers) {
        const bool isKnown = std::find(known.begin(), known.end(), driver) != known.end();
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

// The order is the preference when this list is passed as SoundFonts, because the constructor
// takes the first that exists.
std::vector<std::string> DefaultSoundFonts() {
    std::vector<std::string> paths = {
        "/usr/share/sounds/sf2/FluidR3_GM.sf2",
        "/usr/share/sounds/sf2/TimGM6mb.sf2",
        "/usr/share/sounds/sf2/default-GM.sf2",
        "/usr/share/sounds/sf3/default-GM.sf3",
    };
    const std::string fluidDefault = FluidDefaultSoundFont();
    if (!fluidDefault.empty() && std::find(paths.begin(), paths.end(), fluidDefault) == paths.end())
        paths.push_back(fluidDefault);
    return paths;
}

// One open device: deleted in the reverse order of making, the audio output first so that it
// no longer calls into the synthesizer.
struct FluidSynthOutput::Synth {
    // A null pointer means not made yet, so a Synth given up halfway through Open deletes just
    // what it has.
    fluid_settings_t* Settings = nullptr;
    fluid_synth_t* Engine = nullptr;
    fluid_audio_driver_t* Driver = nullptr;

    Synth() = default;
    Synth(const Synth&) = delete;
    Synth& operator=(const Synth&) = delete;
    ~Synth() {
        if (Driver != nullptr)
            delete_fluid_audio_driver(Driver);
        if (Engine != nullptr)
            delete_fluid_synth(Engine);
        if (Settings != nullptr)
            delete_fluid_settings(Settings);
    }
};

FluidSynthOutput::FluidSynthOutput(FluidSynthOptions options)
    : m_options(std::move(options)), m_soundFont(FirstExisting(m_options.SoundFonts)) {
    InstallFluidLog();
    QuietAudioLibraries();
}

// Defined here because deleting the open Synths needs the complete type.
FluidSynthOutput::~FluidSynthOutput() = default;

std::string FluidSynthOutput::DeviceName(std::int32_t device) {
    return device == 0 ? BuiltInSynthName : std::string();
}

std::string FluidSynthOutput::DeviceFullName(std::int32_t device) {
    if (device != 0)
        return {};
    // Only the file name is shown: "/usr/share/sounds/sf2/TimGM6mb.sf2" adds " (TimGM6mb.sf2)" to
    // the name.
    const std::string font = std::filesystem::path(m_soundFont).filename().string();
    return font.empty() ? std::string(BuiltInSynthName) : std::string(BuiltInSynthName) + " (" + font + ")";
}

// Always returns false, so that a failing step can record its reason and leave in one statement.
bool FluidSynthOutput::Fail(std::string reason) {
    m_lastError = std::move(reason);
    return false;
}

bool FluidSynthOutput::Open(std::int32_t device, MidiHandle& handle) {
    handle = NoMidiHandle;
    if (device != 0)
        return Fail("no such device");
    if (m_soundFont.empty())
        return Fail(
            "no General MIDI sound font found (fluid-soundfont-gm or timgm6mb-soundfont installs one)");
    // Drops an error left from earlier, which would otherwise be given as the reason for a failure
    // of this call.
    TakeFluidError();

    auto synth = std::make_unique<Synth>();
    synth->Settings = new_fluid_settings();
    if (synth->Settings == nullptr)
        return Fail(WithFluidError("cannot make the synthesizer's settings"));
    synth->Engine = new_fluid_synth(synth->Settings);
    if (synth->Engine == nullptr)
        return Fail(WithFluidError("cannot make the synthesizer"));
    // The 1 makes the channels take their presets from the font just loaded.
    if (fluid_synth_sfload(synth->Engine, m_soundFont.c_str(), 1) == FLUID_FAILED)
        return Fail(WithFluidError("cannot load the sound font " + m_soundFont));

    // StartAudio has already recorded the reason; leaving here destroys the half-built Synth.
    if (!StartAudio(*synth))
        return false;

    // Counting up rather than reusing numbers keeps the handle of a closed device from reaching a
    // newer one.
    handle = ++m_lastHandle;
    m_open.emplace(handle, std::move(synth));
    m_lastError.clear();
    return true;
}

bool FluidSynthOutput::StartAudio(Synth& synth) {
    // With a WAV file requested, only the file driver is tried: a failure there must not turn into
    // sound on a card.
    const std::vector<std::string> drivers =
        m_options.WavFile.empty() ? SoundCardDrivers(synth.Settings) : std::vector<std::string>{FileDriver};
    SetAudioOutput(synth.Settings, m_options.WavFile);
    for (const std::string& driver : drivers) {
        // The driver name is read when the driver is made, so it is set anew for each attempt. The
        // first one that opens ends the search.
        fluid_settings_setstr(synth.Settings, "audio.driver", driver.c_str());
        synth.Driver = new_fluid_audio_driver(synth.Settings, synth.Engine);
        if (synth.Driver != nullptr) {
            m_audioDriver = driver;
            return true;
        }
    }
    return Fail(WithFluidError("no audio output could be opened (tried " + Joined(drivers) + ")"));
}

// FluidSynth's own results are not the output's: a note off for a note that no longer sounds, or
// a program the sound font lacks, fails there, and the message has still reached the synthesizer.
bool FluidSynthOutput::SendShortMessage(MidiHandle handle, std::uint32_t message) {
    const auto found = m_open.find(handle);
    if (found == m_open.end())
        return false;
    fluid_synth_t* engine = found->second->Engine;
    const std::uint8_t status = MessageStatus(message);
    const int channel = status & ChannelMask;
    // Clearing the top bit keeps data in 0 to 127, the range FluidSynth accepts.
    const int data1 = MessageData1(message) & DataMask;
    const int data2 = MessageData2(message) & DataMask;
    switch (status & KindMask) {
    case NoteOff:
        fluid_synth_noteoff(engine, channel, data1);
        break;
    case NoteOn:
        // Velocity 0 needs no case of its own, as FluidSynth treats such a note-on as a note-off.
        fluid_synth_noteon(engine, channel, data1, data2);
        break;
    case KeyPressure:
        fluid_synth_key_pressure(engine, channel, data1, data2);
        break;
    case ControlChange:
        fluid_synth_cc(engine, channel, data1, data2);
        break;
    case ProgramChange:
        fluid_synth_program_change(engine, channel, data1);
        break;
    case ChannelPressure:
        fluid_synth_channel_pressure(engine, channel, data1);
        break;
    case PitchBend:
        // The second data byte holds the upper seven bits: 0x00 and 0x40 give 64 * 128 + 0 = 8192,
        // the centre of the range 0 to 16383.
        fluid_synth_pitch_bend(engine, channel, data2 << PitchBendLowBits | data1);
        break;
    default: // system messages, and a data byte where the status should be
        break;
    }
    return true;
}

void FluidSynthOutput::Reset(MidiHandle handle) {
    const auto found = m_open.find(handle);
    if (found == m_open.end())
        return;
    // The first call releases the notes, which may still ring out; the second silences what is
    // left at once.
    fluid_synth_all_notes_off(found->second->Engine, AllChannels);
    fluid_synth_all_sounds_off(found->second->Engine, AllChannels);
}

void FluidSynthOutput::Close(MidiHandle handle) {
    // Destroying the Synth stops its audio; an unknown handle erases nothing.
    m_open.erase(handle);
}

} // namespace vorelin
