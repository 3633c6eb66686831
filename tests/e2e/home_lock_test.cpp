// One program at a time on a home: two data updates started together on one home with
// a few hundred new tickers in its inbox. One runs, the other is told that the home is in
// use and ends with its own exit code; afterwards the list is sound and holds every new
// ticker, in every trial.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "support/host_run.h"

namespace fs = std::filesystem;
using tw::testing::run_program;
using tw::testing::RunningProgram;
using tw::testing::RunResult;
using tw::testing::start_program;
using tw::testing::TempDir;
using tw::testing::wait_program;
using tw::testing::write_host_file;

namespace {

const fs::path BUILD = TW_BUILD_DIR;
constexpr int EXIT_HOME_IN_USE = 75;
constexpr int EXIT_SCRIPT_EXHAUSTED = 3;
constexpr int NEW_TICKERS = 300;

std::string new_ticker(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "NT%03d", i);
    return name;
}

// The tickers of the list as twdump --all gives them (the first column of each row).
std::set<std::string> listed_tickers(const std::string& home) {
    const RunResult dump = run_program(BUILD / "twdump", {"--home", home, "--market", "12/23/2026", "--all"});
    std::set<std::string> tickers;
    std::istringstream rows(dump.out);
    std::string row;
    std::getline(rows, row);  // the column names
    while (std::getline(rows, row)) tickers.insert(row.substr(0, row.find(',')));
    return tickers;
}

TEST(HomeLockProgram, TwoDataUpdatesOnOneHomeRunOneAtATime) {
    ASSERT_TRUE(fs::exists(BUILD / "tele.exe"));
    for (int trial = 0; trial < 5; ++trial) {
        SCOPED_TRACE(trial);
        TempDir home;
        const std::string h = home.path.string();
        const RunResult demo = run_program(BUILD / "trendwright", {"--demo", "--home", h, "--backend", "headless",
                                                                   "--today", "12/19/2026", "--keys", "<Esc>"});
        ASSERT_EQ(demo.code, 0) << demo.err;
        for (int i = 0; i < NEW_TICKERS; ++i) {
            write_host_file(home.path / "INBOX" / (new_ticker(i) + ".csv"),
                            "Date,Open,High,Low,Close,Volume\n"
                            "2026-12-21,10,10.5,9.75,10.25,150000\n"
                            "2026-12-22,10.25,11,10,10.75,260000\n");
        }
        // The Complete Run's command text, as the hand-over gives it; each run comes back
        // to trendwright, which prints its reports and ends at the menu (script used up).
        const std::vector<std::string> args = {
            "--home",   h,          "--backend",
            "headless", "--today",  "12/23/2026",
            "--time",   "18:05:00", "DS 2 3 C 555-1234 1 2400 C:\\ORV\\DATA\\ \"$TW_CREDENTIALS\""};
        RunningProgram first = start_program(BUILD / "tele.exe", args);
        RunningProgram second = start_program(BUILD / "tele.exe", args);
        const RunResult results[] = {wait_program(first), wait_program(second)};
        int ran = 0;
        for (const RunResult& r : results) {
            if (r.code == EXIT_HOME_IN_USE) {
                // The holder is the other update, or the trendwright it handed the home to.
                const std::string said = "tele.exe: the home folder '" + h + "' is in use by ";
                EXPECT_TRUE(r.err.find(said + "tele.exe (process ") != std::string::npos ||
                            r.err.find(said + "trendwright (process ") != std::string::npos)
                    << r.err;
            } else {
                EXPECT_EQ(r.code, EXIT_SCRIPT_EXHAUSTED) << r.err;
                ++ran;
            }
        }
        EXPECT_GE(ran, 1);

        const RunResult check = run_program(BUILD / "trendwright", {"--home", h, "--check-lists"});
        EXPECT_EQ(check.code, 0) << check.out << check.err;
        EXPECT_EQ(check.out.find("repaired"), std::string::npos) << check.out;
        const std::set<std::string> tickers = listed_tickers(h);
        for (int i = 0; i < NEW_TICKERS; ++i) EXPECT_EQ(tickers.count(new_ticker(i)), 1u) << new_ticker(i);
    }
}

}  // namespace
