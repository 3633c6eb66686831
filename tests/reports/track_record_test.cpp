// The expert's track record: its ratings against the expert analysis printed for each
// past market date, the forward changes over stored days, and the band table worked out
// by hand.
#include "reports/track_record.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "printing/printer.h"
#include "report_fixture.h"
#include "reports/expert_analysis.h"
#include "reports/track_record_report.h"
#include "support/golden_file.h"
#include "support/headless_printing.h"

namespace tw {
namespace {

const DayNumber DATA_END = parse_date_text("06/14/24");
const DayNumber MARKET = parse_date_text("05/16/24");

std::string trimmed(const std::string& line) {
    const size_t a = line.find_first_not_of(" \r"), b = line.find_last_not_of(" \r");
    return a == std::string::npos ? "" : line.substr(a, b - a + 1);
}

// The rating the printed long expert list gives `ticker` in the section titled `title`.
int printed_rating(const std::string& printout, const std::string& title, const std::string& ticker) {
    bool in_section = false;
    for (const std::string& line : testing::split_lines(printout)) {
        const std::string text = trimmed(line);
        // Both titles are tested, so the other section's title ends the wanted one; a ticker is
        // listed under each, and without the flag the upside figure would be taken for both.
        if (text == "Upside Rating" || text == "Downside Rating") in_section = text == title;
        // The length test has to come first: compare at column 7 and substr at column 55 throw on
        // a line shorter than that. The blank added to the ticker keeps ALPHA from matching a
        // longer symbol that begins the same way.
        if (in_section && line.size() > 60 && line.compare(7, ticker.size() + 1, ticker + " ") == 0)
            return std::stoi(line.substr(55, 3));
    }
    // No rating can be -1, so a ticker absent from the section fails the comparison with a real
    // rating.
    return -1;
}

class TrackRecord : public testing::PrintoutTest {};

TEST_F(TrackRecord, RatingsAreThoseTheExpertAnalysisPrintsForEachDate) {
    testing::write_fixture(DATA_END);
    const std::vector<DayNumber> dates = {parse_date_text("01/19/24"), parse_date_text("03/08/24"), MARKET};
    const std::vector<TrackRecordRow> rows = track_security(*std::make_unique<History>(),
                                                            system_settings.data_path, "ALPHA", dates, MARKET);
    // The loop below pairs rows[i] with dates[i], which needs one row for each date, in the order
    // given.
    ASSERT_EQ(rows.size(), 3u);
    for (size_t i = 0; i < dates.size(); ++i) {
        SCOPED_TRACE(format_date_text(dates[i]));
        EXPECT_EQ(rows[i].date, dates[i]);
        start("P");
        // The analysis runs with the past date as its market date, so both sides of the comparison
        // may use prices up to that day and no later.
        ASSERT_GT(run_expert_analysis(system_settings.data_path, 1, 1, dates[i]), 0);
        const std::string printout = printer_memory_bytes(true);
        EXPECT_EQ(rows[i].upside, printed_rating(printout, "Upside Rating", "ALPHA"));
        EXPECT_EQ(rows[i].downside, printed_rating(printout, "Downside Rating", "ALPHA"));
    }
    // The two older days have all three horizons inside the data up to the market date;
    // the market date itself has none.
    EXPECT_TRUE(rows[0].forward[2].has_value());
    // The stored data go on to 06/14/24, four weeks after the market date. An empty five-day
    // change therefore shows that horizons are cut at the market date, not at the end of the price
    // files.
    EXPECT_FALSE(rows[2].forward[0].has_value());
}

TEST_F(TrackRecord, DaysBeforeTheDataAndSecuritiesTheAnalysisSkipsGiveNoPairs) {
    testing::write_fixture(DATA_END, 200);
    TrackRecordRange range;
    range.from = parse_date_text("01/02/23");  // long before the first stored day
    range.to = MARKET;
    std::vector<TrackRecordRow> rows;
    ASSERT_EQ(compute_track_record(system_settings.data_path, range, MARKET, rows), TrackRecordResult::done);
    // front() and back() below are undefined on an empty vector, so an empty result has to stop
    // the test here.
    ASSERT_FALSE(rows.empty());
    // The reference is ALPHA's own first pair, as ALPHA leads the list; the loop then shows that
    // no other row reaches further back.
    const DayNumber first_stored = rows.front().date;
    for (const TrackRecordRow& r : rows) {
        EXPECT_NE(r.ticker, "GHOST");   // no price file
        EXPECT_NE(r.ticker, "INACT");   // inactive
        EXPECT_NE(r.ticker, "NOVBND");  // a bond
        EXPECT_GE(r.date, first_stored);
    }
    // List order, then date order.
    EXPECT_EQ(rows.front().ticker, "ALPHA");
    EXPECT_EQ(rows.back().ticker, "TWINB");
    // The range includes its last day: a pair dated on the market date is kept although it has no
    // forward change yet.
    EXPECT_EQ(rows.back().date, MARKET);
}

size_t count_of(const std::string& bytes, const std::string& what) {
    size_t n = 0;
    // The search resumes one byte after the last hit, not after its end, so overlapping matches
    // count too: "aa" occurs twice in "aaa".
    for (size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1)) ++n;
    return n;
}

TEST_F(TrackRecord, PrintoutOnBothPrinterKindsAndEscDuringTheRun) {
    testing::write_fixture(DATA_END);
    const TrackRecordRange range = {parse_date_text("02/01/24"), parse_date_text("03/01/24")};
    std::vector<TrackRecordRow> rows;
    ASSERT_EQ(compute_track_record(system_settings.data_path, range, MARKET, rows), TrackRecordResult::done);
    const std::vector<TrackBand> bands = summarise_track_record(rows);
    for (const PrinterKind kind : {PrinterKind::dot_matrix, PrinterKind::laserjet}) {
        start("");
        set_printer_kind(kind);
        ASSERT_TRUE(print_track_record_report(bands, range, static_cast<long>(rows.size()), MARKET));
        clear_printer_kind();
        const std::string bytes = printer_memory_bytes(true);
        EXPECT_NE(bytes.find(format_date_text(MARKET)), std::string::npos);
        EXPECT_NE(bytes.find("Market dates 02/01/24 to 03/01/24"), std::string::npos);
        EXPECT_NE(bytes.find("Market dates 02/01/24 to 03/01/24, " + std::to_string(rows.size()) + " pairs"),
                  std::string::npos);
        EXPECT_NE(bytes.find("Upside rating"), std::string::npos);
        EXPECT_EQ(bytes.back(), '\f');
        if (kind == PrinterKind::laserjet) {
            // 60 bytes a row are 480 dots, the same width as the dot-matrix strips below; 8 strips
            // of 8 rows make the 64 transfers.
            EXPECT_EQ(count_of(bytes, "\x1b*b60W"), 64u);  // eight raster rows a strip
            EXPECT_EQ(count_of(bytes, "\x1bK"), 0u);
        } else {
            // ESC K takes its column count low byte first: 0xE0 + 1 * 256 = 480 columns for each
            // of the 8 strips.
            EXPECT_EQ(count_of(bytes, "\x1bK\xe0\x01"), 8u);
            // The literal is split because a hex escape takes in every hex digit that follows:
            // "\x1b1" would be one character, not ESC and the digit 1. K is no hex digit, so
            // "\x1bK" needs no split.
            EXPECT_LT(bytes.find("\x1b"
                                 "1"),
                      bytes.find("\x1bK"));  // strips 7/72 inch apart,
            EXPECT_GT(bytes.find("\x1b"
                                 "2"),
                      bytes.rfind("\x1bK"));  // then back to text lines
        }
    }

    start("<Enter><Enter><ahead><Esc>");
    // A run broken off returns -1, where a finished one returns its number of pairs, and it must
    // not leave a single byte for the printer.
    EXPECT_EQ(run_track_record(system_settings.data_path, MARKET, 3), -1);
    EXPECT_TRUE(printer_memory_bytes(true).empty());
}

TEST_F(TrackRecord, TheMenuItemRatesTheRangeTypedAndRefusesADayAfterTheMarketDate) {
    testing::write_fixture(DATA_END);
    // A full date field ends its edit. A last date after the market date is refused and
    // typed again; then the range typed is the range rated, and P prints it.
    start("02/01/2406/14/2403/01/24P");
    // The script falls into fields of eight characters: 02/01/24 is the first date, 06/14/24 lies
    // after the market date 05/16/24 and is refused, 03/01/24 takes its place, and P follows.
    const long pairs = run_track_record(system_settings.data_path, MARKET, 3);
    const std::string bytes = printer_memory_bytes(true);
    EXPECT_NE(bytes.find("Market dates 02/01/24 to 03/01/24"), std::string::npos);
    const TrackRecordRange range = {parse_date_text("02/01/24"), parse_date_text("03/01/24")};
    std::vector<TrackRecordRow> rows;
    ASSERT_EQ(compute_track_record(system_settings.data_path, range, MARKET, rows), TrackRecordResult::done);
    EXPECT_EQ(pairs, static_cast<long>(rows.size()));
    // Without this, two empty results would agree and the test would pass with nothing rated.
    EXPECT_GT(pairs, 0);
}

TEST(TrackRecordChart, BarsScaleToTheLargestMeanAndSkipEmptyBands) {
    std::vector<TrackBand> bands(12);
    bands[0].mean[1] = 0.02;
    bands[4].mean[1] = -0.04;
    bands[5].mean[1] = 9.0;  // the baselines are no bars
    bands[10].mean[1] = 0.01;
    double largest = 0;
    // The bars follow the bands with the two "all" entries, 5 and 11, left out, so bars 5 to 9
    // belong to bands 6 to 10. With 30 as the full length and 0.04 as the largest size, 0.02 gives
    // 0.02 / 0.04 * 30 = 15.
    const auto bars = track_chart_bars(bands, 30, largest);
    EXPECT_DOUBLE_EQ(largest, 0.04);
    EXPECT_EQ(bars[0], 15);
    EXPECT_EQ(bars[4], -30);
    EXPECT_EQ(bars[9], 8);  // 7.5 rounds away from zero
    EXPECT_EQ(bars[1], 0);
    // With no mean at all the largest value is 0 and the bars must come out as 0 rather than from
    // a division by it. The same variable is passed again, so its earlier 0.04 has to be
    // overwritten.
    EXPECT_EQ(track_chart_bars(std::vector<TrackBand>(12), 30, largest)[0], 0);
    EXPECT_EQ(largest, 0);
}

TEST(TrackRecordForward, ChangesCountStoredTradingDaysOnly) {
    std::vector<float> closes(70, 0.0f);
    for (size_t i = 0; i < closes.size(); ++i) closes[i] = 10.0f + static_cast<float>(i);
    closes[3] = 0;  // a day without a stored day is not counted
    const ForwardChanges f = forward_changes(closes, 0);
    ASSERT_TRUE(f[0] && f[1] && f[2]);
    EXPECT_DOUBLE_EQ(*f[0], 16.0 / 10.0 - 1.0);  // the fifth stored day after is index 6
    // The gap at index 3 moves each horizon on by one: the 20th stored day after index 0 is index
    // 21 with close 31, the 60th is index 61 with close 71.
    EXPECT_DOUBLE_EQ(*f[1], 31.0 / 10.0 - 1.0);
    EXPECT_DOUBLE_EQ(*f[2], 71.0 / 10.0 - 1.0);
    // After index 40 there are 29 closes left, enough for the 20-day change at index 60 but not
    // for the 60-day one.
    const ForwardChanges late = forward_changes(closes, 40);
    EXPECT_TRUE(late[1].has_value());
    EXPECT_FALSE(late[2].has_value());                        // the data end before 60 stored days
    EXPECT_FALSE(forward_changes(closes, 3)[0].has_value());  // no close on the day itself
}

TEST(TrackRecordSummary, BandTableWorkedOutByHand) {
    auto row = [](int up, int down, std::optional<double> f5, std::optional<double> f20) {
        TrackRecordRow r;
        r.upside = up;
        r.downside = down;
        r.forward = {f5, f20, std::nullopt};
        return r;
    };
    const std::vector<TrackRecordRow> rows = {
        row(85, 10, 0.10, 0.20),    // upside 80-100, downside 0-19
        row(100, 15, -0.02, 0.04),  // 100 belongs to 80-100
        row(19, 80, -0.06, std::nullopt),
        row(20, 99, 0.03, -0.10),
    };
    const std::vector<TrackBand> t = summarise_track_record(rows);
    // Each rating has five bands and then an "all" entry: upside in 0 to 5, downside in 6 to 11.
    ASSERT_EQ(t.size(), 12u);
    const TrackBand& up_low = t[0];
    EXPECT_EQ(track_band_name(up_low), "0-19");
    // Only the rating 19 falls here; the row rated 20 belongs to the next band.
    EXPECT_EQ(up_low.count, 1);
    EXPECT_DOUBLE_EQ(*up_low.mean[0], -0.06);
    EXPECT_DOUBLE_EQ(*up_low.share[0], 0.0);
    EXPECT_FALSE(up_low.mean[1].has_value());  // its one pair has no 20-day change
    EXPECT_EQ(t[2].count, 0);                  // 40-59: empty cells
    EXPECT_FALSE(t[2].mean[0].has_value() || t[2].share[0].has_value());
    const TrackBand& up_high = t[4];
    EXPECT_EQ(track_band_name(up_high), "80-100");
    EXPECT_EQ(up_high.count, 2);
    EXPECT_DOUBLE_EQ(*up_high.mean[0], (0.10 - 0.02) / 2);
    EXPECT_DOUBLE_EQ(*up_high.share[0], 0.5);
    EXPECT_DOUBLE_EQ(*up_high.mean[1], (0.20 + 0.04) / 2);
    EXPECT_FALSE(up_high.mean[2].has_value());
    const TrackBand& up_all = t[5];
    EXPECT_TRUE(up_all.all);
    EXPECT_EQ(track_band_name(up_all), "all");
    EXPECT_EQ(up_all.count, 4);
    EXPECT_DOUBLE_EQ(*up_all.mean[0], (0.10 - 0.02 - 0.06 + 0.03) / 4);
    EXPECT_DOUBLE_EQ(*up_all.share[0], 0.5);
    // The divisor is the number of pairs that have a 20-day change, 3, not the band's count of 4.
    EXPECT_DOUBLE_EQ(*up_all.mean[1], (0.20 + 0.04 - 0.10) / 3);
    // Downside shares count the falls.
    const TrackBand& down_low = t[6];
    EXPECT_EQ(down_low.rating, TrackRating::downside);
    EXPECT_EQ(down_low.count, 2);
    // The downside ratings 10 and 15 went with changes of 0.10 and -0.02: one fall in two.
    EXPECT_DOUBLE_EQ(*down_low.share[0], 0.5);
    const TrackBand& down_high = t[10];
    EXPECT_EQ(down_high.count, 2);
    EXPECT_DOUBLE_EQ(*down_high.share[0], 0.5);
    // Of the two pairs rated 80 and 99 only the second has a 20-day change, -0.10, so the share is
    // one fall out of one.
    EXPECT_DOUBLE_EQ(*down_high.share[1], 1.0);
    EXPECT_DOUBLE_EQ(*t[11].share[0], 0.5);
}

TEST(TrackRecordRange, DefaultEndsTheLongestHorizonBeforeTheMarketDate) {
    holiday_table = {};
    const DayNumber market = parse_date_text("05/16/24");  // a Thursday
    const TrackRecordRange r = default_track_record_range(market);
    const std::vector<DayNumber> dates = track_record_dates(r);
    EXPECT_EQ(dates.size(), static_cast<size_t>(TRACK_DEFAULT_DAYS));
    int after = 0;
    for (int d = r.to + 1; d <= market; ++d) after += is_trading_day(static_cast<DayNumber>(d));
    // The 60th trading day after the range's last date is the market date itself, so even that
    // date has its longest change; a range ending one trading day later would lack it.
    EXPECT_EQ(after, 60);
}

}  // namespace
}  // namespace tw
