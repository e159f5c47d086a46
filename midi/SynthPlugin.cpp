// The built-in synthesizer's plugin: FluidSynth and everything it needs are loaded with it.
#include "midi/AudioPlugins.h"
#include "midi/FluidSynthOutput.h"
#include "midi/FluidSynthRender.h"

namespace {

std::unique_ptr<vorelin::MidiOutput> MakeOutput() {
    return std::make_unique<vorelin::FluidSynthOutput>();
}

const vorelin::SynthPlugin Plugin{vorelin::AudioPluginVersion, MakeOutput, vorelin::RenderMessagesToWav,
                                  vorelin::NormalizingGainDb};

} // namespace

extern "C" VORELIN_PLUGIN_EXPORT const void* VorelinSynthPlugin() {
    return &Plugin;
}
