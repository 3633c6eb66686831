#pragma once
// Programs from outside the build that some tests drive (tmux, Xvfb, xdotool, pdftotext)
// and the programs of the build that others run. scripts/setup installs the former and
// the build makes the latter, so a missing one is a failure with its reason: a test that
// passed because its tool was missing would hide a broken machine. A run that says it
// may skip (TW_ALLOW_SKIP=1 in the environment) skips such a test instead.
#include <gtest/gtest.h>

#include <string>

namespace tw::testing {

// Whether a program of that name is on the PATH.
bool have_program(const std::string& name);
// Whether the run allows a test to skip when what it needs is missing (TW_ALLOW_SKIP=1).
bool skipping_allowed();

}  // namespace tw::testing

// Stops the test unless `condition` holds: a failure naming `reason`, or a skip when the
// run allows it. For test bodies and SetUp (it returns from the function).
#define TW_REQUIRE_TOOL(condition, reason)                                                  \
    do {                                                                                    \
        if (!(condition)) {                                                                 \
            if (::tw::testing::skipping_allowed()) GTEST_SKIP() << (reason);                \
            FAIL() << (reason)                                                              \
                   << " (scripts/setup installs the tools the tests need; TW_ALLOW_SKIP=1 " \
                      "lets such a test skip)";                                             \
        }                                                                                   \
    } while (0)
