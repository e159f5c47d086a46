// The program's clock counts in milliseconds and only forward.
#include "platform/SteadyClock.h"

#include <gtest/gtest.h>

namespace {

using vorelin::SteadyClock;

// A clock in another unit (microseconds, seconds) is off by a factor of 1000 at least; the upper
// bound leaves that much room for a busy machine.
TEST(SteadyClock, CountsMillisecondsForward) {
    SteadyClock clock;
    constexpr std::int64_t Pause = 20;
    const std::int64_t before = clock.NowMs();
    clock.Sleep(Pause);
    const std::int64_t after = clock.NowMs();

    EXPECT_GE(before, 0);
    EXPECT_GE(after - before, Pause);
    EXPECT_LT(after - before, 1000 * Pause);
    EXPECT_GE(clock.NowMs(), after);
}

} // namespace
