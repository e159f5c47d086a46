#pragma once
// The built-in synthesizer offline: timed messages (the player's schedule of a play stream)
// rendered into a WAV file as the built-in synthesizer would play them, much faster than real time
// and without a sound card.
#include "platform/TimedMessage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorelin {

struct RenderOptions {
    // Tried in order, and the first that loads is played; empty: DefaultSoundFonts().
    std::vector<std::string> SoundFonts;
    // Frames per second, 8000 to 96000 (what FluidSynth takes).
    int SampleRate = 44100;
    // How long the last notes ring after the end of the last wait: the player's closing pause.
    double TailSeconds = 0.5;
};

// Renders the messages, in the order of their times, into a 16-bit stereo WAV file at wavPath,
// and returns its length in seconds: endMs (for the player's schedule, its total: the end of the
// last wait) rounded down to a whole frame (SampleRate frames a second), and then the tail to the
// nearest frame.
//
// Each message is given to the synthesizer before the frames of its millisecond are rendered, at
// frame ms x SampleRate / 1000; one after endMs is left out. FluidSynth renders in blocks of 64 frames and
// starts what it is given with its next block, so a note sounds up to 63 frames (1.4 ms at 44.1 kHz) after
// its frame. The synthesizer's settings are those of the live output (reverb, chorus, gain), so the file
// sounds as the built-in synthesizer plays.
//
// The file is written whole, after the rendering, through a temporary file that replaces wavPath
// only when complete, so a render that fails leaves what was there; it is held in memory until
// then (about 10 MB a minute at 44.1 kHz). Throws FileError(wavPath, reason) when no sound font
// loads (the reason names each one tried), the sample rate or the tail is out of range, the file
// would pass the 4 GiB a WAV file can hold (checked before anything is rendered), or the file
// cannot be written. Nothing is printed.
double RenderMessagesToWav(const std::vector<TimedMessage>& messages, std::int64_t endMs,
                           const RenderOptions& options, const std::string& wavPath);

} // namespace vorelin
