#pragma once
// The channel list of a style section and the pitch-class counts of one channel.
#include "workspace/Workspace.h"

#include <string>
#include <vector>

namespace vorelin {

// The line of channel n of style section s.
std::string ChannelLine(const Workspace& ws, int s, int n);

// Refills ChannelLines with the sixteen channel lines of the section selected in SectionLines
// (section 0 when no line is selected); the refilled list has no selection. A file that gave no
// section lines (no style, or a file that is none) lists no channels: there is nothing to list.
void ListSectionParts(Workspace& ws);

// The pitch-class lines of channel n of section s, e.g. "F#: 7", for classes that occur.
std::vector<std::string> PitchClassLines(const Workspace& ws, int s, int n);

// A click on a channel line: PlayLog gets the pitch-class lines of the selected channel.
void SelectChannelLine(Workspace& ws);

// The style section that a line of SectionLines stands for (section 0 for no line).
int SectionOfLine(int line);

} // namespace vorelin
