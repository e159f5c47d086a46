#pragma once
// The built-in synthesizer: one output device that plays General MIDI through FluidSynth, with a
// sound font from the system's packages, on the sound card (or into a WAV file, for tests).
// The synthesizer and its audio output are made when the device is opened, not before, so a
// machine without a sound card starts as well as any other and only a play fails to open.
#include "midi/SoundFonts.h"
#include "platform/MidiOutput.h"
#include "platform/OpenHandles.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorelin {

// Shown whole in the port list.
inline constexpr const char* BuiltInSynthName = "VORELIN built-in synthesizer";

struct FluidSynthOptions {
    // Tried in order, and the first that loads is played (SoundFonts.h); empty: the program's own.
    std::vector<std::string> SoundFonts;
    // When set, each open renders into this WAV file (FluidSynth's "file" audio driver, in real
    // time) instead of playing on the sound card; the file is complete once the handle is closed.
    std::string WavFile;
};

class FluidSynthOutput : public MidiOutput {
public:
    explicit FluidSynthOutput(FluidSynthOptions options = {});
    ~FluidSynthOutput() override;
    FluidSynthOutput(const FluidSynthOutput&) = delete;
    FluidSynthOutput& operator=(const FluidSynthOutput&) = delete;

    int DeviceCount() override { return 1; }
    std::string DeviceName(std::int32_t device) override;
    // The name with the sound font it plays: "VORELIN built-in synthesizer (TimGM6mb.sf2)".
    std::string DeviceFullName(std::int32_t device) override;
    // Makes a synthesizer, loads the first sound font that loads into it (ChooseSoundFont, each
    // open again, so the name then says what it plays) and starts its audio output: FluidSynth's
    // default audio driver first, then PulseAudio, PipeWire, ALSA and JACK, the first that opens
    // (on JACK connected to the system's playback ports).
    bool Open(std::int32_t device, MidiHandle& handle) override;
    // Channel messages go to the synthesizer; system messages are taken and ignored. Data bytes
    // keep their low seven bits.
    bool SendShortMessage(MidiHandle handle, std::uint32_t message) override;
    // Every note off and every sound cut, on all channels.
    void Reset(MidiHandle handle) override;
    // Stops the audio output and deletes the synthesizer.
    void Close(MidiHandle handle) override;
    // Set at each open after this, and played for every program change on its channel.
    void OverrideTone(const ToneOverride& tone) override { m_tone = tone; }

    // The sound font the last open loaded; before one, the one it will most likely load (the
    // choice without loading). Empty when none loads.
    const std::string& SoundFont() const { return m_choice.Font; }
    // The sound fonts that choice skipped, and why.
    const std::vector<SkippedSoundFont>& SkippedSoundFonts() const { return m_choice.Skipped; }
    // Why the last open failed ("no audio output could be opened (tried ...)"); empty after one
    // that succeeded.
    const std::string& LastError() const { return m_lastError; }
    std::string OpenFailure() const override { return m_lastError; }
    // FluidSynth's name of the audio driver the last open that succeeded plays through ("alsa",
    // "pulseaudio", "jack", "file").
    const std::string& AudioDriver() const { return m_audioDriver; }

private:
    struct Synth;
    bool Fail(std::string reason);
    // The first audio driver that opens, or Fail.
    bool StartAudio(Synth& synth);

    FluidSynthOptions m_options;
    SoundFontChoice m_choice;
    std::string m_lastError;
    std::string m_audioDriver;
    ToneOverride m_tone;
    OpenHandles<std::unique_ptr<Synth>> m_open;
};

} // namespace vorelin
