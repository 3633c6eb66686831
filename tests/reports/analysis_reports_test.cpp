// The expert analysis, long expert list, action list and signal review on a small
// database made by the test: printouts byte for byte against golden files, the ranking
// rules, the screen pages and their keys, Esc during a run and during printing.
//
// Golden files are tests/reports/golden/*.prn; after a deliberate change of a layout
// they are written again by running with TW_UPDATE_GOLDEN=1 (and then read by eye).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/history.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/printer_port.h"
#include "printing/printer.h"
#include "report_fixture.h"
#include "reports/action_list.h"
#include "reports/expert_analysis.h"
#include "reports/report_common.h"
#include "reports/security_rating.h"
#include "reports/signal_review.h"
#include "support/golden_file.h"
#include "support/headless_printing.h"
#include "support/price_notation_scope.h"
#include "support/temp_home.h"
#include "tui/colours.h"

namespace tw {
namespace {

const DayNumber DATA_END = parse_date_text("06/14/24");
// An earlier market date: the reports read the files only up to it.
const DayNumber MARKET = parse_date_text("05/16/24");

std::string golden_path(const std::string& name) { return testing::golden_path(__FILE__, name); }

using testing::split_lines;

// Compares the bytes with the golden file of this folder (or writes it when asked).
void expect_golden(const std::string& name, const std::string& bytes) {
    testing::expect_golden(golden_path(name), bytes);
}

class AnalysisReports : public testing::PrintoutTest {
protected:
    void with_fixture(const std::string& keys) {
        start(keys);
        testing::write_fixture(DATA_END);
    }
    std::string screen() { return platform_screen_text(); }
    std::string screen_row(int row) { return split_lines(screen())[static_cast<size_t>(row)]; }
};

TEST_F(AnalysisReports, ExpertAnalysisPrintout) {
    with_fixture("P");
    const int open_before = dos_open_handle_count();
    // 12 analysed: GHOST and BLANKY cannot be loaded, INACT and NOVBND are not analysed.
    EXPECT_EQ(run_expert_analysis(system_settings.data_path, 0, 1, MARKET), 12);
    EXPECT_EQ(dos_open_handle_count(), open_before);
    const std::string bytes = printer_memory_bytes();
    expect_golden("expert_analysis.prn", bytes);
    // What the golden file must show, independently of its exact figures.
    EXPECT_EQ(bytes.rfind("\x1b@", 0), 0u);
    EXPECT_EQ(bytes.find("GHOST"), std::string::npos);
    EXPECT_EQ(bytes.find("BLANKY"), std::string::npos);
    EXPECT_EQ(bytes.find("INACT"), std::string::npos);
    EXPECT_NE(bytes.find(format_date_text(MARKET)), std::string::npos);
    // Section 4 (no "SP" security) has its title followed straight by section 5's page end.
    EXPECT_NE(bytes.find("Special Interest Group" + std::string(79 - 29 - 22, ' ') + "\r\n" +
                         std::string(79, ' ') + "\r\n\f"),
              std::string::npos);
    // The twins tie: TWINA, stored first in key order, comes first in every section.
    const size_t a = bytes.find("TWINA"), b = bytes.find("TWINB");
    ASSERT_NE(a, std::string::npos);
    EXPECT_LT(a, b);
    EXPECT_EQ(b - a, 80u + 1u);  // the very next line
    // Two pages, each ended by a form feed.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\f'), 2);
}

TEST_F(AnalysisReports, LongExpertListPrintout) {
    with_fixture("p");
    EXPECT_EQ(run_expert_analysis(system_settings.data_path, 1, 1, MARKET), 12);
    const std::string bytes = printer_memory_bytes();
    expect_golden("long_expert_list.prn", bytes);
    EXPECT_NE(bytes.find("Long Expert List"), std::string::npos);
    EXPECT_NE(bytes.find("Downside Rating"), std::string::npos);
}

TEST_F(AnalysisReports, ActionListAndSignalReviewPrintouts) {
    with_fixture("P");
    EXPECT_EQ(run_action_list(system_settings.data_path, 1, MARKET), 3);
    expect_golden("action_list.prn", printer_memory_bytes(true));

    start("P");
    testing::write_fixture(DATA_END);
    EXPECT_EQ(run_signal_review(system_settings.data_path, MARKET), 2);
    const std::string review = printer_memory_bytes();
    expect_golden("signal_review.prn", review);
    EXPECT_NE(review.find("Confirmed signal effectiveness" + std::string(74 - 6 - 30, ' ') + "None"),
              std::string::npos);
}

TEST_F(AnalysisReports, SignalReviewWithAConfirmedSignal) {
    // On 05/31/24 MIKE's up signal of May 20 is confirmed by the phase turn of May 29 and
    // gains 1% from the confirmation's close; HOTEL's up signal of May 21 is not
    // confirmed, loses 5% from the signal day's close and stays out of the effectiveness.
    with_fixture("P");
    EXPECT_EQ(run_signal_review(system_settings.data_path, parse_date_text("05/31/24")), 2);
    auto line = [](std::initializer_list<std::pair<int, std::string>> fields) {
        std::string s(79, ' ');
        for (const auto& [column, text] : fields) s.replace(static_cast<size_t>(column), text.size(), text);
        return s + "\r\n";
    };
    const std::string want =
        "\x1b@" + line({{32, "ORV Trendwright"}}) + line({{33, "Signal Review"}, {71, "Page "}, {76, "1"}}) +
        line({{36, "05/31/24"}}) + line({}) +
        line({{6, "Ticker  Signal ER   Date    Price      Confirm Price      Current  Gain %"}}) +
        line({{6, "HOTEL"}, {15, "UP"}, {21, "99"}, {26, "May 21"}, {34, "13 13/16"}, {64, "13"}, {74, "-5"}}) +
        line({{6, "MIKE"},
              {15, "UP"},
              {21, "98"},
              {26, "May 20"},
              {34, "74 1/2"},
              {45, "May 29"},
              {53, "74 3/4"},
              {64, "75 1/2"},
              {74, " 1"}}) +
        line({}) + line({{6, "Confirmed signal effectiveness"}, {75, "100"}}) + "\f";
    EXPECT_EQ(printer_memory_bytes(), want);
}

TEST_F(AnalysisReports, UnattendedRunSendsBothReportsOnOnePrinterStart) {
    with_fixture("");  // no key is ever read
    EXPECT_EQ(run_expert_analysis(system_settings.data_path, 0, 0, MARKET), 12);
    // The action list takes every security's results from the expert analysis's pass.
    const long rated = security_ratings_computed();
    EXPECT_EQ(run_action_list(system_settings.data_path, 0, MARKET), 3);
    EXPECT_EQ(security_ratings_computed(), rated);
    std::ifstream e(golden_path("expert_analysis.prn"), std::ios::binary);
    std::ifstream a(golden_path("action_list.prn"), std::ios::binary);
    std::stringstream expert, action;
    expert << e.rdbuf();
    action << a.rdbuf();
    // The action list does not reset the printer again.
    EXPECT_EQ(printer_memory_bytes(), expert.str() + action.str().substr(2));
}

TEST_F(AnalysisReports, MenuRunsShareRatingsUntilTheDataOrTheirSettingsChange) {
    // Each change must make the next run analyse again; its printout is then what a run
    // from an empty store prints.
    struct Change {
        const char* what;
        std::function<void()> apply;
        DayNumber action_market;
        bool analyses_again;
    };
    const DayNumber other_market = parse_date_text("05/20/24");  // MIKE turns up
    const std::vector<Change> changes = {
        {"nothing", [] {}, MARKET, false},
        {"a day written into a price file",
         [] {
             PriceHeader header;
             const int h = open_price_file("C:\\ORV\\DATA\\BETA", &header);
             ASSERT_GE(h, 0);
             EXPECT_EQ(write_day_buffered(h, header.first_date, MARKET, DayRecord{90, 80, 85, 500}), 0);
             EXPECT_EQ(flush_price_file(h), 0);
         },
         MARKET, true},
        {"a price file put in place by a replace",
         [this] {
             home.write_file("ORV/DATA/BETA.NEW", home.read_file("ORV/DATA/ALPHA.DAT"));
             ASSERT_EQ(dos_replace("C:\\ORV\\DATA\\BETA.NEW", "C:\\ORV\\DATA\\BETA.DAT"), 0);
         },
         MARKET, true},
        {"a holiday", [] { holiday_table.day[0] = parse_date_text("05/13/24"); }, MARKET, true},
        {"another market date", [] {}, other_market, true},
    };
    for (const Change& change : changes) {
        with_fixture("PPP");
        EXPECT_EQ(run_expert_analysis(system_settings.data_path, 0, 1, MARKET), 12) << change.what;
        change.apply();
        printer_memory_bytes(true);
        const long rated = security_ratings_computed();
        run_action_list(system_settings.data_path, 1, change.action_market);
        const std::string shared = printer_memory_bytes(true);
        EXPECT_EQ(security_ratings_computed() > rated, change.analyses_again) << change.what;
        forget_security_ratings();
        run_action_list(system_settings.data_path, 1, change.action_market);
        EXPECT_EQ(shared, printer_memory_bytes(true)) << change.what;
        EXPECT_NE(shared, "") << change.what;
    }
}

TEST_F(AnalysisReports, EmptyActionListSendsNothing) {
    start("");
    system_settings.data_path = "C:\\ORV\\DATA\\";
    // No security list at all: nothing analysed, nothing listed, nothing printed.
    EXPECT_EQ(run_action_list(system_settings.data_path, 0, MARKET), 0);
    EXPECT_EQ(printer_memory_bytes(), "");
    EXPECT_FALSE(home.exists("ORV/DATA/SECLIST.IDX"));
    // The expert analysis still prints its headings and empty sections, dated day -2000.
    EXPECT_EQ(run_expert_analysis(system_settings.data_path, 0, 0, MARKET), 0);
    const std::string bytes = printer_memory_bytes();
    EXPECT_NE(bytes.find(format_date_text(REPORT_DATE_NONE)), std::string::npos);
    EXPECT_NE(bytes.find("Dow Jones Industrials - Downside Rating"), std::string::npos);
}

TEST_F(AnalysisReports, ProgressScreenKeepsSkippedSecurityWithoutRatings) {
    with_fixture("<Esc>");
    EXPECT_EQ(run_expert_analysis(system_settings.data_path, 0, 1, MARKET), 12);
    EXPECT_EQ(printer_memory_bytes(), "");
    const std::string s = screen();
    EXPECT_NE(s.find("Expert Analysis"), std::string::npos) << s;
    // Rows from 3 in key order: ALPHA, BETA, BLANKY, DELTA, ECHO, FOXT, GHOST, ...
    const std::string ghost = screen_row(9);
    EXPECT_NE(ghost.find("GHOST"), std::string::npos) << s;
    EXPECT_NE(ghost.find("Ghost Town Realty"), std::string::npos) << s;
    EXPECT_EQ(ghost.find_first_of("0123456789", 52), std::string::npos) << ghost;
    const std::string alpha = screen_row(3);
    EXPECT_NE(alpha.find_first_of("0123456789", 52), std::string::npos) << alpha;
    EXPECT_NE(screen_row(24).find("Press P key to send report to printer or S key"), std::string::npos);
}

TEST_F(AnalysisReports, EscDuringTheRunGivesNoReport) {
    with_fixture("<ahead><Esc>");
    EXPECT_EQ(run_expert_analysis(system_settings.data_path, 0, 1, MARKET), -1);
    EXPECT_EQ(printer_memory_bytes(), "");
    with_fixture("<ahead><Esc>");
    EXPECT_EQ(run_action_list(system_settings.data_path, 1, MARKET), -1);
    with_fixture("<ahead><Esc>");
    EXPECT_EQ(run_signal_review(system_settings.data_path, MARKET), -1);
    EXPECT_EQ(printer_memory_bytes(), "");
}

TEST_F(AnalysisReports, ScreenDisplayPagesAndPrints) {
    struct Case {
        std::string keys;
        const char* title;   // the section shown last
        const char* prompt;  // row 24
    };
    const std::vector<Case> cases = {
        {"S<PgUp><Esc>", "Upside Rating", "Press PgDn key to go to next page, P key to print"},
        {"S<PgDn><PgDn><Esc>", "Volume Accumulation", "PgUp to go to previous page, or P to print."},
        {"S<PgDn><PgDn><PgUp><Esc>", "Price Changes", "PgUp to go to previous page, or P to print."},
        {"S<PgDn><PgDn><PgDn><PgDn><PgDn><PgDn><PgDn><PgDn><Esc>", "Dow Jones Industrials - Downside Rating",
         "Press PgUp key to go to previous page, P key"},
    };
    for (const Case& c : cases) {
        with_fixture(c.keys);
        run_expert_analysis(system_settings.data_path, 0, 1, MARKET);
        EXPECT_NE(screen_row(6).find(c.title), std::string::npos) << c.keys << "\n" << screen();
        EXPECT_NE(screen_row(24).find(c.prompt), std::string::npos) << c.keys << "\n" << screen();
        EXPECT_NE(screen_row(3).find("ticker   op name"), std::string::npos);
        EXPECT_EQ(printer_memory_bytes(), "");
    }
    // The fourth page (no "SP" security) shows its title and no rows.
    with_fixture("S<PgDn><PgDn><PgDn><Esc>");
    run_expert_analysis(system_settings.data_path, 0, 1, MARKET);
    EXPECT_NE(screen_row(6).find("Special Interest Group"), std::string::npos);
    EXPECT_EQ(screen_row(8).find_first_not_of(" \xe2\x94\x82"), std::string::npos) << screen_row(8);

    // P on a page prints the whole report, as from the run's own prompt.
    with_fixture("S<PgDn>P");
    run_expert_analysis(system_settings.data_path, 0, 1, MARKET);
    expect_golden("expert_analysis.prn", printer_memory_bytes());
    EXPECT_NE(screen().find("Print Expert Analysis Report"), std::string::npos);

    // The long list: ten pages of ten.
    with_fixture("S<PgDn><PgDn><PgDn><PgDn><PgDn><Esc>");
    run_expert_analysis(system_settings.data_path, 1, 1, MARKET);
    EXPECT_NE(screen_row(6).find("Downside Rating"), std::string::npos) << screen();
}

TEST_F(AnalysisReports, EscDuringPrintingEndsThePage) {
    // The first key typed ahead is read (and ignored) at the check before page 1; the
    // Esc is found after the first entry.
    with_fixture("P<ahead>x<ahead><Esc>");
    run_expert_analysis(system_settings.data_path, 0, 1, MARKET);
    const std::vector<std::string> lines = split_lines(printer_memory_bytes());
    // Three heading lines, the empty line, the column titles, the title, the empty line
    // and one entry; then the page's form feed and the report's last one.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_NE(lines[5].find("Upside Rating"), std::string::npos);
    EXPECT_EQ(lines[8], "\f\f");
}

TEST(Ranking, InsertRankedKeepsTheBestInOrderAndTies) {
    RankingTable ranking;
    reset_ranking(ranking);
    // Thirteen distinct keys into section 1 of 12: the lowest (1) is dropped.
    for (int k = 1; k <= 13; ++k) insert_ranked(ranking, 1, 12, static_cast<float>(k), 1);
    auto keys = [&ranking](int section, int size) {
        std::vector<float> v;
        for (int i = (section - 1) * size; i < section * size && ranking.slot[i] != -1; ++i)
            v.push_back(ranking.entry[ranking.slot[i]].key);
        return v;
    };
    std::vector<float> want = {13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    EXPECT_EQ(keys(1, 12), want);
    // Equal to the weakest: admitted in its place; below it: not admitted.
    const int weakest = ranking.slot[11];
    EXPECT_EQ(insert_ranked(ranking, 1, 12, 2.0f, 1), weakest);
    EXPECT_EQ(insert_ranked(ranking, 1, 12, 1.5f, 1), -1);
    EXPECT_EQ(keys(1, 12), want);
    // A newcomer equal to an entry goes after it.
    const int first_seven = ranking.slot[6];
    const int second_seven = insert_ranked(ranking, 1, 12, 7.0f, 1);
    EXPECT_EQ(ranking.slot[6], first_seven);
    EXPECT_EQ(ranking.slot[7], second_seven);
    // Sign -1 ranks the most negative first, keeping the key itself; other sections untouched.
    for (float k : {-1.0f, 5.0f, -30.0f, 0.0f}) insert_ranked(ranking, 6, 12, k, -1);
    EXPECT_EQ(keys(6, 12), (std::vector<float>{-30, -1, 0, 5}));
    // Entry numbers are the section's own (60 to 63), in the order of arrival.
    EXPECT_EQ(ranking.slot[60], 62);
    EXPECT_EQ(ranking.slot[63], 61);
    EXPECT_EQ(keys(2, 12), std::vector<float>{});
}

TEST(Ranking, ScaleToRangeAndStarMarks) {
    struct Case {
        float x, largest, smallest;
        int want;
    };
    for (const Case& c : std::vector<Case>{{5, 5, 5, 100},  // one security: 100
                                           {0, 10, 0, 0},
                                           {10, 10, 0, 100},
                                           {2.5f, 10, 0, 25},
                                           {0.04f, 10, 0, 0},  // 0.4 + 0.5 truncates to 0
                                           {0.05f, 10, 0, 1},
                                           {1500, 10, 0, 15000},  // kept out of the range: above 100
                                           {-5, 10, 0, -49}})
        EXPECT_EQ(scale_to_range(c.x, c.largest, c.smallest), c.want) << c.x;
    EXPECT_STREQ(action_star_mark(100), " **");
    EXPECT_STREQ(action_star_mark(98), "  **");
    EXPECT_STREQ(action_star_mark(97), "  *");
    EXPECT_STREQ(action_star_mark(95), "  *");
    EXPECT_STREQ(action_star_mark(94), "");
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

// The signal review in decimal notation: each price right-aligned in the ten columns its
// fraction started on (the current price in nine, so that a blank parts it from a
// negative gain), the same price (its sixteenths are the fraction's), every other column
// as in fractions.
TEST_F(AnalysisReports, SignalReviewInDecimalNotation) {
    with_fixture("P");
    ASSERT_EQ(run_signal_review(system_settings.data_path, parse_date_text("05/31/24")), 2);
    const std::vector<std::string> fractions = split_lines(printer_memory_bytes());
    std::vector<std::string> decimals;
    {
        testing::NotationScope decimal(PriceNotation::decimal);
        start("P");
        testing::write_fixture(DATA_END);
        ASSERT_EQ(run_signal_review(system_settings.data_path, parse_date_text("05/31/24")), 2);
        decimals = split_lines(printer_memory_bytes());
        // HOTEL lost 5%: its current price ends before the blank that the gain's minus
        // follows, on the run screen (row 5) as in print.
        start("<Esc>");
        testing::write_fixture(DATA_END);
        ASSERT_EQ(run_signal_review(system_settings.data_path, parse_date_text("05/31/24")), 2);
        const std::string hotel_row = screen_row(5);
        const size_t ticker = hotel_row.find("HOTEL");  // column 2, after the frame's glyph
        ASSERT_NE(ticker, std::string::npos) << screen();
        EXPECT_EQ(hotel_row.substr(ticker + 62, 12), "  13.0482 -5") << hotel_row;
    }
    for (const std::string& d : decimals) {
        if (d.find("HOTEL") != std::string::npos) {
            EXPECT_EQ(d.substr(64, 12), "  13.0482 -5") << d;
        }
    }
    ASSERT_EQ(decimals.size(), fractions.size());
    int prices = 0;
    for (size_t i = 0; i < fractions.size(); ++i) {
        std::string f = fractions[i], d = decimals[i];
        if (f.size() < 79 || (f.find("HOTEL") == std::string::npos && f.find("MIKE") == std::string::npos)) {
            EXPECT_EQ(d, f) << i;
            continue;
        }
        for (int column : {34, 53, 64}) {
            const std::string fraction = f.substr(static_cast<size_t>(column), 10);
            const std::string decimal = d.substr(static_cast<size_t>(column), 10);
            const size_t start = decimal.find_first_not_of(' ');
            if (start == std::string::npos) {
                EXPECT_EQ(fraction, std::string(10, ' '));
                continue;
            }
            ++prices;
            const std::string number = decimal.substr(start);
            EXPECT_NE(number.find('.'), std::string::npos) << number;
            char back[PRICE_TEXT_SIZE];
            format_price_fraction(std::strtof(number.c_str(), nullptr), back);
            EXPECT_EQ(fraction, std::string(back) + std::string(10 - std::strlen(back), ' ')) << number;
            f.replace(static_cast<size_t>(column), 10, 10, ' ');
            d.replace(static_cast<size_t>(column), 10, 10, ' ');
        }
        EXPECT_EQ(d, f) << i;
    }
    EXPECT_EQ(prices, 5);  // HOTEL's signal and current prices, MIKE's three
}

}  // namespace
}  // namespace tw
