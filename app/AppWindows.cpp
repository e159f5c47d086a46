#include "app/AppWindows.h"

namespace vorelin {

AppWindows::AppWindows(MidiOutput& midi, Clock& clock) : Main(Ws, midi, clock), Log(Ws), Editor(Ws) {
    Main.AttachWindows(Log, Editor);
}

} // namespace vorelin
