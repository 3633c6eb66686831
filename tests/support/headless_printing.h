#pragma once
// The start of a printout test: the headless back end on scripted keys with the
// standard colours, the printer writing into memory (emptied), and a fresh report line.
// Header-only, since the colours and the printer layer belong to libraries that only
// the printout tests link.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/printer_port.h"
#include "printing/printer.h"
#include "storage/calendar.h"
#include "support/temp_home.h"
#include "tui/colours.h"

namespace tw::testing {

inline void start_headless_printing(const std::string& keys) {
    platform_stop();
    PlatformOptions options;
    options.backend = "headless";
    options.keys = keys;
    std::string error;
    ASSERT_EQ(platform_start(options, &error), 0) << error;
    reset_colours();
    printer_use_memory_sink();
    printer_memory_bytes(true);
    std::memset(report_line, 0, sizeof report_line);
}

// A printout test on a temporary home: started with no keys, the clock on 14 June 2024
// and no holidays; start(keys) starts again on other keys.
class PrintoutTest : public ::testing::Test {
protected:
    TempHome home;
    void SetUp() override { start(""); }
    void TearDown() override {
        printer_use_memory_sink();
        clock_use_host();
        platform_stop();
    }
    void start(const std::string& keys) {
        start_headless_printing(keys);
        clock_set_today({2024, 6, 14});
        holiday_table = {};
    }
};

}  // namespace tw::testing
