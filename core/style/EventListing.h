#pragma once
// The event listing Listing: one row for every event of the loaded style's track below an
// empty header row. A load keeps only what it takes to read the events again (EventListing in
// the workspace); a row's text is made when something asks for it.
#include "workspace/Workspace.h"

#include <cstddef>

namespace vorelin {

// Rows including the empty header row 0; 0 before the first load.
std::size_t EventListingRowCount(const Workspace& ws);

// The five texts of one row: number, position, status, data and description. Row 0 and rows
// past the last one are empty.
ListingRow EventListingRow(const Workspace& ws, std::size_t row);

} // namespace vorelin
