#pragma once
// The program's clock: the system's steady clock, counted from the moment this object was made.
#include "platform/Clock.h"

#include <chrono>
#include <cstdint>

namespace vorelin {

class SteadyClock : public Clock {
public:
    std::int64_t NowMs() override;
    void Sleep(std::int64_t ms) override;
    void Nap(std::int64_t ms) override;

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

} // namespace vorelin
