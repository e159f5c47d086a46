#pragma once
// A loaded style, or a loaded CKF file, made into an AC7 rhythm of either generation. The result
// is a plan (ac7/Ac7Build.h) with what had no place and what a keyboard would play wrongly.
#include "ac7/Ac7Build.h"
#include "ac7/Ac7Reader.h"
#include "ac7/Ac7Writer.h"
#include "convert/Ac7Tones.h"
#include "workspace/Workspace.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vorelin {

// The style section the user chose for one element instead of its default.
struct Ac7ElementChoice {
    int Element = 0;     // 0-based, as the 12-element generation numbers them
    std::string Section; // the style section's name, compared in any case (Windows-1252 or UTF-8)
};

struct Ac7ConvertOptions {
    Ac7Generation Generation = Ac7Generation::Twelve;
    const Ac7ToneMap* ToneMap = nullptr; // overrides the built-in tone choice where a rule matches
    bool KeepVolumes = false; // a style's part volumes as they are, not raised to the keyboards' level
    std::vector<Ac7ElementChoice> Sections{}; // at most one per element; the others take their default
};

// Each "ELEMENT=SECTION" of texts ("Intro=Intro B"; the element by its name in any case or its number
// from 1) into choices; the reason, naming the elements the generation has, for the first text that
// is none or chooses an element a second time. A section is looked for only in the style converted.
std::string ParseAc7ElementChoices(const std::vector<std::string>& texts, Ac7Generation generation,
                                   std::vector<Ac7ElementChoice>& choices);

// The style section element e (0-based) takes unless the user chose one; -1 for none. An intro or
// ending is the longest one with notes of at most Ac7DefaultMostBars bars; each other element has
// a fixed list of names, the first the style has wins.
constexpr unsigned Ac7DefaultMostBars = 12;
int DefaultAc7Section(const Workspace& ws, int e);
// The name of the section each element of the generation takes unless the user chose (Windows-1252);
// empty where it takes none.
std::vector<std::string> DefaultAc7Sections(const Workspace& ws, Ac7Generation generation);
// The names of the style's sections with notes, in the style's order: what a choice may name.
std::vector<std::string> Ac7SectionsWithNotes(const Workspace& ws);

// Where one AC7 track came from.
struct Ac7TrackSource {
    int Element = 0;  // 0-based
    int Part = 0;     // 0..7
    int Section = -1; // style section s, or CKF section j for a CKF file
    int Channel = -1; // style channel c, or CKF part p for a CKF file
    std::uint8_t Flags = 0;
    std::size_t Notes = 0;           // note-ons written
    std::size_t Dropped = 0;         // note-ons at or after the element's end, left out
    std::size_t Controls = 0;        // the channel's control events in the element's span (style sources)
    std::size_t ControlsWritten = 0; // the AC7 control events made of them, after thinning and the size limit
    // The control events AC7 has no event for, by kind (Ac7Controls.h).
    std::map<std::uint16_t, std::size_t> Uncarried = {};
};

struct Ac7Conversion {
    Ac7RhythmPlan Plan;
    std::string Refusal;               // why no AC7 can be made; empty when the plan is good
    std::vector<std::string> Warnings; // Windows-1252, like the style's names
    std::vector<Ac7TrackSource> Sources;

    bool Ok() const { return Refusal.empty(); }
};

// The loaded style: an intro, Main A..D, each main's own fill and an ending onto the elements (or
// the sections options.Sections names; a name the style lacks is the refusal), the
// style's destination channels 9..16 onto parts 0..7, each note at 96 ticks per quarter from its
// section's start to the nearest tick, every track exactly as long as its element. The tempo is
// the style's starting tempo; the part volumes are raised together to the level of the keyboards'
// own rhythms unless options.KeepVolumes.
Ac7Conversion ConvertStyleToAc7(const Workspace& ws, const Ac7ConvertOptions& options);

// The loaded CKF tables: Intro A, Main A/B, Fill In AA/BB, Ending A onto the elements (Main A/B and
// their fills again on Variations 3/4 and Fills 3/4), DRUMS, BASS, CHORD1..3 onto Drum, Bass,
// Chord 1..3.
Ac7Conversion ConvertCkfToAc7(const Workspace& ws, const Ac7ConvertOptions& options);

// The checked file of a good conversion (BuildAc7File with exact lengths).
Ac7FileResult Ac7FileOf(const Ac7Conversion& conversion);

// What each element of a conversion holds, one line an element (Windows-1252):
// "Variation 1 (4 bars): Drum Main A(9), Bass Main A(10)"; of a CKF file, "Drum Main A DRUMS".
std::vector<std::string> Ac7ElementLines(const Workspace& ws, const Ac7Conversion& conversion, bool fromCkf);

// The name the save dialog proposes for the style or CKF loaded from path: its name and ".ac7".
std::string PresetAc7FileName(const std::string& path);

} // namespace vorelin
