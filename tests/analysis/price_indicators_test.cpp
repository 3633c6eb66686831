#include "analysis/price_indicators.h"

#include <gtest/gtest.h>

#include <vector>

#include "analysis/history.h"
#include "analysis_fixture.h"

namespace tw {
namespace {

using testing::Bar;
using testing::set_history_bars;

TEST(TrendState, RawStatesAndTheCycleAdjustment) {
    struct Case {
        int v, dv, previous, expected;
    } cases[] = {
        {0, 0, 1, 4},     {0, 0, 6, 4},    // v = 0 with dv = 0 is a fall
        {10, -2, 1, 2},   {10, -2, 4, 6},  // slowing rise; after a fall it is a bottom
        {10, -2, 6, 1},   {10, -5, 1, 3},  // 3 <= 5 < 10: a top
        {10, -5, 6, 4},   {10, -5, 4, 5},   {10, -10, 1, 4}, {10, 11, 3, 1},  // -dv >= v; dv > v
        {10, 3, 1, 2},    {10, 10, 2, 2},                                     // 0 < dv <= v
        {-10, -11, 1, 4}, {-10, -4, 2, 4},                                    // dv < v; raw 5 after a rise
        {-10, -4, 4, 5},  {-10, -10, 6, 5},                                   // v <= dv < 0
        {-10, 4, 3, 1},   {-10, 4, 2, 2},   // raw 6 after a top, after a slowing rise
        {-10, 4, 5, 6},   {-10, 10, 4, 1},  // dv >= -v
        {10, -3, 1, 3},                     // -dv = 0.3 v exactly: not below it
    };
    for (const auto& c : cases)
        EXPECT_EQ(trend_state_of(static_cast<int16_t>(c.v), static_cast<int16_t>(c.dv),
                                 static_cast<int16_t>(c.previous)),
                  c.expected)
            << c.v << " " << c.dv << " " << c.previous;
}

TEST(Truncate16, TowardZeroKeepingTheLow16Bits) {
    EXPECT_EQ(truncate16(12.9), 12);
    EXPECT_EQ(truncate16(-12.9), -12);
    EXPECT_EQ(truncate16(65536.0 + 7.5), 7);
    EXPECT_EQ(truncate16(32768.0), -32768);
    EXPECT_EQ(truncate16(1e300), 0);
}

TEST(PriceAverages, DataFromPositionZeroStartsAtTheSecondClose) {
    History history{};
    std::vector<Bar> bars;
    for (int i = 0; i < ANALYSIS_DAYS; ++i) bars.push_back({21.0f, 19.0f, i == 0 ? 5.0f : 20.0f, 100});
    bars[2].close = 22.0f;
    set_history_bars(history, bars);
    compute_price_averages(history);
    const History& h = history;
    EXPECT_EQ(h.esa7[0], 20.0f);  // position 0's own close is never used
    EXPECT_EQ(h.esa18[1], 20.0f);
    EXPECT_EQ(h.esa7[1], 20.0f);
    EXPECT_EQ(h.esa4[1], 20.0f);
    EXPECT_EQ(h.velocity[1], 0);
    EXPECT_EQ(h.delta_vee[1], 0);
    EXPECT_EQ(h.trend_state[1], 4);
    // Position 2: esa7 = 20 * 0.9275 + 22 * 0.0725 = 20.145; velocity = truncate(0.145 /
    // 20.145 * 10000) = 71; phase = (20.36 / 20.08 - 1) * 100.
    EXPECT_EQ(h.esa7[2], static_cast<float>(20.0 * 0.9275 + 22.0 * 0.0725));
    EXPECT_EQ(h.esa18[2], static_cast<float>(20.0 * 0.82 + 22.0 * 0.18));
    EXPECT_EQ(h.velocity[2], 71);
    EXPECT_EQ(h.delta_vee[2], 71);
    EXPECT_EQ(h.trend_state[2], 6);  // raw 2 (0 < dv <= v) after the fall of position 1
    EXPECT_EQ(h.close_pct[2], static_cast<float>(22.0 / h.esa7[2] * 100.0));
    EXPECT_EQ(h.phase[2], static_cast<float>((static_cast<double>(h.esa18[2]) / h.esa4[2] - 1.0) * 100.0));
}

TEST(PriceAverages, LeadingEmptyDaysTakeTheNextClose) {
    History history{};
    std::vector<Bar> bars(40, Bar{31.0f, 29.0f, 30.0f, 100});
    set_history_bars(history, bars);  // data on positions 126..165
    compute_price_averages(history);
    const History& h = history;
    for (int i = 0; i <= 124; ++i) EXPECT_EQ(h.esa7[i], 0.0f) << i;
    EXPECT_EQ(h.esa18[125], 30.0f);
    EXPECT_EQ(h.esa7[125], 30.0f);
    EXPECT_EQ(h.esa4[125], 30.0f);
    for (int i = 1; i <= 125; ++i) {
        EXPECT_EQ(h.trend_state[i], 1) << i;
        EXPECT_EQ(h.close_pct[i], 0.0f) << i;
        EXPECT_EQ(h.phase[i], 0.0f) << i;
    }
    EXPECT_EQ(h.esa7[126], 30.0f);
    EXPECT_EQ(h.close_pct[126], 100.0f);

    // No data at all: the walk of leading days runs to the end and reads position 166
    // as 0, whatever a chart load left there.
    set_history_bars(history, {});
    history.close[ANALYSIS_DAYS] = 77.0f;
    compute_price_averages(history);
    EXPECT_EQ(h.esa7[LAST_DAY], 0.0f);
    EXPECT_EQ(h.trend_state[LAST_DAY], 1);
}

TEST(PriceAverages, BlankRecordInsideTheDataCarriesThePreviousDay) {
    History history{};
    std::vector<Bar> bars;
    for (int i = 0; i < 60; ++i) {
        float c = 20.0f + static_cast<float>(i % 7);
        bars.push_back({c + 1, c - 1, c, 100});
    }
    bars[30] = {0, 0, 0, 0};
    set_history_bars(history, bars);  // the blank lands on position 136
    const int b = ANALYSIS_DAYS - 60 + 30;
    compute_price_averages(history);
    const History& h = history;
    EXPECT_EQ(h.esa18[b], h.esa18[b - 1]);
    EXPECT_EQ(h.esa7[b], h.esa7[b - 1]);
    EXPECT_EQ(h.esa4[b], h.esa4[b - 1]);
    EXPECT_EQ(h.velocity[b], h.velocity[b - 1]);
    EXPECT_EQ(h.delta_vee[b], h.delta_vee[b - 1]);
    EXPECT_EQ(h.trend_state[b], h.trend_state[b - 1]);
    EXPECT_EQ(h.phase[b], h.phase[b - 1]);
    EXPECT_EQ(h.close_pct[b], 0.0f);
    EXPECT_EQ(h.high_pct[b], 0.0f);
    // The next day smooths from the carried values.
    EXPECT_EQ(h.esa7[b + 1], static_cast<float>(h.esa7[b] * 0.9275 + h.close[b + 1] * 0.0725));
    EXPECT_EQ(h.velocity[b + 1],
              truncate16((static_cast<double>(h.esa7[b + 1]) - h.esa7[b]) / h.esa7[b + 1] * 10000.0));
}

// Sets high_pct and low_pct directly on positions 20..165 and runs the limits.
void run_limits(History& h, const std::vector<float>& highs, const std::vector<float>& lows) {
    for (int i = 0; i < ANALYSIS_DAYS; ++i) h.high_pct[i] = h.low_pct[i] = 0;
    for (size_t k = 0; k < highs.size(); ++k) h.high_pct[WINDOW_START + k] = highs[k];
    for (size_t k = 0; k < lows.size(); ++k) h.low_pct[WINDOW_START + k] = lows[k];
    compute_price_limits(h);
}

TEST(PriceLimits, TenthLargestHighRoundedTenthSmallestLowTruncated) {
    History history{};
    // Ten values above 112.5 would push it out; nine above, then 112.5 tenth.
    std::vector<float> highs = {105, 120, 119, 118, 117, 116, 115, 114, 113, 112.75f, 112.5f, 101, 104};
    std::vector<float> lows = {95, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89.9f, 99, 96};
    run_limits(history, highs, lows);
    EXPECT_EQ(history.up_limit_pct, 113);
    EXPECT_EQ(history.dn_limit_pct, 89);

    // Fewer than ten positive readings leave the starting values 0 and 200.
    run_limits(history, {110, 111, 0, 0, 108}, {90, 91, 0});
    EXPECT_EQ(history.up_limit_pct, 0);
    EXPECT_EQ(history.dn_limit_pct, 200);

    // Ties: eleven equal highs of 104.4 give 104; a position below 20 is not looked at.
    run_limits(history, std::vector<float>(11, 104.4f), std::vector<float>(11, 95.6f));
    history.high_pct[19] = 150.0f;
    compute_price_limits(history);
    EXPECT_EQ(history.up_limit_pct, 104);
    EXPECT_EQ(history.dn_limit_pct, 95);
}

TEST(PriceLimits, DrawingFillsThePricesAndCallsTheDrawingPerDay) {
    History history{};
    std::vector<Bar> bars(166, Bar{11.0f, 9.0f, 10.0f, 100});
    set_history_bars(history, bars);
    std::vector<int> averages, limits;
    const DrawDay log_averages = [&](int i) { averages.push_back(i); };
    const DrawDay log_limits = [&](int i) { limits.push_back(i); };

    // Without a drawing pass the limit prices are left alone.
    history.up_limit_price[100] = history.dn_limit_price[100] = -1.0f;
    compute_price_averages(history);
    compute_price_limits(history);
    EXPECT_EQ(history.up_limit_price[100], -1.0f);
    EXPECT_EQ(history.dn_limit_price[100], -1.0f);

    compute_price_averages(history, log_averages);
    compute_price_limits(history, log_limits);
    ASSERT_EQ(averages.size(), 166u);
    EXPECT_EQ(averages.front(), 0);
    EXPECT_EQ(averages.back(), LAST_DAY);
    ASSERT_EQ(limits.size(), 146u);
    EXPECT_EQ(limits.front(), WINDOW_START);
    EXPECT_EQ(limits.back(), LAST_DAY);
    // high = 110% and low = 90% of a flat 10.0 average.
    EXPECT_EQ(history.up_limit_pct, 110);
    EXPECT_EQ(history.dn_limit_pct, 90);
    EXPECT_EQ(history.up_limit_price[100], static_cast<float>(10.0 * 110.0f / 100.0));
    EXPECT_EQ(history.dn_limit_price[100], static_cast<float>(10.0 * 90.0f / 100.0));
}

TEST(RunningExtremes, NewHighsAndLowsFromPositionTwenty) {
    History history{};
    std::vector<Bar> bars(166, Bar{11.0f, 9.0f, 10.0f, 100});
    bars[10] = {50.0f, 1.0f, 10.0f, 100};  // before position 20: ignored
    bars[60] = {13.0f, 9.0f, 10.0f, 100};
    bars[80] = {12.0f, 8.5f, 10.0f, 100};
    bars[90] = {12.0f, 0.0f, 10.0f, 100};  // a zero low is no new low
    set_history_bars(history, bars);
    compute_running_extremes(history);
    const History& h = history;
    EXPECT_EQ(h.highest_high[20], 11.0f);
    EXPECT_EQ(h.highest_high[59], 11.0f);
    EXPECT_EQ(h.highest_high[60], 13.0f);
    EXPECT_EQ(h.highest_high[LAST_DAY], 13.0f);
    EXPECT_EQ(h.lowest_low[79], 9.0f);
    EXPECT_EQ(h.lowest_low[80], 8.5f);
    EXPECT_EQ(h.lowest_low[LAST_DAY], 8.5f);

    // Less than 146 days of data: low[20] is 0 and stays the lowest low.
    set_history_bars(history, std::vector<Bar>(100, Bar{11.0f, 9.0f, 10.0f, 100}));
    compute_running_extremes(history);
    EXPECT_EQ(h.lowest_low[20], 0.0f);
    EXPECT_EQ(h.lowest_low[LAST_DAY], 0.0f);
    EXPECT_EQ(h.highest_high[LAST_DAY], 11.0f);
}

}  // namespace
}  // namespace tw
