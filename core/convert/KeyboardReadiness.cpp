/*
 * Checks a workspace after parts have been placed and turns what it finds into text for the user,
 * without changing anything in it. One path walks the CKF sections and gathers warnings about
 * parts and sections; the other explains why a build with no placed part is refused. Both rest on
 * the recorded source of each CKF part, so they describe the state left by the latest conversion
 * or drop. The explanation also looks at section names and note counts to find the first stage at
 * which the automatic choice failed.
 */
#include "convert/KeyboardReadiness.h"

#include "convert/SectionAssignment.h"
#include "workspace/NameTables.h"
#include "workspace/TextFormat.h"
#include "workspace/Texts.h"

namespace vorelin {

namespace {

constexpr int FirstFillSection = 4; // "Fill In AA" to "Fill In BA"
constexpr int LastFillSection = 7;
constexpr std::uint8_t RootC = 0;

constexpr const char* EmptySectionFormat = "%s: no style part was found for it; it is saved as a rest";
constexpr const char* LongFillFormat = "%s: a fill of %u bars; keyboards expect fills of one bar";
constexpr const char* TransposedFormat =
    "%s / %s: its source %s is written for a chord on %s, not C; it will sound transposed";

constexpr const char* NoPartTable = "the style has no part table, so no channel is assigned to a CKF part";
constexpr const char* NoSectionNamed = "none of its sections is named like a CKF section (\"Intro A\" to "
                                       "\"Ending B\")";
constexpr const char* NoNotes = "its sections named like CKF sections hold no notes";
constexpr const char* NoChannelFits =
    "in its sections named like CKF sections, no channel with notes has a "
    "part table destination of 8 to 15 and a source chord that is not minor "
    "or diminished";
constexpr const char* NothingPlaced = "no style part was found for any CKF part: ";
constexpr const char* NothingPlacedYet =
    "no style part has been placed on any CKF part yet: \"Convert now!\" or a drop on the grid places them";

// Goes by the recorded sources, not by pattern contents. ConvertStyle copies sources along with a
// neighbour's patterns, so a section filled that way counts as filled.
bool SectionIsEmpty(const Workspace& ws, int j) {
    for (const PatternSource& source : ws.PatternSources[j])
        if (source.Placed())
            return false;
    return true;
}

// A source that plays notes written for another root than C sounds transposed; a rest does not.
bool IsTransposed(const Workspace& ws, const PatternSource& source) {
    // These range checks must come first, because the section and channel index the workspace
    // tables below.
    if (!source.Placed() || !IsStyleSection(source.Section) || !IsChannel(source.Channel))
        return false;
    return ws.NoteOnCounts[source.Section][source.Channel] > 0 &&
           ws.StyleParts[source.Section][source.Channel].ChordRoot != RootC;
}

void AddPartWarnings(const Workspace& ws, int j, std::vector<ReadinessWarning>& warnings) {
    for (int p = 0; p < CkfParts; ++p) {
        const PatternSource& source = ws.PatternSources[j][p];
        if (!IsTransposed(ws, source))
            continue;
        const std::string sourceText =
            Format(Texts::GridCellFormat, ws.SectionNames[source.Section].c_str(), source.Channel);
        const int root = ws.StyleParts[source.Section][source.Channel].ChordRoot;
        warnings.push_back({ReadinessIssue::TransposedSource, j, p,
                            Format(TransposedFormat, CkfSectionNames[j], CkfPartNames[p], sourceText.c_str(),
                                   NoteName(root))});
    }
}

// The match is exact, including case and spaces, as in ConvertStyle; a looser match here would
// give a reason that disagrees with the conversion.
bool IsNamedLikeCkfSection(const std::string& name) {
    for (const char* ckfName : CkfSectionNames)
        if (name == ckfName)
            return true;
    return false;
}

bool AnySectionNamedLikeCkf(const Workspace& ws) {
    for (const std::string& name : ws.SectionNames)
        if (IsNamedLikeCkfSection(name))
            return true;
    return false;
}

// Destination and chord type are ignored here, so true means only that there was something to
// choose from.
bool AnyNotesInSectionsNamedLikeCkf(const Workspace& ws) {
    for (int s = 0; s < MaxStyleSections; ++s)
        if (IsNamedLikeCkfSection(ws.SectionNames[s]))
            for (std::int32_t count : ws.NoteOnCounts[s])
                if (count > 0)
                    return true;
    return false;
}

} // namespace

std::vector<ReadinessWarning> KeyboardReadiness(const Workspace& ws) {
    std::vector<ReadinessWarning> warnings;
    for (int j = 0; j < CkfSections; ++j) {
        AddPartWarnings(ws, j, warnings);
        // A section gets at most one of these two warnings, after those for its parts. For
        // example, section 5 with part 2 transposed and 2 bars yields TransposedSource (5, 2),
        // then LongFill (5, -1).
        if (SectionIsEmpty(ws, j))
            warnings.push_back(
                {ReadinessIssue::EmptySection, j, -1, Format(EmptySectionFormat, CkfSectionNames[j])});
        else if (j >= FirstFillSection && j <= LastFillSection && ws.PatternBars[j] > 1)
            warnings.push_back({ReadinessIssue::LongFill, j, -1,
                                Format(LongFillFormat, CkfSectionNames[j], unsigned{ws.PatternBars[j]})});
    }
    return warnings;
}

bool AnyPartPlaced(const Workspace& ws) {
    for (int j = 0; j < CkfSections; ++j)
        if (!SectionIsEmpty(ws, j))
            return true;
    return false;
}

// The order matters: each test assumes the earlier ones passed, and the last reason is reached by
// elimination. It presumes that nothing was placed and does not check that itself.
std::string WhyNoPartWasPlaced(const Workspace& ws, bool partTableFound) {
    if (!partTableFound)
        return NoPartTable;
    if (!AnySectionNamedLikeCkf(ws))
        return NoSectionNamed;
    if (!AnyNotesInSectionsNamedLikeCkf(ws))
        return NoNotes;
    return NoChannelFits;
}

std::string AllRestsRefusal(const Workspace& ws, bool partTableFound) {
    if (AnyPartPlaced(ws))
        return {};
    // This repeats the automatic choice without converting, so a style that is merely unconverted
    // is not reported as unsuitable.
    if (ConvertStyleFindsAPart(ws))
        return NothingPlacedYet;
    return NothingPlaced + WhyNoPartWasPlaced(ws, partTableFound);
}

} // namespace vorelin
