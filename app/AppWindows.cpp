#include "app/AppWindows.h"

namespace vorelin {

Forms::Forms(MidiOutput& midi, Clock& clock) : Form1(Ws, midi, clock), Form2(Ws), Form3(Ws) {
    Form1.AttachWindows(Form2, Form3);
}

} // namespace vorelin
