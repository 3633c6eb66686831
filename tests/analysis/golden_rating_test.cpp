#include <gtest/gtest.h>

#include <vector>

#include "analysis/expert.h"
#include "analysis/history.h"
#include "analysis/price_indicators.h"
#include "analysis/volume_indicators.h"
#include "analysis_fixture.h"

// One hand-built price file, rated on four days against values computed separately by
// tests/analysis/reference_rating.py (a second implementation written from the rules,
// sharing no code with the engine); its printed output is pasted below. Between them
// the four days fire every one of the fifteen rules, bullish and bearish; day 133 is a
// blank record inside the data and day 134 smooths from the values it carried over.

namespace tw {
namespace {

using testing::Bar;

constexpr DayNumber FIRST = 3290;  // Monday 01/02/89
constexpr int RECORDS = 130;
constexpr int BLANK_AT = 97;  // a record of spaces
constexpr int ZERO_AT = 60;   // a record of zeros: no position

// The generator of reference_rating.py: a walk in eighths of a point.
std::vector<Bar> fixture_bars() {
    uint32_t seed = 20240611u;
    int close8 = 160;
    std::vector<Bar> bars;
    for (int j = 0; j < RECORDS; ++j) {
        seed = seed * 1103515245u + 12345u;
        const uint32_t r = seed >> 8;
        close8 += static_cast<int>(r % 11) - 5;
        if (j >= RECORDS - 6) close8 += 6;
        if (close8 < 40) close8 = 40;
        const int up = static_cast<int>((r >> 4) % 6);
        const int down = static_cast<int>((r >> 7) % 6);
        int32_t volume = 400 + static_cast<int32_t>((r >> 10) % 2600);
        if (j == RECORDS - 1) volume = 9000;
        bars.push_back({static_cast<float>((close8 + up) / 8.0), static_cast<float>((close8 - down) / 8.0),
                        static_cast<float>(close8 / 8.0), volume});
    }
    return bars;
}

struct RatedDay {
    int day;
    Likelihood rules[EXPERT_RULE_COUNT];
    Posterior posterior;
};

// clang-format off
const RatedDay EXPECTED[] = {
    {52,
         {{0.400000006, 0.5, 0.300000012},
          {1, 1, 1},
          {1, 1, 1},
          {1, 1, 1},
          {0.300000012, 0.5, 0.699999988},
          {1, 1, 1},
          {1, 1, 1},
          {0.150000006, 0.150000006, 0.699999988},
          {1, 1, 1},
          {1, 1, 1},
          {1, 1, 1},
          {1, 1, 1},
          {1, 1, 1},
          {0.150000006, 0.150000006, 0.699999988},
          {0.100000001, 0.200000003, 0.699999988}},
         {0.00367551576, 0.0157787278, 0.980545759}},
    {133,
         {{0.200000003, 0.400000006, 0.600000024},
          {0.300000012, 0.5, 0.699999988},
          {0.300000012, 0.5, 0.699999988},
          {0.300000012, 0.5, 0.699999988},
          {1, 1, 1},
          {1, 1, 1},
          {1, 1, 1},
          {0.150000006, 0.150000006, 0.699999988},
          {0.899999976, 0.0700000003, 0.0299999993},
          {1, 1, 1},
          {0.899999976, 0.0700000003, 0.0299999993},
          {0.699999988, 0.150000006, 0.150000006},
          {1, 1, 1},
          {1, 1, 1},
          {1, 1, 1}},
         {0.948126018, 0.0117249656, 0.0401490405}},
    {134,
         {{0.600000024, 0.5, 0.300000012},
          {0.699999988, 0.5, 0.300000012},
          {0.699999988, 0.5, 0.300000012},
          {0.699999988, 0.5, 0.300000012},
          {1, 1, 1},
          {1, 1, 1},
          {0.699999988, 0.200000003, 0.100000001},
          {0.699999988, 0.150000006, 0.150000006},
          {0.0299999993, 0.0700000003, 0.899999976},
          {0.0299999993, 0.0700000003, 0.899999976},
          {1, 1, 1},
          {1, 1, 1},
          {1, 1, 1},
          {1, 1, 1},
          {1, 1, 1}},
         {0.456898808, 0.047653906, 0.495447308}},
    {165,
         {{0.300000012, 0.5, 0.400000006},
          {1, 1, 1},
          {1, 1, 1},
          {1, 1, 1},
          {0.699999988, 0.5, 0.300000012},
          {0.600000024, 0.300000012, 0.100000001},
          {1, 1, 1},
          {1, 1, 1},
          {1, 1, 1},
          {0.0299999993, 0.0700000003, 0.899999976},
          {1, 1, 1},
          {1, 1, 1},
          {0.699999988, 0.150000006, 0.150000006},
          {1, 1, 1},
          {0.699999988, 0.200000003, 0.100000001}},
         {0.851009965, 0.074557662, 0.0744323581}},
};
// clang-format on

// The hand-built file GOLD (with its zero and blank records); its trading days.
std::vector<DayNumber> write_gold() {
    auto days = testing::trading_days_from(FIRST, RECORDS);
    auto bars = fixture_bars();
    bars[ZERO_AT] = {0, 0, 0, 0};
    testing::write_price_file("GOLD", FIRST, days, bars);
    testing::write_raw_record("GOLD", FIRST, days[BLANK_AT], 0x20);
    return days;
}

// A second security, OTHER, of 300 days unlike GOLD's; its trading days.
std::vector<DayNumber> write_other() {
    auto days = testing::trading_days_from(FIRST, 300);
    std::vector<Bar> other;
    for (int k = 0; k < 300; ++k) {
        const float c = 40.0f + static_cast<float>((k * 37) % 23);
        other.push_back({c + 2.0f, c - 1.5f, c, 5000 + 13 * k});
    }
    testing::write_price_file("OTHER", FIRST, days, other);
    return days;
}

// A home with GOLD written and the analysis set to read it.
class GoldenRating : public ::testing::Test {
protected:
    void SetUp() override {
        holiday_table = {};
        system_settings.data_path = testing::DATA_PATH;
        days = write_gold();
    }
    // The posteriors of the reference computation's days, on a computed History of GOLD.
    static void expect_reference_posteriors(const History& h) {
        for (const auto& want : EXPECTED) {
            const Posterior p = expert_rating(h, want.day);
            EXPECT_EQ(p.up, want.posterior.up) << "day " << want.day;
            EXPECT_EQ(p.neutral, want.posterior.neutral) << "day " << want.day;
            EXPECT_EQ(p.down, want.posterior.down) << "day " << want.day;
        }
    }
    testing::TempHome home;
    std::vector<DayNumber> days;
};

TEST_F(GoldenRating, HandBuiltFileRatesAsTheReferenceComputation) {
    History history{};
    DayNumber first = 0, last = 0;
    char name[40];
    ASSERT_EQ(load_history(history, system_settings.data_path, "GOLD", days.back(), first, last, name), LOAD_OK);
    ASSERT_EQ(history.day[LAST_DAY], days.back());
    ASSERT_EQ(history.day[133], days[BLANK_AT]);
    ASSERT_EQ(history.close[133], 0.0f);
    run_standard_indicators(history);
    EXPECT_EQ(history.up_limit_pct, 110);
    EXPECT_EQ(history.dn_limit_pct, 90);

    for (const auto& want : EXPECTED) {
        for (int rule = 1; rule <= EXPERT_RULE_COUNT; ++rule) {
            Likelihood got = expert_rule(history, rule, want.day);
            const Likelihood& w = want.rules[rule - 1];
            EXPECT_EQ(got.up, w.up) << "day " << want.day << " rule " << rule;
            EXPECT_EQ(got.neutral, w.neutral) << "day " << want.day << " rule " << rule;
            EXPECT_EQ(got.down, w.down) << "day " << want.day << " rule " << rule;
        }
        Posterior p = expert_rating(history, want.day);
        EXPECT_EQ(p.up, want.posterior.up) << "day " << want.day;
        EXPECT_EQ(p.neutral, want.posterior.neutral) << "day " << want.day;
        EXPECT_EQ(p.down, want.posterior.down) << "day " << want.day;
    }
    // The reports' current rating: upside 85, downside 7.
    Posterior now = expert_rating(history, LAST_DAY);
    EXPECT_EQ(rating_percent(now.up), 85);
    EXPECT_EQ(rating_percent(now.down), 7);
}

// The ratings of a run of days are each day's own rating, bit for bit, wherever the run
// starts and ends: across the batches the days are combined in, and over the positions
// before the window and past the last day, which keep the prior.
TEST_F(GoldenRating, RatingsOfARunOfDaysAreEachDaysOwn) {
    History history{};
    DayNumber first = 0, last = 0;
    char name[40];
    ASSERT_EQ(load_history(history, system_settings.data_path, "GOLD", days.back(), first, last, name), LOAD_OK);
    run_standard_indicators(history);
    const struct {
        int first, last;
    } runs[] = {{0, LAST_DAY + 4}, {156, LAST_DAY}, {LAST_DAY, LAST_DAY}, {17, 50}, {45, 61}, {130, 137}};
    for (const auto& run : runs) {
        std::vector<Posterior> got(static_cast<size_t>(run.last - run.first + 1));
        expert_ratings(history, run.first, run.last, got.data());
        for (int day = run.first; day <= run.last; ++day) {
            const Posterior want = expert_rating(history, day);
            const Posterior& p = got[static_cast<size_t>(day - run.first)];
            EXPECT_EQ(p.up, want.up) << "day " << day << " of " << run.first << ".." << run.last;
            EXPECT_EQ(p.neutral, want.neutral) << "day " << day << " of " << run.first << ".." << run.last;
            EXPECT_EQ(p.down, want.down) << "day " << day << " of " << run.first << ".." << run.last;
        }
    }
}

// A rating depends only on the security loaded for it: a chart walk of another security
// (264 positions, its indicators and the 264-day stochastic) before the load leaves
// base and derived entries behind that the window's computations must not read.
TEST_F(GoldenRating, EarlierChartLoadOfAnotherSecurityChangesNothing) {
    History history{};
    const auto other_days = write_other();

    DayNumber first = 0, last = 0;
    char name[40];
    ASSERT_EQ(load_history(history, system_settings.data_path, "OTHER", other_days.back(), first, last, name,
                           CHART_DAYS),
              LOAD_OK);
    ASSERT_GT(history.close[ANALYSIS_DAYS], 0.0f);
    run_standard_indicators(history);
    compute_stochastic(history, CHART_DAYS);

    ASSERT_EQ(load_history(history, system_settings.data_path, "GOLD", days.back(), first, last, name), LOAD_OK);
    run_standard_indicators(history);
    EXPECT_EQ(history.up_limit_pct, 110);
    EXPECT_EQ(history.dn_limit_pct, 90);
    expect_reference_posteriors(history);
}

// Each computation works on the History it is given and nothing else: two securities
// loaded side by side, their computations interleaved, rate as each does alone.
TEST_F(GoldenRating, TwoHistoriesSideBySideRateAsEachAlone) {
    const auto other_days = write_other();
    const DayNumber market = other_days.back();  // after GOLD's last day

    DayNumber first = 0, last = 0;
    char name[40];
    History alone{};
    ASSERT_EQ(load_history(alone, system_settings.data_path, "OTHER", market, first, last, name), LOAD_OK);
    run_standard_indicators(alone);

    History gold{}, other{};
    ASSERT_EQ(load_history(gold, system_settings.data_path, "GOLD", days.back(), first, last, name), LOAD_OK);
    ASSERT_EQ(load_history(other, system_settings.data_path, "OTHER", market, first, last, name), LOAD_OK);
    compute_price_averages(gold);
    compute_price_averages(other);
    compute_price_limits(other);
    compute_price_limits(gold);
    compute_accumulation(gold);
    compute_accumulation(other);
    compute_stochastic(other, ANALYSIS_DAYS);
    compute_stochastic(gold, ANALYSIS_DAYS);
    compute_on_balance_volume(gold);
    compute_running_extremes(other);
    compute_on_balance_volume(other);
    compute_running_extremes(gold);
    compute_rsi(other);
    compute_rsi(gold);
    expect_reference_posteriors(gold);
    for (int t = WINDOW_START + 1; t <= LAST_DAY; ++t) {
        const Posterior a = expert_rating(alone, t), b = expert_rating(other, t);
        ASSERT_EQ(a.up, b.up) << t;
        ASSERT_EQ(a.neutral, b.neutral) << t;
        ASSERT_EQ(a.down, b.down) << t;
    }
}

}  // namespace
}  // namespace tw
