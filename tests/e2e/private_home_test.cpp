// A home holds a portfolio and passwords: a new home, and everything the programs make in
// it (lists, transaction files, price files, the log, spooled reports), is its owner's
// only, whatever the umask of the user lets through.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/host_run.h"

namespace fs = std::filesystem;
using tw::testing::run_program;
using tw::testing::RunResult;
using tw::testing::TempDir;
using tw::testing::write_host_file;

namespace {

const fs::path BUILD = TW_BUILD_DIR;

TEST(PrivateHome, ANewHomeAndEverythingMadeInItAreTheOwnersOnly) {
    const mode_t old_mask = ::umask(022);  // a common umask, which lets others read
    TempDir dir;
    const fs::path home = dir.path / "new-home";
    const RunResult demo = run_program(
        BUILD / "trendwright",
        {"--demo", "--home", home.string(), "--backend", "headless", "--today", "12/19/2026", "--keys", "<Esc>"});
    ASSERT_EQ(demo.code, 0) << demo.err;
    write_host_file(home / "INBOX/NEWCO.csv",
                    "Date,Open,High,Low,Close,Volume\n2026-12-21,10,10.5,9.75,10.25,150000\n");
    // A Complete Run comes back to trendwright, which spools its reports into PRINT/.
    const RunResult run = run_program(BUILD / "tele.exe",
                                      {"--home", home.string(), "--backend", "headless", "--today", "12/23/2026",
                                       "DS 2 3 C 555-1234 1 2400 C:\\ORV\\DATA\\ \"$TW_CREDENTIALS\""});
    EXPECT_EQ(run.code, 3) << run.err;
    ::umask(old_mask);

    const fs::perms others = fs::perms::group_all | fs::perms::others_all;
    EXPECT_EQ(fs::status(home).permissions() & others, fs::perms::none);
    bool spooled = false, transactions = false;
    int seen = 0;
    for (const auto& e : fs::recursive_directory_iterator(home)) {
        ++seen;
        const std::string name = e.path().filename().string();
        spooled |= e.path().extension() == ".prn";
        transactions |= name.rfind("PFT", 0) == 0;
        if (name == "NEWCO.CSV") continue;  // the user's own file, only moved to DONE/
        EXPECT_EQ(e.symlink_status().permissions() & others, fs::perms::none) << e.path();
    }
    EXPECT_GT(seen, 50);
    EXPECT_TRUE(spooled);
    EXPECT_TRUE(transactions);
    for (const char* file : {"SYSPARMS.IDX", "COMM.ER", "KLV.MSG", "TW.LCK", "ORV/DATA/ACCLIST.DAT",
                             "ORV/DATA/SECLIST.IDX", "ORV/DATA/NEWCO.DAT"})
        EXPECT_TRUE(fs::exists(home / file)) << file;
}

}  // namespace
