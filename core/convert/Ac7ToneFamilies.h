#pragma once
// What a style part is, as a General MIDI tone. A style keyboard's own voice banks (bank select
// MSB other than General MIDI's) number their voices in an order of their own, so the program of
// such a voice says nothing a General MIDI keyboard can use; what the part table says of the
// channel (its name, its note-transposition rule, its destination) does.
#include "workspace/Workspace.h"

#include <cstdint>

namespace vorelin {

// Whether a style bank numbers its programs as General MIDI does: bank 0, and 121, the melodic
// bank of General MIDI level 2, whose programs are General MIDI's with variations.
bool IsGeneralMidiBank(std::uint8_t bank);

// A General MIDI program's family, the eighth of the 128 it is in.
enum class ToneFamily : std::uint8_t {
    Piano,
    ChromaticPercussion,
    Organ,
    Guitar,
    Bass,
    Strings,
    Ensemble,
    Brass,
    Reed,
    Pipe,
    SynthLead,
    SynthPad,
    SynthEffects,
    Ethnic,
    Percussive,
    SoundEffects
};
ToneFamily FamilyOf(std::uint8_t program);

// What made the choice of a part's tone.
enum class ToneReason : std::uint8_t {
    PartName,    // a word of its part name
    GuitarRule,  // its note-transposition rule is the guitar's
    EffectRule,  // a fixed root and no transposition table: guitar noises, sound effects
    BassRule,    // its transposition table plays the chord's bass
    Destination, // none of these: the tone its destination channel most often has
};

struct PartTone {
    std::uint8_t Program = 0; // General MIDI
    ToneReason Reason = ToneReason::Destination;
};

// The General MIDI tone that the part table's entry says the channel is: a word of its name
// first, then its rules, then its destination channel.
PartTone PartToneOf(const ttrack& entry);

// Why, for a warning: "by its part name \"Bass\"", "by its part table's guitar rule" ...
std::string ReasonText(const ttrack& entry, ToneReason reason);

// Whether the part table keeps the channel off the chord: its root is fixed and no transposition
// table applies, so its notes sound as written whatever chord is held.
bool KeepsItsNotes(const ttrack& entry);

} // namespace vorelin
