// Every maintenance action and print job says on the prompt row what it did, and every
// refused date says why: the whole program on a copy of the demo home for each row, the
// screen dumped where the key script ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/host_run.h"
#include "support/screen_lines.h"

namespace fs = std::filesystem;
using tw::testing::read_host_file;
using tw::testing::run_program;
using tw::testing::TempDir;

namespace {

const fs::path BUILD = TW_BUILD_DIR;
// A Saturday: the market date is Friday 12/18/26, the demo's data end on 12/17/26.
const char* const TODAY = "12/19/2026";

// Row 24 of the dump, without the blanks around it.
std::string prompt_row(const fs::path& dump) {
    const auto lines = tw::testing::screen_lines(read_host_file(dump));
    if (lines.size() < 25) return "";
    std::string s;
    for (char32_t c : lines[24]) s += c < 128 ? static_cast<char>(c) : '?';
    const size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

class ResultLines : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(BUILD / "KLV.MSG")) << "build the klv_msg target first";
        const auto made = run_program(BUILD / "trendwright", {"--demo", "--home", demo.path.string(), "--backend",
                                                              "headless", "--today", TODAY, "--keys", "<Esc>"});
        ASSERT_EQ(made.code, 0) << made.err;
    }
    // The prompt row after `keys` on a fresh copy of the demo home (kept in `home`).
    std::string after(const std::string& keys) {
        home = std::make_unique<TempDir>("twresult");
        fs::copy(demo.path, home->path, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        const fs::path dump = home->path / "screen.txt";
        const auto r = run_program(BUILD / "trendwright",
                                   {"--home", home->path.string(), "--backend", "headless", "--today", TODAY,
                                    "--keys", keys, "--screen-dump", dump.string()});
        EXPECT_EQ(r.code, 3) << keys << r.err;
        return prompt_row(dump);
    }
    TempDir demo{"twdemo"};
    std::unique_ptr<TempDir> home;
};

TEST_F(ResultLines, EachMaintenanceActionSaysWhatItDid) {
    const struct {
        const char* what;
        const char* keys;
        const char* line;
    } rows[] = {
        {"price data", "FPALDN<Enter>121726<Enter><Enter><Enter><Enter>",
         "ALDN 12/17/26: high, low, close and volume stored"},
        {"split", "FFALDN<Enter>1217262<Enter>Y", "Split ALDN: 526 days adjusted"},
        {"reduction of one file", "FRNALDN<Enter>010126Y", "Reduced ALDN: first date 12/31/25, 252 days kept"},
        {"reduction of every file", "FRY010126Y", "Reduced 47 files to first date 12/31/25"},
        {"symbol change", "FTALDN<Enter>NEWT<Enter><Enter>Y", "Ticker ALDN changed to NEWT"},
        {"status change", "FCAY", "Status Active given to 50 securities"},
        {"include new data files", "FI", "Security list made again from the price files: 50 securities listed"},
        {"update portfolio", "PUGROW<Enter>", "Portfolio GROW: 7 of 7 open transactions updated"},
    };
    for (const auto& row : rows) EXPECT_EQ(after(row.keys), row.line) << row.what;
}

TEST_F(ResultLines, ARefusedDateSaysWhy) {
    const struct {
        const char* what;
        const char* keys;
        const char* line;
    } rows[] = {
        {"price data, after the market date", "FPALDN<Enter>122126",
         "12/21/26 is after the market date 12/18/26."},
        {"price data, a Sunday", "FPALDN<Enter>121326", "12/13/26 is not a trading day."},
        {"price data, before the file", "FPALDN<Enter>010120",
         "01/01/20 is before the file's first date 12/11/24."},
        {"split, after the file", "FFALDN<Enter>122126", "12/21/26 is after the file's last date 12/17/26."},
        {"split, before the file", "FFALDN<Enter>010120", "01/01/20 is before the file's first date 12/11/24."},
        {"reduction of every file", "FRY010127", "01/01/27 is after the market date 12/18/26."},
        {"security list", "FMNEWX<Enter>New X<Enter>S<Enter><Enter><Enter>NA122126",
         "12/21/26 is after the market date 12/18/26."},
    };
    for (const auto& row : rows) EXPECT_EQ(after(row.keys), row.line) << row.what;
}

TEST_F(ResultLines, EachPrintJobSaysWhereItWent) {
    const struct {
        const char* keys;
        const char* line;
    } rows[] = {
        {"R<Enter>P", "Expert Analysis printed to PRINT/20261219-001.prn"},
        {"RAP", "Action List printed to PRINT/20261219-001.prn"},
        {"RM", "Master Security List printed to PRINT/20261219-001.prn"},
        {"RP", "Profit Manager printed to PRINT/20261219-001.prn"},
        {"RLP", "Long Expert List printed to PRINT/20261219-001.prn"},
        {"RRP", "Review Signals printed to PRINT/20261219-001.prn"},
        {"RC", "Check Stop Loss printed to PRINT/20261219-001.prn"},
        {"RSALDN<Enter>", "Chart of ALDN printed to PRINT/20261219-001.prn"},
        {"RSZZZZ<Enter>", "No price file for ZZZZ in the data folder."},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(after(row.keys), row.line) << row.keys;
        // The job the line names is there, finished.
        const std::string said = row.line;
        const size_t at = said.find("PRINT/");
        if (at != std::string::npos) {
            EXPECT_TRUE(fs::exists(home->path / said.substr(at))) << said;
        }
    }
}

// Two charts in a row: two finished jobs, each complete (its page ended by a form feed)
// while the screen still asks for the next ticker.
TEST_F(ResultLines, EachChartIsAJobOfItsOwn) {
    EXPECT_EQ(after("RSALDN<Enter>BRKW<Enter>"), "Chart of BRKW printed to PRINT/20261219-002.prn");
    for (const char* job : {"PRINT/20261219-001.prn", "PRINT/20261219-002.prn"}) {
        const std::string bytes = read_host_file(home->path / job);
        ASSERT_FALSE(bytes.empty()) << job;
        EXPECT_NE(bytes.find('\f'), std::string::npos) << job;
    }
    EXPECT_FALSE(fs::exists(home->path / "PRINT/20261219-003.prn"));
    // Each job the same chart bytes a chart printed alone gives.
    const std::string second = read_host_file(home->path / "PRINT/20261219-002.prn");
    after("RSBRKW<Enter>");
    EXPECT_EQ(read_host_file(home->path / "PRINT/20261219-001.prn"), second);
}

// A data folder that cannot be read is said once, in words, where a screen needs it.
TEST_F(ResultLines, AnUnreadableDataFolderIsSaid) {
    fs::rename(demo.path / "ORV/DATA", demo.path / "ORV/DATA.gone");
    for (const char* keys : {"R<Enter>", "S", "FP", "RS", "PC"})
        EXPECT_EQ(after(keys), "The data folder C:\\ORV\\DATA\\ cannot be read (see System Parameters).") << keys;
}

}  // namespace
