// The built-in synthesizer's plugin: FluidSynth and everything it needs are loaded with it.
#include "midi/AudioPlugins.h"
#include "midi/FluidSynthOutput.h"
#include "midi/FluidSynthRender.h"
#include "midi/SoundFonts.h"

namespace {

std::unique_ptr<vorelin::MidiOutput> MakeOutput() {
    return std::make_unique<vorelin::FluidSynthOutput>();
}

vorelin::SoundFontChoice FindSoundFont() {
    return vorelin::ChooseSoundFont({}, nullptr);
}

const vorelin::SynthPlugin Plugin{vorelin::AudioPluginVersion, MakeOutput, vorelin::RenderMessagesToWav,
                                  vorelin::NormalizingGainDb, FindSoundFont};

} // namespace

extern "C" VORELIN_PLUGIN_EXPORT const void* VorelinSynthPlugin() {
    return &Plugin;
}
