#pragma once
// What RtMidi reports, kept instead of thrown or printed: its error callback, and std::cerr held
// while an RtMidi client is made, before it can be given the callback. For the RtMidi backends only.
#include "midi/RtMidiOutput.h"

#include <RtMidi.h>

#include <iostream>
#include <sstream>
#include <string>

namespace vorelin {

inline void KeepError(RtMidiError::Type /*type*/, const std::string& text, void* errors) {
    auto& kept = *static_cast<RtMidiErrors*>(errors);
    kept.Last = text;
    kept.Reported = true;
}

// RtMidi reports what goes wrong while an RtMidiOut is being made on std::cerr, before it can be
// given an error callback: kept here instead of printed.
class CerrCaptured {
public:
    CerrCaptured() : m_saved(std::cerr.rdbuf(m_text.rdbuf())) {}
    ~CerrCaptured() {
        std::cerr.rdbuf(m_saved);
        std::cerr.clear();
    }
    CerrCaptured(const CerrCaptured&) = delete;
    CerrCaptured& operator=(const CerrCaptured&) = delete;

private:
    std::ostringstream m_text;
    std::streambuf* m_saved;
};

} // namespace vorelin
