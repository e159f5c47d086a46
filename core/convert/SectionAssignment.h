#pragma once
// Choosing style channels for CKF parts: by a drop on the CKF grid, or automatically.
// Each part placed records its style section and channel in PatternSources beside its grid cell.
#include "platform/UiServices.h"
#include "workspace/Workspace.h"

namespace vorelin {

// Picks a channel of style section s for each part of CKF section j and converts it.
void AssignSection(Workspace& ws, UiServices& ui, int s, int j);

// "Convert now!": pairs CKF sections with style sections of the same name, then fills the
// CKF sections that found nothing from their neighbours.
void ConvertStyle(Workspace& ws, UiServices& ui);

// Whether "Convert now!" would place any part: some section named like a CKF section has a
// channel that the automatic choice takes. It reads the workspace and changes nothing.
bool ConvertStyleFindsAPart(const Workspace& ws);

// A channel line dropped on grid cell (column, row): sectionLine and channelLine are the
// selected lines of the section and channel lists (-1 when none).
void DropChannel(Workspace& ws, UiServices& ui, int sectionLine, int channelLine, int column, int row);

// A section line dropped anywhere in a grid column.
void DropSection(Workspace& ws, UiServices& ui, int sectionLine, int column);

enum class DragSource { SectionList, ChannelList, Other };

// The grid's drop handler: reads the lists' selected lines from the workspace and dispatches.
void DropOnGrid(Workspace& ws, UiServices& ui, DragSource source, int column, int row);

} // namespace vorelin
