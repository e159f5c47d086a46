#pragma once
// The start-up benchmark's measure (scripts/dev/startup-bench.sh). With VORELIN_FIRST_PAINT set in the
// environment, the program writes the moment its window's first paint has been handed to the
// window system on stderr, as "first paint: " and the microseconds since the epoch (the shell's
// EPOCHREALTIME), and quits. Without it, nothing.
class QWidget;

namespace vorelin {

void ReportFirstPaintWhenAsked(QWidget& window);

} // namespace vorelin
