#include "convert/SectionAssignment.h"

#include "convert/PartConverter.h"
#include "workspace/ChannelListing.h"
#include "workspace/NameTables.h"
#include "workspace/TextFormat.h"
#include "workspace/Texts.h"

namespace vorelin {

namespace {

constexpr int FirstChordPart = 2;
constexpr std::uint8_t PreferredDestBase = 9; // a part's own destination channel is its number plus 9
constexpr std::uint8_t SecondRhythmDest = 8;
constexpr std::uint8_t SharedChordDest1 = 14;
constexpr std::uint8_t SharedChordDest2 = 15;

// The CKF section each one is copied from when "Convert now!" found nothing for it;
// -1: left as it is.
constexpr int NeighbourOf[CkfSections] = {1, 0, 3, 2, -1, 4, 5, 6, 9, 8};

enum class Rules { Drop, Automatic };

// Destinations 14 and 15 each serve one chord part of a CKF section.
struct SharedDestinations {
    bool Used14 = false;
    bool Used15 = false;
};

bool IsMinorOrDiminished(std::uint8_t chordType) {
    return chordType >= 8 && chordType <= 18;
}

// The lowest channel of section s with notes and the given destination, or -1.
int FindChannel(const Workspace& ws, int s, std::uint8_t dest, Rules rules) {
    for (int c = 0; c < MidiChannels; ++c) {
        const ttrack& entry = ws.StyleParts[s][c];
        if (entry.DestChannel != dest || ws.NoteOnCounts[s][c] <= 0)
            continue;
        // The automatic conversion wants parts written for a major chord.
        if (rules == Rules::Automatic && IsMinorOrDiminished(entry.ChordType))
            continue;
        return c;
    }
    return -1;
}

int ChooseChannel(const Workspace& ws, int s, int p, Rules rules, SharedDestinations& shared) {
    int c = FindChannel(ws, s, static_cast<std::uint8_t>(p + PreferredDestBase), rules);
    if (c >= 0)
        return c;
    if (p == DrumsPart)
        return rules == Rules::Automatic ? FindChannel(ws, s, SecondRhythmDest, rules) : -1;
    if (p < FirstChordPart)
        return -1;
    if (!shared.Used14 && (c = FindChannel(ws, s, SharedChordDest1, rules)) >= 0) {
        shared.Used14 = true;
        return c;
    }
    if (!shared.Used15 && (c = FindChannel(ws, s, SharedChordDest2, rules)) >= 0) {
        shared.Used15 = true;
        return c;
    }
    return -1;
}

void PlacePart(Workspace& ws, UiServices& ui, int s, int c, int j, int p) {
    ws.GridCells[j + 1][p + 1] = Format(Texts::GridCellFormat, ws.SectionNames[s].c_str(), c);
    ws.PatternSources[j][p] = PatternSource{s, c};
    ConvertPart(ws, ui, s, c, j, p);
}

// Chooses and converts every part of CKF section j from style section s; true when any was found.
bool FillSection(Workspace& ws, UiServices& ui, int s, int j, Rules rules, SharedDestinations& shared) {
    bool found = false;
    for (int p = 0; p < CkfParts; ++p) {
        const int c = ChooseChannel(ws, s, p, rules, shared);
        if (c < 0)
            continue;
        PlacePart(ws, ui, s, c, j, p);
        found = true;
    }
    return found;
}

void CopyCkfSection(Workspace& ws, int from, int to) {
    for (int p = 0; p < CkfParts; ++p) {
        ws.GridCells[to + 1][p + 1] = ws.GridCells[from + 1][p + 1];
        ws.PatternStreams[to][p] = ws.PatternStreams[from][p];
        ws.PatternBars[to] = ws.PatternBars[from];
        ws.PatternSettings[to][p] = ws.PatternSettings[from][p];
        ws.PatternSources[to][p] = ws.PatternSources[from][p];
    }
}

} // namespace

void AssignSection(Workspace& ws, UiServices& ui, int s, int j) {
    if (!ws.HasStreams() || !IsStyleSection(s) || !IsCkfSection(j))
        return;
    SharedDestinations shared;
    FillSection(ws, ui, s, j, Rules::Drop, shared);
}

void ConvertStyle(Workspace& ws, UiServices& ui) {
    if (!ws.HasStreams())
        return;
    bool found[CkfSections] = {};
    for (int j = 0; j < CkfSections; ++j) {
        SharedDestinations shared; // shared by every style section of this name
        for (int s = 0; s < MaxStyleSections; ++s)
            if (ws.SectionNames[s] == CkfSectionNames[j] &&
                FillSection(ws, ui, s, j, Rules::Automatic, shared))
                found[j] = true;
    }
    // In ascending order, so a copy sees its neighbour as this loop has left it.
    for (int j = 0; j < CkfSections; ++j)
        if (!found[j] && NeighbourOf[j] >= 0)
            CopyCkfSection(ws, NeighbourOf[j], j);
}

bool ConvertStyleFindsAPart(const Workspace& ws) {
    if (!ws.HasStreams())
        return false;
    for (int j = 0; j < CkfSections; ++j)
        for (int s = 0; s < MaxStyleSections; ++s) {
            if (ws.SectionNames[s] != CkfSectionNames[j])
                continue;
            SharedDestinations shared;
            for (int p = 0; p < CkfParts; ++p)
                if (ChooseChannel(ws, s, p, Rules::Automatic, shared) >= 0)
                    return true;
        }
    return false;
}

void DropChannel(Workspace& ws, UiServices& ui, int sectionLine, int channelLine, int column, int row) {
    const int s = SectionOfLine(sectionLine);
    const int c = channelLine;
    const int j = column - 1;
    const int p = row - 1;
    if (!ws.HasStreams() || !IsStyleSection(s) || !IsChannel(c) || !IsCkfSection(j) || !IsCkfPart(p))
        return;
    ws.PatternBars[j] = static_cast<std::uint8_t>(ws.SectionBars[s]);
    PlacePart(ws, ui, s, c, j, p);
}

void DropSection(Workspace& ws, UiServices& ui, int sectionLine, int column) {
    AssignSection(ws, ui, SectionOfLine(sectionLine), column - 1);
}

void DropOnGrid(Workspace& ws, UiServices& ui, DragSource source, int column, int row) {
    if (source == DragSource::ChannelList)
        DropChannel(ws, ui, ws.SectionLineIndex, ws.ChannelLineIndex, column, row);
    else if (source == DragSource::SectionList)
        DropSection(ws, ui, ws.SectionLineIndex, column);
}

} // namespace vorelin
