#pragma once
// The player's time: a millisecond clock that only moves forward, and a plain pause. The program
// uses SteadyClock; tests use a clock they move by hand, so a long play takes no real time.
#include <cstdint>

namespace vorelin {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since a fixed moment of the run. Never goes back, whatever happens to the
    // computer's date and time, so a wait across midnight still ends after its own length.
    virtual std::int64_t NowMs() = 0;
    // Pauses for ms milliseconds without handling window messages (the player's closing pause);
    // returns at once for 0 or less.
    virtual void Sleep(std::int64_t ms) = 0;
    // Gives the processor away for about ms milliseconds (never much more) while the player waits
    // between its turns of handling window messages, so a play does not keep a core busy. A clock
    // whose time only moves by hand does nothing here.
    virtual void Nap(std::int64_t /*ms*/) {}
};

} // namespace vorelin
