#include "analysis/history.h"

#include <gtest/gtest.h>

#include "analysis_fixture.h"

namespace tw {
namespace {

using testing::Bar;
using testing::trading_days_from;
using testing::write_price_file;
using testing::write_raw_record;

constexpr DayNumber MONDAY = 3290;  // 01/02/89

std::vector<Bar> rising_bars(int n) {
    std::vector<Bar> bars;
    for (int i = 0; i < n; ++i) {
        float c = 10.0f + 0.25f * static_cast<float>(i);
        bars.push_back({c + 0.5f, c - 0.5f, c, 100 + i});
    }
    return bars;
}

class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        holiday_table = {};
        system_settings.data_path = testing::DATA_PATH;
        handles_before = dos_open_handle_count();
    }
    void TearDown() override { EXPECT_EQ(dos_open_handle_count(), handles_before) << "a price file stayed open"; }

    int16_t load(DayNumber market, const char* ticker = "ABC", int price_height = PLOT_PRICE_HEIGHT) {
        return load_history(history, system_settings.data_path, ticker, market, first, last, name, ANALYSIS_DAYS,
                            price_height);
    }
    // Every position is a trading day and the days strictly increase.
    void expect_trading_days_in_order(int days = ANALYSIS_DAYS) {
        for (int i = 0; i < days; ++i) {
            EXPECT_LE(weekday_of(history.day[i]), 4) << i;
            if (i > 0) {
                EXPECT_GT(history.day[i], history.day[i - 1]) << i;
            }
        }
    }

    testing::TempHome home;
    History history{};  // the test's own record
    int handles_before = 0;
    DayNumber first = 0, last = 0;
    char name[40] = {};
};

TEST_F(HistoryTest, FortyDaysOfDataFillTheTopOfTheWindowAfterZeroDays) {
    auto days = trading_days_from(MONDAY, 40);
    auto bars = rising_bars(40);
    write_price_file("ABC", MONDAY, days, bars, "Alpha Beta Corp");

    ASSERT_EQ(load(days.back()), LOAD_OK);
    EXPECT_EQ(first, MONDAY);
    EXPECT_EQ(last, days.back());
    EXPECT_STREQ(name, "Alpha Beta Corp");
    expect_trading_days_in_order();
    for (int i = 0; i < 126; ++i) {
        EXPECT_EQ(history.close[i], 0.0f) << i;
        EXPECT_EQ(history.volume[i], 0) << i;
        EXPECT_LT(history.day[i], MONDAY) << i;
    }
    EXPECT_EQ(history.day[125], MONDAY - 3);  // the Friday before the first date
    for (int k = 0; k < 40; ++k) {
        EXPECT_EQ(history.day[126 + k], days[k]);
        EXPECT_EQ(history.close[126 + k], bars[k].close);
        EXPECT_EQ(history.high[126 + k], bars[k].high);
        EXPECT_EQ(history.volume[126 + k], bars[k].volume);
    }
}

TEST_F(HistoryTest, MarketDateOnAWeekendHolidayOrAfterTheLastDay) {
    auto days = trading_days_from(MONDAY, 200);
    write_price_file("ABC", MONDAY, days, rising_bars(200));
    const DayNumber friday = days[199];
    ASSERT_EQ(weekday_of(friday), 4);  // 200 trading days from a Monday end on a Friday

    ASSERT_EQ(load(static_cast<DayNumber>(friday + 1)), LOAD_OK);  // Saturday
    EXPECT_EQ(history.day[LAST_DAY], friday);
    EXPECT_EQ(history.close[LAST_DAY], 10.0f + 0.25f * 199);
    EXPECT_EQ(last, friday);

    // A market date two weeks after the last data day: the empty days are skipped and
    // the newest position is the last day with data.
    ASSERT_EQ(load(static_cast<DayNumber>(friday + 14)), LOAD_OK);
    EXPECT_EQ(history.day[LAST_DAY], friday);
    EXPECT_EQ(last, friday);

    // A holiday on the market date and another inside the window: neither is a position,
    // although both records hold data.
    holiday_table.day[0] = friday;
    holiday_table.day[1] = days[190];
    ASSERT_EQ(load(friday), LOAD_OK);
    EXPECT_EQ(history.day[LAST_DAY], days[198]);
    EXPECT_EQ(history.day[LAST_DAY - 7], days[191]);
    EXPECT_EQ(history.day[LAST_DAY - 8], days[189]);
    expect_trading_days_in_order();
}

