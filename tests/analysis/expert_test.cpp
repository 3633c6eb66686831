/*
 * Checks the rating engine on small hand-set data, from the single Bayes update up to the full day
 * rating and the phase signal. The rule cases share one pattern: a History is filled so that day T
 * triggers nothing, one situation is written over it, and the rules are then run against that day.
 * Because the baseline is flat, ties matter throughout, and several cases change a second value
 * just to keep a neighbouring rule silent. A rule that does not fire answers 1, 1, 1, which leaves
 * the prior as it was.
 */
#include "analysis/expert.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "analysis/history.h"

namespace tw {
namespace {

// Far enough in that a 21-day look-back, which reaches position 80, stays inside the filled days.
constexpr int T = 100;  // the rated day in the hand-set histories below

// Compares the floats exactly, because a rule answers with one of a few fixed triples and not with
// a computed result.
void expect_likelihood(const Likelihood& got, const Likelihood& want, const std::string& what) {
    EXPECT_EQ(got.up, want.up) << what;
    EXPECT_EQ(got.neutral, want.neutral) << what;
    EXPECT_EQ(got.down, want.down) << what;
}

TEST(CombineLikelihood, OneRuleFromThePrior) {
    Posterior p = RATING_PRIOR;
    combine_likelihood({0.9f, 0.07f, 0.03f}, p);
    // up = 0.297 / (0.297 + 0.0238 + 0.0099) = 0.898, down = 0.0099 / 0.3307 = 0.030.
    EXPECT_NEAR(p.up, 0.898095, 1e-6);
    EXPECT_NEAR(p.down, 0.029936, 1e-6);
    EXPECT_EQ(rating_percent(p.up), 90);
    EXPECT_EQ(rating_percent(p.down), 3);

    // Equal weights must cancel out: the products add up to 1, so the prior comes back exactly and
    // not just nearly.
    Posterior q = RATING_PRIOR;
    combine_likelihood({1.0f, 1.0f, 1.0f}, q);
    EXPECT_EQ(q.up, 0.33f);
    EXPECT_EQ(q.neutral, 0.34f);
    EXPECT_EQ(q.down, 0.33f);
    EXPECT_EQ(rating_percent(q.up), 33);
    // Rounding to the nearest percent: 0.335 is 34, 0.3349 is 33; 1 is 100.
    EXPECT_EQ(rating_percent(0.335f), 34);
    EXPECT_EQ(rating_percent(0.3349f), 33);
    EXPECT_EQ(rating_percent(1.0f), 100);
}

TEST(ExtremeOf, TiesCountAndPositionZeroIsNeverCompared) {
    std::vector<float> x(40, 5.0f);
    EXPECT_TRUE(is_highest_of(x.data(), 21, 30));  // equal to all 20 before it
    EXPECT_TRUE(is_lowest_of(x.data(), 21, 30));
    x[10] = 5.5f;  // day 30 - 20: inside the window
    EXPECT_FALSE(is_highest_of(x.data(), 21, 30));
    EXPECT_TRUE(is_highest_of(x.data(), 21, 31));  // 31 - 20 = 11: out of it
    x[0] = 100.0f;
    EXPECT_TRUE(is_highest_of(x.data(), 21, 5));  // the walk stops before position 0
    x[0] = -100.0f;
    EXPECT_TRUE(is_lowest_of(x.data(), 21, 5));
    // Near the start the window is cut short, not skipped: for day 5 it still covers positions 1
    // to 4, so the lower value at 3 counts.
    x[3] = 4.0f;
    EXPECT_FALSE(is_lowest_of(x.data(), 21, 5));
}

// A history on which no rule fires on day T: everything flat, the trend state outside
// 1..6, extremes and limits away from the day's values.
void set_quiet_history(History& h) {
    // Resets the fields the loop does not fill, so nothing a previous case wrote survives into the
    // next one.
    h = History{};
    // Equal closes make day T a 21-day high and a 21-day low at once. Only the zero accumulation
    // and zero phase keep rules 10 and 11 quiet, which is why some cases below also move close[T -
    // 5] to break one of the ties.
    for (int i = 0; i < ANALYSIS_DAYS; ++i) {
        h.high[i] = 11.0f;
        h.low[i] = 9.0f;
        h.close[i] = 10.0f;
        h.volume[i] = 100;
        h.esa18[i] = h.esa7[i] = h.esa4[i] = 10.0f;
        h.close_pct[i] = 100.0f;
        h.trend_state[i] = 0;
        h.phase[i] = 0.0f;
        h.highest_high[i] = 12.0f;
        h.lowest_low[i] = 8.0f;
        h.volume_esa[i] = 100.0f;
        h.accumulation_pct[i] = 0.0f;
        h.obv[i] = 1000.0f;
        h.obv_high[i] = 1001.0f;
        h.obv_low[i] = 999.0f;
        h.stochastic[i] = 50.0f;
    }
    h.up_limit_pct = 110;
    h.dn_limit_pct = 90;
}

struct RuleCase {
    const char* what;
    std::function<void(History&)> change;
    // The one rule expected to fire; 0 matches no rule number, so all of them must then answer 1,
    // 1, 1.
    int rule;
    Likelihood expected;
};

// The average crossings change only day T - 1. With esa7 at 10.5 the close of 10 was below it, and
// on day T close and average are both 10, so merely reaching the average counts as crossing it.
TEST(ExpertRules, EachSituationFiresItsOwnRuleOnly) {
    History history{};
    const Likelihood none = {1, 1, 1};
    const std::vector<RuleCase> cases = {
        {"state 1", [](History& h) { h.trend_state[T] = 1; }, 1, {0.5f, 0.4f, 0.2f}},
        {"state 2", [](History& h) { h.trend_state[T] = 2; }, 1, {0.3f, 0.5f, 0.4f}},
        {"state 3", [](History& h) { h.trend_state[T] = 3; }, 1, {0.2f, 0.4f, 0.6f}},
        {"state 4", [](History& h) { h.trend_state[T] = 4; }, 1, {0.2f, 0.4f, 0.6f}},
        {"state 5", [](History& h) { h.trend_state[T] = 5; }, 1, {0.4f, 0.5f, 0.3f}},
        {"state 6", [](History& h) { h.trend_state[T] = 6; }, 1, {0.6f, 0.5f, 0.3f}},
        {"close up through esa7", [](History& h) { h.esa7[T - 1] = 10.5f; }, 2, {0.7f, 0.5f, 0.3f}},
        {"close down through esa4", [](History& h) { h.esa4[T - 1] = 9.5f; }, 3, {0.3f, 0.5f, 0.7f}},
        {"close up through esa18", [](History& h) { h.esa18[T - 1] = 10.25f; }, 4, {0.7f, 0.5f, 0.3f}},
        {"four flat closes on rising volume: the bearish test wins",
         [](History& h) {
             for (int k = 0; k < 4; ++k) h.volume_esa[T - 3 + k] = 100.0f + static_cast<float>(k);
         },
         5,
         {0.3f, 0.5f, 0.7f}},
        {"closes above the upper limit",
         [](History& h) {
             // 110 equals the limit, so a close exactly on it counts.
             for (int k = T - 3; k <= T; ++k) h.close_pct[k] = 110.0f;
         },
         6,
         {0.6f, 0.3f, 0.1f}},
        {"three of four below the lower limit",
         [](History& h) {
             // Day T - 3 stays at 100 percent, and one such day among the four is enough to keep
             // rule 6 from firing.
             for (int k = T - 2; k <= T; ++k) h.close_pct[k] = 85.0f;
         },
         0, none},
        {"stochastic leaves 80 with a falling phase",
         [](History& h) {
             h.stochastic[T - 1] = 81.0f;
             // Coming down to exactly 80 from above already counts as leaving the zone.
             h.stochastic[T] = 80.0f;
             h.phase[T] = -0.5f;
             h.close[T - 5] = 10.5f;  // not a 21-day high: rule 11 stays quiet
         },
         7,
         {0.1f, 0.2f, 0.7f}},
        {"gap up over a quarter point", [](History& h) { h.high[T - 1] = 8.74f; }, 8, {0.7f, 0.15f, 0.15f}},
        {"gap of exactly a quarter point", [](History& h) { h.high[T - 1] = 8.75f; }, 0, none},
        {"flat closes, obv between its neighbours: bullish only",
         [](History& h) {
             // On day T obv is 1000, above the 999 of a day earlier but below the 1001 of two days
             // earlier.
             h.obv[T - 1] = 999.0f;
             h.obv[T - 2] = 1001.0f;
         },
         9,
         {0.9f, 0.07f, 0.03f}},
        {"21-day low with accumulation",
         [](History& h) { h.accumulation_pct[T] = 5.0f; },
         10,
         {0.9f, 0.07f, 0.03f}},
        {"21-day high with negative phase",
         [](History& h) {
             h.close[T - 5] = 9.0f;  // no longer a 21-day low, still a high
             // The phase is negative but the same on each day, so it has no three-day run for rule
             // 15 to see.
             for (int k = 0; k < ANALYSIS_DAYS; ++k) h.phase[k] = -1.0f;
         },
         11,
         {0.03f, 0.07f, 0.9f}},
        {"new high and new low, obv inside: the bearish test wins",
         [](History& h) {
             // The day's high of 11 and low of 9 now equal both extremes, while obv at 1000 stays
             // strictly between 999 and 1001.
             h.highest_high[T] = 11.0f;
             h.lowest_low[T] = 9.0f;
         },
         12,
         {0.15f, 0.15f, 0.7f}},
        {"new high on heavy volume",
         [](History& h) {
             h.highest_high[T] = 11.0f;
             h.obv_high[T] = 1000.0f;  // obv at its high: rule 12 stays quiet
             // Just over twice the volume average of 100.
             h.volume[T] = 201;
         },
         13,
         {0.7f, 0.15f, 0.15f}},
        {"obv at its high before the price",
         [](History& h) { h.obv_high[T] = 1000.0f; },
         14,
         {0.7f, 0.15f, 0.15f}},
        {"phase rising three days",
         [](History& h) {
             h.phase[T - 1] = 0.1f;
             h.phase[T] = 0.2f;
             h.close[T - 5] = 9.0f;  // not a 21-day low: rule 11 stays quiet
         },
         15,
         {0.7f, 0.2f, 0.1f}},
    };
    for (const auto& c : cases) {
        set_quiet_history(history);
        c.change(history);
        // Running the other rules as well catches a change that makes a situation trigger a second
        // rule.
        for (int rule = 1; rule <= EXPERT_RULE_COUNT; ++rule)
            expect_likelihood(expert_rule(history, rule, T), rule == c.rule ? c.expected : none,
                              std::string(c.what) + ", rule " + std::to_string(rule));
    }
}

TEST(ExpertRating, QuietDayKeepsThePriorAndOneRuleMovesIt) {
    History history{};
    set_quiet_history(history);
    Posterior p = expert_rating(history, T);
    EXPECT_EQ(p.up, 0.33f);
    EXPECT_EQ(p.neutral, 0.34f);
    EXPECT_EQ(p.down, 0.33f);

    history.accumulation_pct[T] = 5.0f;  // rule 10 alone
    // The same single update as in OneRuleFromThePrior, 0.297 / 0.3307 = 0.898, now reached
    // through the whole rule set.
    p = expert_rating(history, T);
    EXPECT_EQ(rating_percent(p.up), 90);
    EXPECT_EQ(rating_percent(p.down), 3);
}

TEST(PhaseTurnSignal, TroughBuysPeakSellsFlatLeavesIt) {
    History history{};
    struct Case {
        float before, peak_or_trough, day;
        int16_t start, expected;
    } cases[] = {
        {1.0f, 0.5f, 0.8f, 0, 1},  // trough on the day before
        {0.5f, 1.0f, 0.8f, 0, 2},  // peak
        {0.5f, 0.8f, 0.8f, 7, 7},  // flat: unchanged
        {0.5f, 0.6f, 0.8f, 2, 2},  // rising: unchanged
        {0.5f, 0.5f, 0.4f, 1, 1},  // equal to the day before it: no trough
    };
    // The turn is looked for at position 50 and reported on day 51. The signal is passed in and
    // out, so the start value shows whether it was written: 7 survives a flat phase. In the last
    // case 0.5, 0.5, 0.4 is a level stretch followed by a drop; a peak would have turned the 1
    // into 2.
    for (const auto& c : cases) {
        history.phase[49] = c.before;
        history.phase[50] = c.peak_or_trough;
        history.phase[51] = c.day;
        int16_t signal = c.start;
        phase_turn_signal(history, 51, signal);
        EXPECT_EQ(signal, c.expected) << c.before << " " << c.peak_or_trough << " " << c.day;
    }
}

}  // namespace
}  // namespace tw
