// The Telephone Update Portfolio item as a person runs it on the demo home: trendwright
// hands over to tele.exe, which imports only the held tickers, brings both demo accounts
// up to date with the new days, logs it in COMM.ER and starts trendwright again; the
// Stop Loss Display then shows the new prices.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "storage/calendar.h"
#include "support/host_run.h"

namespace fs = std::filesystem;
using tw::testing::read_host_file;
using tw::testing::run_program;
using tw::testing::RunResult;
using tw::testing::TempDir;
using tw::testing::write_host_file;

namespace {

const fs::path BUILD = TW_BUILD_DIR;

// The 64-byte transaction records of an account's data file (record 1 at offset 0).
std::vector<std::string> transactions(const fs::path& file) {
    const std::string bytes = read_host_file(file);
    std::vector<std::string> records;
    for (size_t at = 0; at + 64 <= bytes.size(); at += 64)
        if (bytes[at + 32] == 'A') records.push_back(bytes.substr(at, 64));
    return records;
}

std::string ticker_of(const std::string& record) { return record.substr(4, record.find('\0', 4) - 4); }
int s16(const std::string& r, size_t at) {
    return static_cast<int16_t>(static_cast<uint8_t>(r[at]) | static_cast<uint8_t>(r[at + 1]) << 8);
}

TEST(PortfolioRoundTrip, PortfolioItemImportsHeldTickersAndUpdatesTheAccounts) {
    ASSERT_TRUE(fs::exists(BUILD / "tele.exe"));
    TempDir home;
    const std::string h = home.path.string();
    const RunResult demo = run_program(BUILD / "trendwright", {"--demo", "--home", h, "--backend", "headless",
                                                               "--today", "12/19/2026", "--keys", "<Esc>"});
    ASSERT_EQ(demo.code, 0) << demo.err;
    const std::vector<std::string> grow = transactions(home.path / "ORV/DATA/PFTGROW.DAT");
    const std::vector<std::string> ira = transactions(home.path / "ORV/DATA/PFTIRA.DAT");
    ASSERT_EQ(grow.size() + ira.size(), 12u);
    const std::string held = ticker_of(grow.front());
    // Priced at the demo data's last day, the trading day before today's (its inbox
    // holds today's).
    EXPECT_EQ(s16(grow.front(), 45), tw::parse_date_text("12/17/26"));

    fs::create_directories(home.path / "INBOX");
    write_host_file(home.path / ("INBOX/" + held + ".CSV"),
                    "Date,Open,High,Low,Close,Volume\n"
                    "2026-12-21,10,12,9,11,100000\n"
                    "2026-12-22,11,13,10,12,100000\n");
    write_host_file(home.path / "INBOX/NOTHELD.CSV", "Date,High,Low,Close\n2026-12-21,2,1,1.5\n");
    const std::string log_before = read_host_file(home.path / "COMM.ER");

    // Telephone Update, Portfolio; after the way back, Esc, the Profit Manager report,
    // then the Stop Loss Display of the first account (its code typed at the prompt).
    const fs::path dump = home.path / "screen.txt";
    const RunResult r = run_program(BUILD / "trendwright",
                                    {"--home", h, "--backend", "headless", "--today", "12/23/2026", "--keys",
                                     "TP<Esc>RP<Esc>PSGROW<Enter>", "--screen-dump", dump.string()});
    EXPECT_EQ(r.code, 3) << r.err;  // the script ran out on the stop-loss display

    EXPECT_TRUE(fs::exists(home.path / ("INBOX/DONE/" + held + ".CSV")));
    EXPECT_TRUE(fs::exists(home.path / "INBOX/NOTHELD.CSV"));
    const std::string record = transactions(home.path / "ORV/DATA/PFTGROW.DAT").front();
    EXPECT_EQ(ticker_of(record), held);
    EXPECT_EQ(s16(record, 45), tw::parse_date_text("12/22/26"));
    EXPECT_EQ(static_cast<uint8_t>(record[33]), 12);  // the close of 12/22 as the current price
    const std::string added = read_host_file(home.path / "COMM.ER").substr(log_before.size());
    EXPECT_NE(added.find("Portfolio GROW: "), std::string::npos) << added;
    EXPECT_NE(added.find("Portfolio IRA: "), std::string::npos) << added;
    EXPECT_NE(added.find("market date 12/23/26"), std::string::npos) << added;

    std::string printed;
    for (const auto& e : fs::directory_iterator(home.path / "PRINT")) printed += read_host_file(e.path());
    EXPECT_NE(printed.find("Profit Manager Portfolio"), std::string::npos);
    EXPECT_NE(printed.find("PORTFOLIO TOTAL"), std::string::npos);
    EXPECT_NE(printed.find("12/23/26"), std::string::npos);  // the market date of the restart

    const std::string screen = read_host_file(dump);
    EXPECT_NE(screen.find("Profit Manager - Stop Loss Analysis"), std::string::npos) << screen;
    EXPECT_NE(screen.find("1000"), std::string::npos) << screen;
    EXPECT_NE(screen.find(held), std::string::npos) << screen;
}

}  // namespace
