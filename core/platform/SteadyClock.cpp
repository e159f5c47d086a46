/*
 * Time that changes to the system date cannot move backwards, cut to whole milliseconds (1.9 ms
 * reads 1); both waits skip zero or negative lengths.
 */
#include "platform/SteadyClock.h"

#include <thread>

namespace vorelin {

std::int64_t SteadyClock::NowMs() {
    const auto elapsed = std::chrono::steady_clock::now() - m_start;
    return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
}

void SteadyClock::Sleep(std::int64_t ms) {
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SteadyClock::Nap(std::int64_t ms) {
    Sleep(ms);
}

} // namespace vorelin
