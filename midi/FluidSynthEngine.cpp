/*
 * Keeps FluidSynth's latest error in one process-wide slot under a mutex, from which a failing
 * caller takes the text to append to its own reason. InstallFluidLog has to run before the calls
 * whose errors are wanted. A take empties the slot, so a caller can take once before it starts
 * work to leave older errors out. The other functions limit OpenMP for the calling thread and turn
 * one short message into the matching FluidSynth call.
 */
#include "midi/FluidSynthEngine.h"

#include "workspace/MidiBytes.h"

#include <omp.h>

#include <cstdlib>
#include <mutex>
#include <utility>

namespace vorelin {
namespace {

constexpr int PitchBendLowBits = 7;

struct FluidLog {
    std::mutex Mutex;
    std::string LastError;
};

FluidLog& Log() {
    static FluidLog log;
    return log;
}

void KeepFluidMessage(int level, const char* message, void* /*data*/) {
    // FluidSynth's level numbers rise as severity falls, so this keeps panics and errors and drops
    // warnings, information and debug text.
    if (level > FLUID_ERR || message == nullptr)
        return;
    FluidLog& log = Log();
    const std::lock_guard<std::mutex> lock(log.Mutex);
    log.LastError = message;
}

} // namespace

void InstallFluidLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Levels the handler drops are registered too, or FluidSynth's default handler would still
        // print them.
        for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level)
            fluid_set_log_function(level, KeepFluidMessage, nullptr);
    });
}

std::string TakeFluidError() {
    FluidLog& log = Log();
    const std::lock_guard<std::mutex> lock(log.Mutex);
    return std::exchange(log.LastError, std::string());
}

std::string WithFluidError(std::string reason) {
    const std::string detail = TakeFluidError();
    return detail.empty() ? reason : reason + ": " + detail;
}

void UseOneSynthThread() {
    // OpenMP's setting is the calling thread's own, so each loading thread makes it.
    if (std::getenv("OMP_NUM_THREADS") == nullptr)
        omp_set_num_threads(1);
}

void SendToSynth(fluid_synth_t* synth, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    const int channel = status & Status::ChannelMask;
    const int key = data1 & MaxMidiData;
    const int value = data2 & MaxMidiData;
    switch (status & Status::KindMask) {
    case Status::NoteOff:
        fluid_synth_noteoff(synth, channel, key);
        break;
    case Status::NoteOn:
        fluid_synth_noteon(synth, channel, key, value);
        break;
    case Status::Aftertouch:
        fluid_synth_key_pressure(synth, channel, key, value);
        break;
    case Status::Controller:
        fluid_synth_cc(synth, channel, key, value);
        break;
    case Status::ProgramChange:
        fluid_synth_program_change(synth, channel, key);
        break;
    case Status::ChannelPressure:
        fluid_synth_channel_pressure(synth, channel, key);
        break;
    case Status::PitchWheel:
        // The first data byte holds the low seven bits: 0x00 and 0x40 give 64 << 7 | 0 = 8192, the
        // centre of the 14-bit range.
        fluid_synth_pitch_bend(synth, channel, value << PitchBendLowBits | key);
        break;
    default: // system messages, and a data byte where the status should be
        break;
    }
}

} // namespace vorelin
