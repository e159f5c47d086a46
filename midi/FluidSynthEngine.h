#pragma once
// What the built-in synthesizer's two uses share, its live output (FluidSynthOutput) and its
// offline renderer (FluidSynthRender): FluidSynth's log, kept instead of printed, and the short
// messages given to a synthesizer. Only the FluidSynth backend's own files include it.
#include <fluidsynth.h>

#include <cstdint>
#include <string>

namespace vorelin {

// FluidSynth logs on stderr unless told otherwise, from any of its threads. This keeps its last
// error instead, so that a failure can say why; process-wide, cheap to call again.
void InstallFluidLog();
// The last error FluidSynth logged since the previous call, empty when none.
std::string TakeFluidError();
// The reason, and after a colon the error FluidSynth logged since the previous call, if any.
std::string WithFluidError(std::string reason);

// The synthesizer's level (FluidSynth's synth.gain, whose own default is 0.2), live and in renders:
// measured over every section of the real styles, rendered with TimGM6mb, the loudest peaks at
// -1.8 dBFS and none clips, while quiet styles stay quieter than loud ones, as on a keyboard.
inline constexpr double SynthGain = 0.6;
// FluidSynth's setting of it, synth.gain, and what it takes.
inline constexpr const char* GainSetting = "synth.gain";

// FluidSynth loads a sound font's samples with OpenMP threads, one per core, which then spin on
// every core long after the load, for no gain on the small General MIDI fonts. This keeps the
// calling thread's loads (and anything else it asks of OpenMP) to that thread alone, unless the
// environment asks for threads (OMP_NUM_THREADS). Call it on the thread that loads, before.
void UseOneSynthThread();

// Gives the synthesizer one short message. Channel messages go to it with their data bytes' low
// seven bits; system messages, and a data byte where the status should be, are ignored.
// FluidSynth's own result is not kept: a note off for a note that no longer sounds, or a program
// the sound font lacks, fails there, and the message has still reached the synthesizer.
void SendToSynth(fluid_synth_t* synth, std::uint8_t status, std::uint8_t data1, std::uint8_t data2);

} // namespace vorelin
