/*
 * Holds the fixed display names and looks them up by the numbers found in files. A name's position
 * in its table is its code, so reordering or inserting entries changes what existing data shows.
 * The three name functions share one bounds-checked Lookup, which gives UnknownName for an index
 * outside the table; code that indexes a table directly has to keep within its size itself. The
 * pointers refer to string literals, so they stay valid for the whole run and must not be freed.
 */
#include "workspace/NameTables.h"

#include <iterator>

namespace vorelin {

// The tables keep the groups they are read in.
// clang-format off
const char* const InstrumentNames[128] = {
    "Acoustic Grand", "Bright Acoustic", "Electric Grand", "Honky-Tonk", "Electric Piano 1",
    "Electric Piano 2", "Harpsichord", "Clav",
    "Celesta", "Glockenspiel", "Music Box", "Vibraphone", "Marimba", "Xylophone", "Tubular Bells",
    "Dulciner",
    "Drawbar Organ", "Percussive Organ", "Rock Organ", "Church Organ", "Reed Organ", "Accordian",
    "Harmonica", "Tango Accordian",
    "Acoustic Guitar (nylon)", "Acoustic Guitar (Steel)", "Electric Guitar (Jazz)",
    "Electric Guitar (clean)", "Electric Guitar (muted)", "Overdriven Guitar", "Distortion Guitar",
    "Guitar Harmonics",
    "Acoustic Bass", "Electric Bass (finger)", "Electric Bass (pick)", "Fretless Bass", "Slap Bass 1",
    "Slap Bass 2", "Synth Bass 1", "Synth Bass 2",
    "Violin", "Viola", "Cello", "Contrabass", "Tremolo Strings", "Pizzicato Strings",
    "Orchestral Strings", "Timpani",
    "String Ensemble 1", "String Ensemble 2", "SynthStrings 1", "SynthStrings 2", "Choir (\"Aahs\")",
    "Voice (\"Oohs\")", "Synth Voice", "Orchestra Hit",
    "Trumpet", "Trombone", "Tuba", "Muted Trumpet", "French Horn", "Brass Section", "SynthBrass 1",
    "SynthBrass 2",
    "Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax", "Oboe", "English Horn", "Bassoon",
    "Clarinet",
    "Piccolo", "Flute ", "Recorder", "Pan Flute", "Blown Bottle", "Shakuhachi", "Whistle", "Ocarina",
    "Lead 1 (square)", "Lead 2 (sawtooth)", "Lead 3 (calliope)", "Lead 4 (Chiff)", "Lead 5 (Charang)",
    "Lead 6 (Voice)", "Lead 7 (fifths)", "Lead 8 (bass+lead)",
    "Pad 1 (new age)", "Pad 2 (warm)", "Pad 3 (Polysynth)", "Pad 4 (Choir)", "Pad 5 (Bowed)",
    "Pad 6 (M\x82tallic)", "Pad 7 (Halo)", "Pad 8 (Sweep)",
    "FX 1 (rain)", "FX 2 (Soundtrack)", "FX 3 (Cristal)", "FX 4 (Atmosphere)", "FX 5 (Brightness)",
    "FX 6 (Goblins)", "FX 7 (Echoes)", "FX 8 (Sci-fi)",
    "Sitar", "Banjo", "Shamisen", "Koto", "Kalimba", "Bagpipe", "Fiddle", "Shanai",
    "Tinkle Bell", "Agogo", "Steel Drums", "Woodblock", "Taiko Drum", "Melodic Tom", "Synth Drum",
    "Reverse Cymbal",
    "Guitar Fret Noise", "Breath Noise", "Seashore", "Bird Tweet", "Telephone Ring", "Helicopter",
    "Applause", "Gunshot",
};

// The index is the number of semitones above C, so 6 is F#.
const char* const NoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// The index is the chord type, for example 0 for Maj, 8 for min and 19 for the plain 7. The size
// is written out, so one name too many does not compile, but one too few does and leaves a null
// pointer at the end that Lookup would hand out.
const char* const ChordNames[34] = {
    "Maj",     "Maj6",       "Maj7",   "Maj7(#11)", "Maj9",   "Maj7(9)", "Maj6(9)", "aug",     "min",
    "min6",    "min7",       "min7b5", "min9",      "min7(9)", "min7(11)", "minMaj7", "minMaj7(9)", "dim",
    "dim7",    "7",          "7sus4",  "7b5",       "7(9)",   "7(#11)",  "7(13)",   "7(b9)",   "7(b13)",
    "7(#9)",   "Maj7aug",    "7aug",   "1+8",       "1+5",    "sus4",    "1+2+5",
};

// Not in alphabetical order: Fill In BB is 6 and Fill In BA is 7. This table has no lookup
// function, so the index must already be 0 to 9.
const char* const CkfSectionNames[10] = {"Intro A",    "Intro B",    "Main A",     "Main B",   "Fill In AA",
                                         "Fill In AB", "Fill In BB", "Fill In BA", "Ending A", "Ending B"};

const char* const CkfPartNames[5] = {"DRUMS", "BASS", "CHORD1", "CHORD2", "CHORD3"};

const char* const SettingHeaders[11] = {"Instrument", "Tone",  "Bank",  "Volume",    "Pane",     "Reverb",
                                        "Chorus",     "Table", "Break", "Inversion", "Retrigger"};

// clang-format on

namespace {
// N is deduced from the array passed in, so the limit follows the table's declared size. Passing a
// plain pointer would not compile. The sign is tested before the cast, which would turn a negative
// index into a huge one.
template <std::size_t N> const char* Lookup(const char* const (&table)[N], int index) {
    return index >= 0 && static_cast<std::size_t>(index) < N ? table[index] : UnknownName;
}
} // namespace

// Programs count from 0: 0 is Acoustic Grand, 127 is Gunshot and 128 gives the unknown text.
const char* InstrumentName(int program) {
    return Lookup(InstrumentNames, program);
}
// Takes a pitch class, not a key number: key 60 has to be reduced modulo 12 to give C, and passed
// as it is gives the unknown text.
const char* NoteName(int pitchClass) {
    return Lookup(NoteNames, pitchClass);
}
// Type 33 is the last with a name, 1+2+5; 34 and up give the unknown text.
const char* ChordName(int chordType) {
    return Lookup(ChordNames, chordType);
}

} // namespace vorelin
