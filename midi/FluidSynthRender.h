#pragma once
// The built-in synthesizer offline: timed messages (the player's schedule of a play stream)
// rendered into a WAV file as the built-in synthesizer would play them, much faster than real time
// and without a sound card.
#include "midi/SoundFonts.h"
#include "platform/FileIo.h"
#include "platform/TimedMessage.h"

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorelin {

struct RenderOptions {
    // Tried in order, and the first that loads is played (SoundFonts.h); empty: the program's own.
    std::vector<std::string> SoundFonts;
    // Frames per second, 8000 to 96000 (what FluidSynth takes).
    int SampleRate = 44100;
    // How long the last notes ring after the end of the last wait: the player's closing pause.
    double TailSeconds = 0.5;
    // When given, the render stops, throwing RenderStopped, once this holds anything but 0 (an
    // interrupt, say); it is looked at before each block of frames.
    const std::atomic<int>* Stop = nullptr;
    // The level against the synthesizer's own (SynthGain), in dB: louder where positive.
    double GainDb = 0;
};

// The peak NormalizingGainDb aims at.
inline constexpr double NormalizedPeakDbfs = -1.0;

// What a render wrote.
struct RenderedWav {
    // The file's length: see RenderMessagesToWav.
    double Seconds = 0;
    // Its highest sample, in dB against full scale (32768); -infinity for a file of zeros.
    double PeakDbfs = 0;
    // Whether a sample went past full scale and was cut off there: a level too loud.
    bool Clipped = false;
    // The sound font it was rendered with, and those skipped before it.
    SoundFontChoice SoundFont;
};

// A render that RenderOptions::Stop ended; nothing of it is put in place.
class RenderStopped : public std::runtime_error {
public:
    RenderStopped();
};

// Renders the messages, in the order of their times, into a 16-bit stereo WAV file, and returns
// its length in seconds and its peak; the length is endMs (for the player's schedule, its total: the end of
// the last wait) rounded down to a whole frame (SampleRate frames a second), and then the tail to the nearest
// frame.
//
// Each message is given to the synthesizer before the frames of its millisecond are rendered, at
// frame ms x SampleRate / 1000; one after endMs is left out. FluidSynth renders in blocks of 64 frames and
// starts what it is given with its next block, so a note sounds up to 63 frames (1.4 ms at 44.1 kHz) after
// its frame. The synthesizer's settings are those of the live output (reverb, chorus, gain), so the file
// sounds as the built-in synthesizer plays, but for GainDb. A level too loud for 16 bits is cut
// off at full scale (RenderedWav::Clipped).
//
// The file is written as it is rendered, into wav, which the caller commits: a render that fails
// or is stopped leaves what was there, and nothing of the file is held in memory. Throws
// FileError(wav.Path(), reason) when no sound font loads (SoundFontChoice::Failure), the
// sample rate or the tail is out of range, the file would pass the 4 GiB a WAV file can hold (all
// checked before anything is rendered), or the file cannot be written. Nothing is printed.
RenderedWav RenderMessagesToWav(TimedMessageSource& messages, std::int64_t endMs,
                                const RenderOptions& options, AtomicFileWriter& wav);

// The same for a list of messages, into a new file at wavPath that replaces what is there only
// once it is complete; the checks above come before the file is made.
RenderedWav RenderMessagesToWav(const std::vector<TimedMessage>& messages, std::int64_t endMs,
                                const RenderOptions& options, const std::string& wavPath);

// The GainDb that peaks the render of the messages at NormalizedPeakDbfs, from a render that
// writes nothing (the render is offline, so it can be heard whole first); 0, the synthesizer's
// level, for a silent one. The options' own GainDb does not count. Throws FileError(wavPath,
// reason) as RenderMessagesToWav does, and RenderStopped.
double NormalizingGainDb(TimedMessageSource& messages, std::int64_t endMs, const RenderOptions& options,
                         const std::string& wavPath);

} // namespace vorelin
