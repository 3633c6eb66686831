/*
 * Sets the clock to fixed times and checks that each wait advances the tick count by exactly the
 * ticks asked for, even from just before midnight.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

TEST(Clock, FixedClockCountsEveryTickWaited) {
    for (ClockTime start : {ClockTime{0, 0, 0, 0}, ClockTime{10, 0, 0, 0}, ClockTime{23, 59, 59, 99}}) {
        clock_set_time(start);
        const uint32_t before = clock_ticks();
        for (int n : {1, 4, 18}) {
            const uint32_t t0 = clock_ticks();
            clock_wait_ticks(n);
            EXPECT_EQ(clock_ticks() - t0, static_cast<uint32_t>(n)) << start.hour << " " << n;
        }
        // The three waits add up: 1 + 4 + 18 = 23.
        EXPECT_EQ(clock_ticks() - before, 23u);
    }
    clock_use_host();
}

}  // namespace
}  // namespace tw
