// The runs over the security list with one job and with eight: the unattended printout,
// every report of the menu (printed and on the screen), twdump --all and twdump
// --track-record come out byte for byte the same, and Esc still stops a run with eight.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/host_run.h"

namespace fs = std::filesystem;
using tw::testing::read_host_file;
using tw::testing::run_program;
using tw::testing::RunResult;
using tw::testing::TempDir;

namespace {

const fs::path BUILD = TW_BUILD_DIR;
constexpr const char* TODAY = "12/19/2026";

// The demo home, made once for the whole test program; each run works in a copy.
const fs::path& demo_home() {
    static TempDir dir("twjobs");
    static const fs::path home = [] {
        const fs::path h = dir.path / "demo";
        const RunResult r = run_program(BUILD / "trendwright", {"--demo", "--home", h.string(), "--backend",
                                                                "headless", "--today", TODAY, "--keys", "<Esc>"});
        EXPECT_EQ(r.code, 0) << r.err;
        return h;
    }();
    return home;
}

// What a run leaves to compare: its exit code, the print jobs in name order, the last
// screen (and its picture in a graphics mode).
struct Outcome {
    int code = -1;
    std::string err;
    std::vector<std::string> jobs;
    std::string screen;
    std::string picture;
};

Outcome run_in_copy(const TempDir& dir, const std::string& name, const std::vector<std::string>& dos_arguments,
                    const std::string& keys, const std::string& jobs) {
    const fs::path home = dir.path / name;
    fs::copy(demo_home(), home, fs::copy_options::recursive);
    const fs::path dump = dir.path / (name + ".txt");
    std::vector<std::string> args = {"--home", home.string(), "--backend",     "headless",   "--today",
                                     TODAY,    "--time",      "10:00:00",      "--keys",     keys,
                                     "--jobs", jobs,          "--screen-dump", dump.string()};
    args.insert(args.end(), dos_arguments.begin(), dos_arguments.end());
    const RunResult r = run_program(BUILD / "trendwright", args);
    Outcome o;
    o.code = r.code;
    o.err = r.err;
    std::vector<fs::path> spooled;
    if (fs::is_directory(home / "PRINT"))
        for (const auto& e : fs::directory_iterator(home / "PRINT"))
            if (e.path().extension() == ".prn") spooled.push_back(e.path());
    std::sort(spooled.begin(), spooled.end());
    for (const fs::path& job : spooled) o.jobs.push_back(read_host_file(job));
    o.screen = read_host_file(dump);
    fs::path png = dump;
    png += ".png";
    o.picture = read_host_file(png);
    return o;
}

struct RunCase {
    const char* name;
    std::vector<std::string> dos_arguments;
    std::string keys;
    bool prints;  // the run ends with a printout to compare
};

const std::string DOWN = "<Down>";
std::string item(int downs) {
    std::string keys = "R";
    for (int i = 0; i < downs; ++i) keys += DOWN;
    return keys + "<Enter>";
}

TEST(RatingJobs, EveryRunOverTheListIsTheSameWithOneJobAndWithEight) {
    const std::vector<RunCase> cases = {
        {"unattended", {"TELE", "2", "3", "0"}, "<Esc><Esc>", true},
        {"expert-print", {}, item(0) + "P", true},
        {"expert-screen", {}, item(0) + "S<PgDn><PgDn><PgDn><PgDn>", false},
        {"action-print", {}, item(1) + "P", true},
        {"action-screen", {}, item(1) + "S", false},
        {"long-print", {}, item(5) + "P", true},
        {"long-screen", {}, item(5) + "S<PgDn><PgDn><PgDn><PgDn><PgDn><PgDn>", false},
        {"review-print", {}, item(6) + "P", true},
        {"review-screen", {}, item(6) + "S<PgDn>", false},
        {"track-print", {}, item(8) + "<Enter><Enter>P", true},
        {"track-screen", {}, item(8) + "<Enter><Enter>S<PgDn>", false},
    };
    TempDir dir("twjobs-run");
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome one = run_in_copy(dir, std::string(c.name) + "-1", c.dos_arguments, c.keys, "1");
        const Outcome eight = run_in_copy(dir, std::string(c.name) + "-8", c.dos_arguments, c.keys, "8");
        EXPECT_TRUE(one.code == 0 || one.code == 3) << one.code << " " << one.err;
        EXPECT_EQ(one.code, eight.code) << eight.err;
        if (c.prints) {
            ASSERT_FALSE(one.jobs.empty());
            EXPECT_GT(one.jobs.front().size(), 200u);
        }
        EXPECT_EQ(one.jobs, eight.jobs);
        ASSERT_FALSE(one.screen.empty());
        EXPECT_EQ(one.screen, eight.screen);
        EXPECT_EQ(one.picture, eight.picture);
    }
}

