// The system's MIDI ports' plugin: RtMidi, ALSA and JACK are loaded with it.
#include "midi/AudioPlugins.h"
#include "midi/RtMidiKeyboard.h"
#include "midi/RtMidiOutput.h"

namespace {

std::unique_ptr<vorelin::MidiOutput> MakeOutput() {
    return std::make_unique<vorelin::RtMidiOutput>();
}

std::unique_ptr<vorelin::KeyboardPorts> MakeKeyboardPorts() {
    return std::make_unique<vorelin::RtMidiKeyboardPorts>();
}

const vorelin::PortsPlugin Plugin{vorelin::AudioPluginVersion, MakeOutput, MakeKeyboardPorts};

} // namespace

extern "C" VORELIN_PLUGIN_EXPORT const void* VorelinPortsPlugin() {
    return &Plugin;
}
