#pragma once
// A clock that tests move by hand: it stands still until Advance or Sleep moves it, so a play of
// ten minutes ends in a moment and every time it records is exact.
#include "platform/Clock.h"

#include <cstdint>
#include <vector>

namespace vorelin::testing {

class ManualClock : public Clock {
public:
    std::int64_t NowMs() override { return Now; }
    // Moves on at once by the pause, and keeps it.
    void Sleep(std::int64_t ms) override {
        Sleeps.push_back(ms);
        if (ms > 0)
            Now += ms;
    }
    // Keeps the nap without moving: only the test moves the time a wait takes.
    void Nap(std::int64_t ms) override { Naps.push_back({Now, ms}); }
    void Advance(std::int64_t ms) { Now += ms; }

    struct NapTaken {
        std::int64_t AtMs = 0;
        std::int64_t Ms = 0;
    };

    std::int64_t Now = 0;
    std::vector<std::int64_t> Sleeps; // every pause asked for, in order
    std::vector<NapTaken> Naps;       // every nap between the player's turns, in order
};

} // namespace vorelin::testing