TEST(RatingJobs, EscTypedAheadStillStopsARunOfEightJobs) {
    TempDir dir("twjobs-esc");
    // Esc found during the run: no report, the menu again (the script then runs out).
    for (const int downs : {0, 1, 6, 8}) {
        SCOPED_TRACE(downs);
        // The track record (8) first takes its range: Enter twice for the default one.
        const std::string range = downs == 8 ? "<Enter><Enter>" : "";
        const Outcome o = run_in_copy(dir, "esc-" + std::to_string(downs), {},
                                      item(downs) + range + "<ahead><Esc>", "8");
        EXPECT_EQ(o.code, 3) << o.err;
        EXPECT_TRUE(o.jobs.empty());
        EXPECT_NE(o.screen.find("Reports on"), std::string::npos) << o.screen;
    }
}

TEST(RatingJobs, TwdumpWritesTheSameRowsWithOneJobAndWithEight) {
    const std::vector<std::vector<std::string>> dumps = {
        {"--all"},
        {"--all", "--format", "json"},
        {"--track-record"},
        {"--track-record", "--summary"},
        // Dates before the securities have 166 days: the shorter histories too.
        {"--track-record", "--from", "01/03/2025", "--to", "06/02/2025", "--format", "json"},
    };
    TempDir dir("twjobs-dump");
    fs::copy(demo_home(), dir.path / "home", fs::copy_options::recursive);
    const std::string home = (dir.path / "home").string();
    for (const auto& dump : dumps) {
        SCOPED_TRACE(dump.front() + " " + dump.back());
        std::vector<std::string> args = {"--home", home, "--market", "12/18/2026"};
        args.insert(args.end(), dump.begin(), dump.end());
        std::vector<std::string> one = args, eight = args;
        one.insert(one.end(), {"--jobs", "1"});
        eight.insert(eight.end(), {"--jobs", "8"});
        const RunResult a = run_program(BUILD / "twdump", one);
        const RunResult b = run_program(BUILD / "twdump", eight);
        // TW_JOBS sets the same as --jobs.
        const RunResult c = run_program(BUILD / "twdump", args, {{"TW_JOBS", "3"}});
        ASSERT_EQ(a.code, 0) << a.err;
        EXPECT_GT(a.out.size(), 1000u);
        EXPECT_EQ(a.out, b.out);
        EXPECT_EQ(a.out, c.out);
    }
    // A number of jobs outside 1 to 256 is refused.
    for (const char* jobs : {"0", "257", "many"}) {
        const RunResult r = run_program(BUILD / "twdump",
                                        {"--home", home, "--market", "12/18/2026", "--all", "--jobs", jobs});
        EXPECT_EQ(r.code, 2) << jobs;
        const RunResult t = run_program(
            BUILD / "trendwright", {"--home", home, "--backend", "headless", "--keys", "<Esc>", "--jobs", jobs});
        EXPECT_EQ(t.code, 2) << jobs;
    }
}

// Files the workers do not read themselves: one stored under a name in small letters (the
// DOS way finds it ignoring case) and one that ends before the market date's block (the
// load extends it with zero blocks). Both are rated as with one job, and the files end up
// byte for byte the same.
TEST(RatingJobs, FilesFoundIgnoringCaseAndShortFilesAreTheSameWithEightJobs) {
    TempDir dir("twjobs-files");
    std::vector<std::string> outputs;
    std::vector<std::string> short_files;
    for (const char* jobs : {"1", "8"}) {
        const fs::path home = dir.path / (std::string("home-") + jobs);
        fs::copy(demo_home(), home, fs::copy_options::recursive);
        const fs::path data = home / "ORV" / "DATA";
        fs::rename(data / "ALDN.DAT", data / "aldn.dat");
        // ARCL keeps its header and its first three record blocks only.
        fs::resize_file(data / "ARCL.DAT", 4 * 512 + 100);
        const RunResult r = run_program(
            BUILD / "twdump", {"--home", home.string(), "--market", "12/18/2026", "--all", "--jobs", jobs});
        ASSERT_EQ(r.code, 0) << r.err;
        outputs.push_back(r.out);
        short_files.push_back(read_host_file(data / "ARCL.DAT"));
    }
    EXPECT_EQ(outputs[0], outputs[1]);
    const size_t aldn = outputs[0].find("\nALDN,");
    ASSERT_NE(aldn, std::string::npos);
    EXPECT_NE(outputs[0].substr(aldn, outputs[0].find('\n', aldn + 1) - aldn).find(",ok,"), std::string::npos);
    EXPECT_GT(short_files[0].size(), 4u * 512 + 100);  // extended up to the market date's block
    EXPECT_EQ(short_files[0].size() % 512, 0u);
    EXPECT_EQ(short_files[0], short_files[1]);
}

}  // namespace
