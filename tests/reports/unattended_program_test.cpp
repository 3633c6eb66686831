// The whole program started as after a complete data update ("TELE 2 3 0"): the expert
// analysis and the action list are printed without a question, as one spool job, before
// the menu opens; prnview turns that job into a PDF whose text shows both reports.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/required_tool.h"
#include "support/temp_home.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

// A program of the build folder this test was built in.
fs::path build_program(const char* name) {
    fs::path self = fs::read_symlink("/proc/self/exe");
    for (fs::path dir = self.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path())
        if (fs::exists(dir / name)) return dir / name;
    return {};
}

std::string run(const std::string& command, int& status) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        status = -1;
        return out;
    }
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    status = pclose(pipe);
    return out;
}

TEST(UnattendedProgram, TeleCompleteRunPrintsExpertAnalysisThenActionListAsOneJob) {
    const fs::path program = build_program("trendwright");
    const fs::path prnview = build_program("prnview");
    TW_REQUIRE_TOOL(!program.empty() && !prnview.empty(), "trendwright or prnview is not built");
    testing::TempHome home;
    int status = 0;
    run("'" + program.string() + "' --home '" + home.path() +
            "' --demo --backend headless --today 03/14/2025 TELE 2 3 0 --keys '<Esc><Esc>' 2>&1",
        status);
    ASSERT_EQ(status, 0);

    std::vector<fs::path> jobs;
    for (const auto& entry : fs::directory_iterator(home.file("PRINT")))
        if (entry.path().extension() == ".prn") jobs.push_back(entry.path());
    ASSERT_EQ(jobs.size(), 1u);
    std::ifstream in(jobs[0], std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string job = bytes.str();
    // One printer reset at the start only; the action list follows the expert analysis.
    EXPECT_EQ(job.rfind("\x1b@", 0), 0u);
    EXPECT_EQ(job.find("\x1b@", 2), std::string::npos);
    const size_t expert = job.find("Expert Analysis Report");
    const size_t action = job.find("Action List");
    ASSERT_NE(expert, std::string::npos);
    ASSERT_NE(action, std::string::npos);
    EXPECT_LT(expert, action);
    EXPECT_EQ(job.back(), '\f');

    const std::string pdf = home.file("job.pdf");
    run("'" + prnview.string() + "' '" + jobs[0].string() + "' -o '" + pdf + "' 2>&1", status);
    ASSERT_EQ(status, 0);
    const std::string text = run("pdftotext -layout '" + pdf + "' - 2>&1", status);
    ASSERT_EQ(status, 0) << text;
    EXPECT_NE(text.find("Expert Analysis Report"), std::string::npos) << text;
    EXPECT_NE(text.find("Dow Jones Industrials - Downside Rating"), std::string::npos);
    EXPECT_NE(text.find("Action List"), std::string::npos);
    // The demo's data end the trading day before today (its inbox holds today's), and
    // the report is headed with the latest day of data.
    EXPECT_NE(text.find("03/13/25"), std::string::npos);
}

TEST(UnattendedProgram, TeleRunWithFailedStatusPrintsNothing) {
    const fs::path program = build_program("trendwright");
    TW_REQUIRE_TOOL(!program.empty(), "trendwright is not built");
    testing::TempHome home;
    int status = 0;
    run("'" + program.string() + "' --home '" + home.path() +
            "' --demo --backend headless --today 03/14/2025 TELE 2 3 1 --keys '<Esc><Esc>' 2>&1",
        status);
    ASSERT_EQ(status, 0);
    bool any = false;
    if (fs::exists(home.file("PRINT")))
        for (const auto& entry : fs::directory_iterator(home.file("PRINT")))
            any = any || entry.path().extension() == ".prn";
    EXPECT_FALSE(any);
}

TEST(UnattendedProgram, APrintThatFailsIsReported) {
    const fs::path program = build_program("trendwright");
    TW_REQUIRE_TOOL(!program.empty(), "trendwright is not built");
    testing::TempHome home;
    int status = 0;
    const std::string dump = home.file("screen.txt");
    run("'" + program.string() + "' --home '" + home.path() +
            "' --demo --backend headless --today 03/14/2025 --printer /dev/full --screen-dump '" + dump +
            "' TELE 2 3 0 2>&1",
        status);
    EXPECT_EQ(WEXITSTATUS(status), 3);  // the script ran out on the message
    std::ifstream in(dump);
    std::stringstream screen;
    screen << in.rdbuf();
    EXPECT_NE(screen.str().find("Printing Failed"), std::string::npos) << screen.str();
}

}  // namespace
}  // namespace tw
