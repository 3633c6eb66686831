#include "analysis/volume_indicators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/history.h"
#include "analysis_fixture.h"

namespace tw {
namespace {

using testing::Bar;
using testing::set_history_bars;

TEST(Accumulation, CloseAtTheHighOrLowAndADayWithoutRange) {
    History history{};
    set_history_bars(history, std::vector<Bar>(166, Bar{11.0f, 9.0f, 11.0f, 300}));
    compute_accumulation(history);
    EXPECT_EQ(history.accumulation_pct[LAST_DAY], 100.0f);
    EXPECT_EQ(history.accumulation_pct[5], 100.0f);

    set_history_bars(history, std::vector<Bar>(166, Bar{11.0f, 9.0f, 9.0f, 300}));
    compute_accumulation(history);
    EXPECT_EQ(history.accumulation_pct[LAST_DAY], -100.0f);

    // One day of the 21 with high = low: no money flow, but its volume counts.
    std::vector<Bar> bars(166, Bar{11.0f, 9.0f, 11.0f, 100});
    bars[140] = {10.0f, 10.0f, 10.0f, 100};
    set_history_bars(history, bars);
    compute_accumulation(history);
    EXPECT_EQ(history.accumulation_pct[160], static_cast<float>(2000.0 / 2100.0 * 100.0));
    EXPECT_EQ(history.accumulation_pct[161], 100.0f);  // 140 has left the 21 days
}

TEST(Accumulation, LineStartsAtTheFirstVolumeInThousands) {
    History history{};
    std::vector<Bar> bars(166, Bar{11.0f, 9.0f, 10.0f, 100});
    bars[0] = {11.0f, 9.0f, 11.0f, 1500};  // close at the high: money flow 1500
    set_history_bars(history, bars);
    compute_accumulation(history);
    // A = 1500 / 1000 = 1.5 (a floating-point division), then 1500 / 1000 + A.
    EXPECT_EQ(history.ad_line[0], 3.0f);
    EXPECT_EQ(history.ad_line[1], 3.0f);  // close in the middle adds nothing
    EXPECT_EQ(history.volume_esa[0], 1500.0f);
    EXPECT_EQ(history.volume_esa[1], static_cast<float>(100 * 0.095 + (1.0 - 0.095) * 1500.0f));
}

// The plain definition of the 21-day stochastic, for comparing the incremental one.
float plain_stochastic(const History& h, int i) {
    float hh = h.high[i], ll = h.low[i];
    for (int j = i - 20 < 0 ? 0 : i - 20; j <= i; ++j) {
        if (h.high[j] > hh) hh = h.high[j];
        if (h.low[j] < ll) ll = h.low[j];
    }
    return hh > ll ? static_cast<float>((static_cast<double>(h.close[i]) - ll) / (static_cast<double>(hh) - ll) *
                                        100.0)
                   : 0.0f;
}

TEST(Stochastic, TwentyOneDayWindowIncludingZeroDays) {
    History history{};
    // Data from position 150: position 160's window reaches the zero days, so LL = 0.
    std::vector<Bar> bars(16, Bar{12.0f, 10.0f, 11.0f, 100});
    bars[15] = {12.0f, 10.0f, 12.0f, 100};
    set_history_bars(history, bars);
    history.stochastic[0] = -1.0f;
    history.stochastic[ANALYSIS_DAYS] = -1.0f;
    compute_stochastic(history, ANALYSIS_DAYS);
    EXPECT_EQ(history.stochastic[160], static_cast<float>(11.0 / 12.0 * 100.0));
    EXPECT_EQ(history.stochastic[LAST_DAY], 100.0f);  // close at the 21-day high
    EXPECT_EQ(history.stochastic[100], 0.0f);         // all zero: HH = LL
    EXPECT_EQ(history.stochastic[0], -1.0f);          // position 0 is not written
    EXPECT_EQ(history.stochastic[ANALYSIS_DAYS], -1.0f);

    // A flat window with data: HH = LL once the zero days have left it.
    set_history_bars(history, std::vector<Bar>(40, Bar{10.0f, 10.0f, 10.0f, 100}));
    compute_stochastic(history, ANALYSIS_DAYS);
    EXPECT_EQ(history.stochastic[LAST_DAY], 0.0f);
}

TEST(Stochastic, IncrementalExtremesEqualThePlainDefinitionOverAChartWindow) {
    History history{};
    History& h = history;
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<float>((seed >> 16) % 400) / 8.0f;
    };
    for (int i = 0; i < CHART_DAYS; ++i) {
        float a = next(), b = next();
        h.high[i] = a > b ? a : b;
        h.low[i] = a > b ? b : a;
        h.close[i] = (h.high[i] + h.low[i]) / 2;
        if (i % 37 == 5) h.high[i] = h.high[i - 1];  // ties between positions
        if (i % 41 == 7) h.low[i] = 0;
    }
    h.stochastic[0] = -1.0f;
    compute_stochastic(history, CHART_DAYS);
    for (int i = 1; i < CHART_DAYS; ++i) ASSERT_EQ(h.stochastic[i], plain_stochastic(h, i)) << i;
    EXPECT_EQ(h.stochastic[0], -1.0f);
}

TEST(OnBalanceVolume, UpDownUnchangedAndTheRunningExtremes) {
    History history{};
    std::vector<Bar> bars(166, Bar{11.0f, 9.0f, 10.0f, 2000});
    bars[30].close = 10.5f;   // up: +2.0
    bars[31].close = 10.5f;   // unchanged
    bars[32].close = 10.25f;  // down: -2.0
    bars[33].close = 10.75f;  // up: new high
    set_history_bars(history, bars);
    compute_on_balance_volume(history);
    const History& h = history;
    // Data from position 0: position 1 is unchanged, so net volume 0 and OBV 1000.
    EXPECT_EQ(h.obv[1], 1000.0f);
    EXPECT_EQ(h.obv_high[0], 1000.0f);
    EXPECT_EQ(h.obv[30], 1002.0f);
    EXPECT_EQ(h.obv_high[30], 1002.0f);
    EXPECT_EQ(h.obv[31], 1002.0f);
    EXPECT_EQ(h.obv[32], 1000.0f);
    EXPECT_EQ(h.obv_low[32], 1000.0f);
    EXPECT_EQ(h.obv[33], 1002.0f);
    EXPECT_EQ(h.obv_high[33], h.obv[33]);  // a tie is no new high, but equals it
    EXPECT_EQ(h.obv[34], 1000.0f);         // back to 10: a down day

    // net volume: S = +2 - 2 + 2 = 2 thousand over V = 1 + 21 x 2000 (all 21 days).
    EXPECT_EQ(h.net_volume_pct[33], static_cast<float>(2.0 * 1000.0 / (1.0 + 21 * 2000.0) * 100.0));
}

TEST(OnBalanceVolume, FirstDayAfterTheZeroDaysIsAnUpDay) {
    History history{};
    std::vector<Bar> bars(40, Bar{11.0f, 9.0f, 10.0f, 5000});
    set_history_bars(history, bars);  // data from position 126
    compute_on_balance_volume(history);
    EXPECT_EQ(history.obv[125], 1000.0f);
    EXPECT_EQ(history.obv[126], 1005.0f);
    // q x 1000 / (1 + volume) x 100: slightly below 100.
    EXPECT_EQ(history.net_volume_pct[126], static_cast<float>(5.0 * 1000.0 / 5001.0 * 100.0));
    EXPECT_EQ(history.obv_high[LAST_DAY], 1005.0f);
    EXPECT_EQ(history.obv_low[LAST_DAY], 1000.0f);  // the start value of the zero days
}

TEST(Rsi, UpDaysWithoutDownDaysReadZeroUntilTheFirstDownDay) {
    History history{};
    std::vector<Bar> bars(166, Bar{21.0f, 9.0f, 10.0f, 100});
    for (int k = 1; k <= 10; ++k) bars[150 + k].close = 10.0f + static_cast<float>(k);
    bars[161].close = 19.0f;  // the first down day
    bars[162].close = 19.0f;  // unchanged
    set_history_bars(history, bars);
    compute_rsi(history);
    EXPECT_EQ(history.rsi[0], 0.0f);
    EXPECT_EQ(history.rsi[160], 0.0f);  // D = 0, so r = 0
    // U = 1 - 0.75^10 = 0.9436865, D = 0.25; r = 3.774746; rsi = 100 - 100 / 4.774746.
    EXPECT_NEAR(history.rsi[161], 79.056477, 1e-4);
    // A flat day smooths D towards 0 (0.1875) and leaves U.
    EXPECT_NEAR(history.rsi[162], 83.424484, 1e-4);
}

TEST(PlotOnlyIndicators, VolumeOscillatorSplitAndEqualVolume) {
    History history{};
    std::vector<Bar> bars(166, Bar{11.0f, 9.0f, 10.0f, 1000});
    bars[100] = {12.0f, 10.0f, 11.0f, 2000};
    set_history_bars(history, bars);
    compute_accumulation(history);
    compute_volume_oscillator(history);
    compute_split_volume(history);
    compute_equal_volume(history);
    const History& h = history;
    EXPECT_EQ(h.volume_oscillator[0], 0.0f);
    EXPECT_EQ(h.volume_oscillator[99], 0.0f);  // constant volume: both averages at 1
    // Position 100: r = 2000 / (2000 x 0.095 + 905) = 1.826484; fast - slow = r x 0.25 +
    // 0.75 - (r x 0.1 + 0.9) = 0.15 x (r - 1).
    EXPECT_NEAR(h.volume_oscillator[100], 0.15 * (2000.0 / 1095.0 - 1.0), 1e-6);
    EXPECT_EQ(h.split_volume[99], 0.0f);
    EXPECT_EQ(h.split_volume[100], static_cast<float>(2.0 * 0.1));               // up close, 2 thousand
    EXPECT_EQ(h.split_volume[101], static_cast<float>(0.2f * 0.9 - 1.0 * 0.1));  // back down
    EXPECT_EQ(h.equal_volume[99], 0.0f);                                         // no mid-price change
    // Position 100: P = (11 - 10) / 11 x 100; W = 2000 x 0.18 + 1000 x 0.82 = 1180,
    // VP = 169.4915; G = 2, RP = 100; R = 1.694915; EV = P / R x 0.18.
    EXPECT_NEAR(h.equal_volume[100], (100.0 / 11.0) / (2000.0 / 1180.0) * 0.18, 1e-5);
}

}  // namespace
}  // namespace tw
