/*
 * Turns the workspace's per-channel data into display lines. ListSectionParts and
 * SelectChannelLine both derive the section from SectionLineIndex, so ListSectionParts must run
 * again when that index changes, or the channel list and the pitch counts describe different
 * sections.
 */
#include "workspace/ChannelListing.h"

#include "workspace/NameTables.h"
#include "workspace/TextFormat.h"
#include "workspace/Texts.h"

namespace vorelin {

int SectionOfLine(int line) {
    return line < 0 ? 0 : line + 1;
}

std::string ChannelLine(const Workspace& ws, int s, int n) {
    if (!IsStyleSection(s) || !IsChannel(n))
        return {};
    if (ws.NoteOnCounts[s][n] <= 0)
        return Format(Texts::ChannelEmptyFormat, n);
    const ttrack& entry = ws.StyleParts[s][n];
    const int tone = ws.ChannelSettings[s][n].Tone;
    if (IsRhythmDestination(entry.DestChannel))
        return Format(Texts::ChannelDrumsFormat, n, entry.DestChannel, tone);
    return Format(Texts::ChannelChordFormat, n, entry.DestChannel, NoteName(entry.ChordRoot),
                  ChordName(entry.ChordType), InstrumentName(tone));
}

void ListSectionParts(Workspace& ws) {
    const int s = SectionOfLine(ws.SectionLineIndex);
    ws.ChannelLines.clear();
    ws.ChannelLineIndex = -1;
    if (ws.SectionLines.empty())
        return;
    // Silent channels get a line too, which keeps a line's index equal to its channel number;
    // SelectChannelLine relies on that.
    for (int n = 0; n < MidiChannels; ++n)
        ws.ChannelLines.push_back(ChannelLine(ws, s, n));
}

std::vector<std::string> PitchClassLines(const Workspace& ws, int s, int n) {
    std::vector<std::string> lines;
    if (!IsStyleSection(s) || !IsChannel(n))
        return lines;
    for (int k = 0; k < PitchClasses; ++k)
        if (ws.PitchCounts[s][n][k] > 0)
            lines.push_back(std::string(NoteNames[k]) + ": " + std::to_string(ws.PitchCounts[s][n][k]));
    return lines;
}

void SelectChannelLine(Workspace& ws) {
    ws.PlayLog = PitchClassLines(ws, SectionOfLine(ws.SectionLineIndex), ws.ChannelLineIndex);
}

} // namespace vorelin
