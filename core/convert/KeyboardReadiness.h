#pragma once
// What a keyboard would play wrongly from the CKF being built: read from the workspace after
// "Convert now!" or drops, as plain data that the window and the CLI both show.
#include "workspace/Workspace.h"

#include <string>
#include <vector>

namespace vorelin {

enum class ReadinessIssue {
    EmptySection,     // no part has a source: the section is saved as a rest
    LongFill,         // a fill section longer than one bar
    TransposedSource, // the source part is written for a chord root other than C
};

struct ReadinessWarning {
    ReadinessIssue Issue = ReadinessIssue::EmptySection;
    int Section = 0;  // CKF section j
    int Part = -1;    // CKF part p; -1 when the warning is about the whole section
    std::string Text; // Windows-1252, e.g. "Fill In AA: a fill of 2 bars; keyboards expect fills of one bar"
};

// The warnings, CKF section by CKF section and within each part by part.
std::vector<ReadinessWarning> KeyboardReadiness(const Workspace& ws);

// Whether any CKF part was converted from a style channel.
bool AnyPartPlaced(const Workspace& ws);

// Why "Convert now!" placed no part at all, in Windows-1252, for a style whose part table was
// or was not found.
std::string WhyNoPartWasPlaced(const Workspace& ws, bool partTableFound);

// Why the CKF being built is not saved, in Windows-1252: no part of it was placed from a style
// channel, so every pattern would be a rest. Empty when a part was placed. The reason names what
// "Convert now!" found, or that it would place parts that nothing has placed yet.
std::string AllRestsRefusal(const Workspace& ws, bool partTableFound);

} // namespace vorelin
