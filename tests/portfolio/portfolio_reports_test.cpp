// The "Check Stop Loss" and "Profit Manager" printouts byte for byte against golden
// files for two accounts whose first spans a page break, with an account list entry
// whose code is no account code; the report without accounts; Esc between accounts.
//
// Golden files are tests/portfolio/golden/*.prn; after a deliberate change of a layout
// they are written again by running with TW_UPDATE_GOLDEN=1 (and then read by eye).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/printer_port.h"
#include "portfolio/portfolio_reports.h"
#include "portfolio_fixture.h"
#include "printing/printer.h"
#include "support/golden_file.h"
#include "support/headless_printing.h"
#include "support/temp_home.h"
#include "tui/colours.h"

namespace tw {
namespace {

const DayNumber MARKET = parse_date_text("06/14/24");

void expect_golden(const std::string& name, const std::string& bytes) {
    testing::expect_golden(testing::golden_path(__FILE__, name), bytes);
}

std::vector<std::string> lines_of(const std::string& bytes) { return testing::split_lines(bytes); }

class PortfolioReports : public testing::PrintoutTest {
protected:
    // ALPHA (90/50/10): 50 longs bought at 20 with a highest close of 30 (stop 25), most
    // of them now below the stop; one dated after the market date, one not active.
    // B2 (80/25/20): two short sales, a long, and a damaged record. BAD-1 is no account
    // code and is passed over.
    void write_fixture() {
        testing::write_accounts({{"ALPHA", "Growth account", "First Street Brokers", "90", "50", "10"},
                                 {"B2", "Retirement", "Harbor Securities", "80", "25", "20"},
                                 {"BAD-1", "Damaged entry", "Nobody", "90", "50", "10"}});
        const char* tickers[4] = {"ALCO", "BETA", "CORE", "DYNA"};
        std::vector<TransactionRecord> alpha;
        for (int i = 0; i < 50; ++i) {
            const bool hold = i % 16 == 5;
            const float current = hold ? 26.0f : 24.0f - 0.5f * static_cast<float>(i % 4);
            TransactionRecord r = testing::position("03/01/24", 'B', tickers[i % 4], 10 * (i + 1), 20, current, 30,
                                                    19);
            r.trade_date = static_cast<DayNumber>(r.trade_date + i);
            if (i == 20) r.trade_date = static_cast<DayNumber>(MARKET + 3);
            if (i == 30) r.status = 'I';
            alpha.push_back(r);
        }
        testing::write_transactions("ALPHA", alpha);
        TransactionRecord damaged = testing::position("06/14/24", 'B', "ODD", 0, 5, 5, 5, 5);
        damaged.total = 0xFFFFFFF0u;
        damaged.trade_date = 0;
        testing::write_transactions("B2",
                                    {testing::position("05/01/24", 'S', "EPSI", 50, 30, 26, 30, 20),
                                     testing::position("05/02/24", 'S', "FRAM", 40, 30, 28, 30, 20),
                                     testing::position("05/03/24", 'B', "GAMA", 100, 10, 7.5f, 11, 9), damaged});
    }
};

TEST_F(PortfolioReports, StopLossPrintout) {
    write_fixture();
    print_stop_loss_report(system_settings.data_path, MARKET);
    const std::string bytes = printer_memory_bytes();
    expect_golden("stop_loss.prn", bytes);
    const std::vector<std::string> lines = lines_of(bytes);
    // Page 1 ends after its 51st line; page 2 starts with the header and the heading.
    ASSERT_GT(lines.size(), 60u);
    EXPECT_EQ(lines[51].substr(0, 1), "\f");
    EXPECT_NE(lines[51].find("Page 2"), std::string::npos);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\f'), 2);
    EXPECT_EQ(bytes.find("(continued)"), std::string::npos);
    EXPECT_EQ(bytes.find("Damaged entry"), std::string::npos);
    EXPECT_NE(home.read_file("COMM.ER").find("\"BAD-1\" is not an account code"), std::string::npos);
}

TEST_F(PortfolioReports, ProfitManagerPrintout) {
    write_fixture();
    print_portfolio_report(system_settings.data_path, MARKET);
    const std::string bytes = printer_memory_bytes();
    expect_golden("portfolio.prn", bytes);
    const std::vector<std::string> lines = lines_of(bytes);
    ASSERT_GT(lines.size(), 70u);
    EXPECT_EQ(lines[51].substr(0, 1), "\f");
    EXPECT_NE(lines[57].find("(continued)"), std::string::npos);
    EXPECT_NE(bytes.find("PORTFOLIO TOTAL"), std::string::npos);
    EXPECT_EQ(bytes.find("Damaged entry"), std::string::npos);
}

TEST_F(PortfolioReports, NoAccountsSendsOnlyTheReset) {
    print_portfolio_report(system_settings.data_path, MARKET);
    EXPECT_EQ(printer_memory_bytes(true), "\x1b@");
    print_stop_loss_report(system_settings.data_path, MARKET);
    EXPECT_EQ(printer_memory_bytes(true), "\x1b@");
}

TEST_F(PortfolioReports, EscStopsAfterTheCurrentAccount) {
    start("<ahead><Esc>");
    write_fixture();
    print_portfolio_report(system_settings.data_path, MARKET);
    const std::string bytes = printer_memory_bytes();
    EXPECT_NE(bytes.find("ALPHA"), std::string::npos);
    EXPECT_EQ(bytes.find("Retirement"), std::string::npos);
    EXPECT_EQ(bytes.find("PORTFOLIO TOTAL"), std::string::npos);
    EXPECT_EQ(bytes.back(), '\f');
}

}  // namespace
}  // namespace tw
