#pragma once
// The headless back end for tests of screens: starting it on scripted keys, and reading
// the emulated screen back as text.
#include <gtest/gtest.h>

#include <string>

#include "platform/clock.h"
#include "platform/platform.h"
#include "tui/colours.h"

namespace tw::testing {

// Row `row` of the screen's text ("" past the last row).
std::string screen_row(int row);
// The screen text of a row from a column on ("" when the row ends before it).
std::string screen_from(int row, int column);

// Starts the headless back end on `keys` with the standard colours and a fixed clock
// (15 June 1988, 10:00), so beeps do not wait in real time. Defined here rather than in
// tw_testsupport because the colours belong to tw_tui, which only screen tests link.
inline void start_headless(const std::string& keys) {
    PlatformOptions options;
    options.backend = "headless";
    options.keys = keys;
    std::string error;
    ASSERT_EQ(platform_start(options, &error), 0) << error;
    reset_colours();
    clock_set_today({1988, 6, 15});
    clock_set_time({10, 0, 0, 0});
}

// A fixture for tests that call start_headless: the clock goes back to the host's after
// each test, so later tests do not run on the fixed one.
class HostClockAfterEach : public ::testing::Test {
protected:
    void TearDown() override { clock_use_host(); }
};

}  // namespace tw::testing
