// Start-up in a home that its user cannot write: the programs say so and stop (code 2)
// before they touch anything, run as a user whom the mode bits bind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/host_run.h"

namespace fs = std::filesystem;
using tw::testing::read_host_file;
using tw::testing::run_program_unprivileged;
using tw::testing::TempDir;
using tw::testing::write_host_file;

namespace {

const fs::path BUILD = TW_BUILD_DIR;

// A null `file` leaves the home empty, so `home_mode` alone causes the refusal and `file_mode`
// goes unused.
struct Case {
    const char* program;
    const char* file;  // made in the home, owned by the test, mode `file_mode`
    fs::perms file_mode;
    fs::perms home_mode;
    const char* message;  // what standard error names, after the path
};

TEST(HomeAccess, AHomeOrFileThatCannotBeWrittenIsReportedAndNothingIsWritten) {
    std::string why;
    // Both programs must be startable as the other user, or the whole test is skipped with the
    // reason left in `why`.
    for (const char* program : {"trendwright", "tele.exe"})
        if (tw::testing::unprivileged_program(BUILD / program, &why).empty()) GTEST_SKIP() << why;
    // Each row has one obstacle: a home of 0555 can be entered but not written, while the rows
    // with a file open the home to 0777 so that only the file's mode can refuse. 0600 denies the
    // other user even reading; 0400 and 0444 have no write bit for anyone.
    const Case cases[] = {
        {"trendwright", nullptr, fs::perms::none, fs::perms(0555), "the home folder '"},
        {"tele.exe", nullptr, fs::perms::none, fs::perms(0555), "the home folder '"},
        {"trendwright", "SYSPARMS.IDX", fs::perms(0600), fs::perms(0777), "the parameters file '"},
        {"trendwright", "sysparms.idx", fs::perms(0400), fs::perms(0777), "the parameters file '"},
        {"tele.exe", "COMM.ER", fs::perms(0444), fs::perms(0777), "the communication log '"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // The other user needs search permission here to reach the home; otherwise the parent
        // folder would cause the error.
        fs::permissions(dir.path, fs::perms(0755));
        const fs::path home = dir.path / "home";
        fs::create_directory(home);
        const std::string bytes(512, 'k');
        if (c.file) {
            write_host_file(home / c.file, bytes);
            fs::permissions(home / c.file, c.file_mode);
        }
        fs::permissions(home, c.home_mode);
        const auto r = run_program_unprivileged(
            BUILD / c.program,
            {"--home", home.string(), "--backend", "headless", "--keys", "<Esc><Esc>", "--today", "12/21/2026"});
        EXPECT_EQ(r.code, 2) << c.program << " " << (c.file ? c.file : "") << r.err;
        // The path must keep the spelling on disk: the fourth row expects "the parameters file
        // '<home>/sysparms.idx'", in lower case.
        const std::string named = c.message + (c.file ? (home / c.file).string() : home.string()) + "'";
        EXPECT_NE(r.err.find(named), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Permission denied"), std::string::npos) << r.err;
        fs::permissions(home, fs::perms(0777));
        std::size_t entries = 0;
        for (const auto& e : fs::directory_iterator(home)) {
            ++entries;
            EXPECT_EQ(read_host_file(e.path()), bytes) << e.path();
        }
        // A log, lock or other file made before the refusal would raise the count above the one
        // file put there, or above zero.
        EXPECT_EQ(entries, c.file ? 1u : 0u) << c.program;
    }
}

}  // namespace