TEST_F(HistoryTest, BlankRecordKeepsAPlaceAndAZeroRecordDoesNot) {
    auto days = trading_days_from(MONDAY, 180);
    auto bars = rising_bars(180);
    write_price_file("ABC", MONDAY, days, bars);
    write_raw_record("ABC", MONDAY, days[170], 0x20);  // all spaces
    write_raw_record("ABC", MONDAY, days[160], 0x00);  // erased

    ASSERT_EQ(load(days[179]), LOAD_OK);
    // Newest 9 positions: days 171..179; then the blank day 170 with zeros.
    EXPECT_EQ(history.day[LAST_DAY - 9], days[170]);
    EXPECT_EQ(history.high[LAST_DAY - 9], 0.0f);
    EXPECT_EQ(history.low[LAST_DAY - 9], 0.0f);
    EXPECT_EQ(history.close[LAST_DAY - 9], 0.0f);
    EXPECT_EQ(history.volume[LAST_DAY - 9], 0);
    // Day 160 is not a position: 169..161 follow, then 159.
    EXPECT_EQ(history.day[LAST_DAY - 18], days[161]);
    EXPECT_EQ(history.day[LAST_DAY - 19], days[159]);
    EXPECT_EQ(history.close[LAST_DAY - 19], bars[159].close);
    expect_trading_days_in_order();
}

TEST_F(HistoryTest, ResultCodes) {
    auto days = trading_days_from(MONDAY, 30);
    write_price_file("ABC", MONDAY, days, rising_bars(30));
    write_raw_record("ABC", MONDAY, MONDAY, 0x00);  // nothing on the first date itself
    // A file that was created but never given data: first date = last date.
    write_price_file("NEW", MONDAY, {}, {});

    EXPECT_EQ(load(days[10], "XYZ"), LOAD_NO_FILE);
    EXPECT_EQ(load(days[10], "..\\ABC"), LOAD_NO_FILE);
    EXPECT_EQ(load(days[10], "ABC/../ABC"), LOAD_NO_FILE);
    EXPECT_EQ(load(static_cast<DayNumber>(MONDAY - 1)), LOAD_NO_DATA_DATE);
    EXPECT_EQ(load(MONDAY), LOAD_NO_DATA_DATE);  // steps below F with nothing stored
    EXPECT_EQ(load(days[29] + 100, "NEW"), LOAD_NO_DATA);
    EXPECT_EQ(load(days[1]), LOAD_OK);
    EXPECT_EQ(history.day[LAST_DAY], days[1]);
    EXPECT_EQ(history.close[LAST_DAY - 1], 0.0f);  // the first date's own empty record
    EXPECT_LT(history.day[LAST_DAY - 1], MONDAY);

    EXPECT_STREQ(load_result_text(LOAD_NO_FILE), "Symbol not on file. Please enter again.");
    EXPECT_STREQ(load_result_text(LOAD_NO_DATA_DATE), "No data for this market date.");
    EXPECT_STREQ(load_result_text(LOAD_NO_DATA), "No data for this security.");
}

TEST_F(HistoryTest, PlotRangeCoversPositionsTwentyOnOnly) {
    auto days = trading_days_from(MONDAY, 166);
    std::vector<Bar> bars(166, Bar{12.0f, 8.0f, 10.0f, 50});
    bars[5] = {99.0f, 1.0f, 50.0f, 9000};  // position 5: outside the plot range
    bars[40] = {14.5f, 9.0f, 10.0f, 700};  // the highest high and volume
    bars[90] = {11.0f, 7.25f, 10.0f, 60};  // the lowest low
    write_price_file("ABC", MONDAY, days, bars);

    ASSERT_EQ(load(days.back(), "ABC", PLOT_PRICE_HEIGHT_CLASS_1), LOAD_OK);
    EXPECT_EQ(history.range_low, 7.25f);
    // margin = (14.5 - 7.25) * 0.1 + 0.5 = 1.225
    EXPECT_EQ(history.range_high, static_cast<float>(14.5 + (14.5 - 7.25) * 0.1 + 0.5));
    EXPECT_EQ(history.max_volume, 700);
    EXPECT_EQ(history.price_scale, static_cast<float>((static_cast<double>(history.range_high) - 7.25) / 10.0));
}

}  // namespace
}  // namespace tw
