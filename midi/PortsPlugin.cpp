// The system's MIDI ports' plugin: RtMidi, ALSA and JACK are loaded with it.
#include "midi/AudioPlugins.h"
#include "midi/RtMidiOutput.h"

namespace {

std::unique_ptr<vorelin::MidiOutput> MakeOutput() {
    return std::make_unique<vorelin::RtMidiOutput>();
}

const vorelin::PortsPlugin Plugin{vorelin::AudioPluginVersion, MakeOutput};

} // namespace

extern "C" VORELIN_PLUGIN_EXPORT const void* VorelinPortsPlugin() {
    return &Plugin;
}
