// `make demo` builds what the demo runs and nothing of the tests: its build line names
// the demo's targets, and the build folder's own dependency graph, asked in a dry run,
// leads from them to no test, fuzz or benchmark target.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "support/tmux_session.h"

namespace fs = std::filesystem;
using tw::testing::command_output;
using tw::testing::shell_quoted;

namespace {

TEST(DemoBuild, BuildsNoTestFuzzOrBenchmarkTarget) {
    if (!fs::exists(fs::path(TW_BUILD_DIR) / "Makefile"))
        GTEST_SKIP() << "the build folder was not made with Makefiles";
    // The recipe as make would run it (nothing is run: -n).
    const std::string recipe = command_output("make -n -C " + shell_quoted(TW_SOURCE_DIR) +
                                              " demo BUILD=" + shell_quoted(TW_BUILD_DIR) + " JOBS=1 2>/dev/null");
    const size_t build = recipe.find("cmake --build");
    ASSERT_NE(build, std::string::npos) << recipe;
    const std::string line = recipe.substr(build, recipe.find('\n', build) - build);
    const size_t at = line.find("--target ");
    ASSERT_NE(at, std::string::npos) << line;
    std::istringstream names(line.substr(at + 9));
    std::string targets, name;
    while (names >> name) targets += (targets.empty() ? "" : " ") + name;
    EXPECT_EQ(targets, "trendwright tele_exe klv_msg prnview");
    EXPECT_EQ(recipe.find("cmake --build", build + 1), std::string::npos) << "a second build in " << recipe;

    // Everything those targets need, as the generated makefiles walk it.
    const std::string walk = command_output("make -n -C " + shell_quoted(TW_BUILD_DIR) + " " + targets +
                                            " 2>/dev/null");
    ASSERT_NE(walk.find("src/CMakeFiles/trendwright.dir"), std::string::npos) << walk.substr(0, 2000);
    for (const char* folder : {"tests/CMakeFiles/", "fuzz/CMakeFiles/", "bench/CMakeFiles/"})
        EXPECT_EQ(walk.find(folder), std::string::npos) << folder;
}

}  // namespace
