#pragma once
// Which sound font the built-in synthesizer plays, one rule for its live output, its renderer and
// every front end over them: the candidates are tried in order and the first that loads is played.
// A candidate that is no file is passed over; one that is there and does not load is skipped, with
// why, and when none loads the reason names them.
//
// The candidates are the ones a caller names (render --soundfont), else those of the variable
// VORELIN_SOUNDFONTS where it is set, else the General MIDI sound fonts of the system's packages.
#include <string>
#include <vector>

struct _fluid_synth_t; // fluid_synth_t, for the files that do not include FluidSynth

namespace vorelin {

// The variable that names the sound fonts to try instead of the defaults, separated as PATH's
// folders are (':', on Windows ';').
inline constexpr const char* SoundFontsVariable = "VORELIN_SOUNDFONTS";

// The General MIDI sound fonts the synthesizer looks for, best first: FluidR3_GM
// (fluid-soundfont-gm), TimGM6mb (timgm6mb-soundfont), the system's default GM sound font, and
// the one FluidSynth itself was built to know.
std::vector<std::string> DefaultSoundFonts();

// A sound font that is there and was skipped.
struct SkippedSoundFont {
    std::string Path;
    // Why it does not load: "not a sound font", "cut short (...)" or FluidSynth's own words.
    std::string Reason;

    // "PATH does not load: REASON".
    std::string Text() const { return Path + " does not load" + (Reason.empty() ? "" : ": " + Reason); }
};

// What the rule chose.
struct SoundFontChoice {
    // The sound font played; empty when none loads.
    std::string Font;
    // The ones before it that are there and do not load, in order; all of them when none loads.
    std::vector<SkippedSoundFont> Skipped;
    // Why none loads, naming the candidates; empty when one does.
    std::string Failure;

    // What the front ends show of it: a line for each sound font skipped, or why none loads.
    std::vector<std::string> Warnings() const {
        if (!Failure.empty())
            return {Failure};
        std::vector<std::string> lines;
        for (const SkippedSoundFont& font : Skipped)
            lines.push_back("sound font skipped: " + font.Text());
        return lines;
    }
};

// Loads into synth the first of the candidates that loads (given, or when empty VORELIN_SOUNDFONTS'
// list or the defaults). A file is skipped before FluidSynth reads it when its header is not a
// sound font's (RIFF, then sfbk or DLS) or it is shorter than its header says. With synth nullptr
// only those checks are made, and nothing is loaded: the sound font a load will most likely take,
// cheap enough to name the synthesizer in a port list. Nothing is printed.
SoundFontChoice ChooseSoundFont(const std::vector<std::string>& given, _fluid_synth_t* synth);

} // namespace vorelin
