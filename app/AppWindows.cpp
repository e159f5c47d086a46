#include "app/AppWindows.h"

namespace vorelin {

AppWindows::AppWindows(MidiOutput& midi, Clock& clock, PortListing ports)
    : Main(Ws, midi, clock, ports), Log(Ws), Editor(Ws) {
    Main.AttachWindows(Log, Editor);
}

} // namespace vorelin
