#include "analysis/expert.h"

#include "analysis/history.h"
#include "analysis/price_indicators.h"
#include "analysis/volume_indicators.h"

namespace tw {

namespace {

constexpr int EXTREME_DAYS = 21;  // a day is compared with the 20 days before it

// Equal factors cancel when combine_likelihood divides by the weighted sum, so a rule that does
// not apply leaves the rating as it was.
constexpr Likelihood NO_CHANGE = {1.0f, 1.0f, 1.0f};

// Only the ratio of the three figures counts, so they need not add up to 1; these add up to 1.5.
constexpr Likelihood CROSS_UP = {0.7f, 0.5f, 0.3f};
constexpr Likelihood CROSS_DOWN = {0.3f, 0.5f, 0.7f};
constexpr Likelihood BEYOND_UP = {0.6f, 0.3f, 0.1f};
constexpr Likelihood BEYOND_DOWN = {0.1f, 0.3f, 0.6f};
constexpr Likelihood ZONE_UP = {0.7f, 0.2f, 0.1f};
constexpr Likelihood ZONE_DOWN = {0.1f, 0.2f, 0.7f};
constexpr Likelihood STRONG_UP = {0.7f, 0.15f, 0.15f};
constexpr Likelihood STRONG_DOWN = {0.15f, 0.15f, 0.7f};
constexpr Likelihood DIVERGE_UP = {0.9f, 0.07f, 0.03f};
constexpr Likelihood DIVERGE_DOWN = {0.03f, 0.07f, 0.9f};

// Rule 1: the likelihood of each trend state.
Likelihood trend_state_rule(const History& h, int t) {
    switch (h.trend_state[t]) {
        case 1: return {0.5f, 0.4f, 0.2f};
        case 2: return {0.3f, 0.5f, 0.4f};
        case 3:
        case 4: return {0.2f, 0.4f, 0.6f};
        case 5: return {0.4f, 0.5f, 0.3f};
        case 6: return {0.6f, 0.5f, 0.3f};
        default: return NO_CHANGE;
    }
}

// Rules 2 to 4: the close crosses an average.
Likelihood average_cross_rule(const History& h, const float* average, int t) {
    Likelihood result = NO_CHANGE;
    // Yesterday must be strictly on the other side, while today may just touch the average. With
    // the average at 50, closes of 49 and 50 count as a cross, and a following 51 does not count
    // again.
    if (average[t] <= h.close[t] && average[t - 1] > h.close[t - 1]) result = CROSS_UP;
    if (average[t] >= h.close[t] && average[t - 1] < h.close[t - 1]) result = CROSS_DOWN;
    return result;
}

// Rule 5: four closes in one direction on a rising volume average.
Likelihood price_volume_trend_rule(const History& h, int t) {
    const float* c = h.close;
    const float* v = h.volume_esa;
    const bool volume_rising = v[t - 3] < v[t - 2] && v[t - 2] < v[t - 1] && v[t - 1] < v[t];
    Likelihood result = NO_CHANGE;
    if (c[t - 3] <= c[t - 2] && c[t - 2] <= c[t - 1] && c[t - 1] <= c[t] && volume_rising) result = CROSS_UP;
    // Four equal closes on rising volume pass both tests, and this later one decides the result.
    if (c[t - 3] >= c[t - 2] && c[t - 2] >= c[t - 1] && c[t - 1] >= c[t] && volume_rising) result = CROSS_DOWN;
    return result;
}

// Rule 6: four closes beyond a trading limit.
Likelihood limits_rule(const History& h, int t) {
    bool above = true, below = true;
    for (int k = t - 3; k <= t; ++k) {
        const double pct = h.close_pct[k];
        // Written as a negated test so that a NaN percentage also clears the flag.
        if (!(pct >= h.up_limit_pct)) above = false;
        if (!(pct <= h.dn_limit_pct)) below = false;
    }
    Likelihood result = NO_CHANGE;
    if (above) result = BEYOND_UP;
    if (below) result = BEYOND_DOWN;
    return result;
}

// Rule 7: the stochastic leaves its lower or upper zone with the phase.
Likelihood stochastic_rule(const History& h, int t) {
    const float* s = h.stochastic;
    const float* p = h.phase;
    Likelihood result = NO_CHANGE;
    // Reaching the border is enough: 18 followed by 20 leaves the lower zone, provided the phase
    // rose on the same day.
    if (s[t] >= 20 && s[t - 1] < 20 && p[t - 1] < p[t]) result = ZONE_UP;
    if (s[t] <= 80 && s[t - 1] > 80 && p[t - 1] > p[t]) result = ZONE_DOWN;
    return result;
}

// Rule 8: a gap of more than a quarter point.
Likelihood gap_rule(const History& h, int t) {
    Likelihood result = NO_CHANGE;
    // The two days' whole ranges must lie apart. After a high of 50, a low of 50.25 is not yet a
    // gap, but 50.375 is.
    if (h.low[t] > static_cast<double>(h.high[t - 1]) + 0.25) result = STRONG_UP;
    if (h.high[t] < static_cast<double>(h.low[t - 1]) - 0.25) result = STRONG_DOWN;
    return result;
}

// Whether the close of day t is the lowest and the highest of its 21 days, which rules
// 9 to 11 each ask; a day's rules work it out once.
struct CloseExtreme {
    bool lowest, highest;
};
CloseExtreme close_extreme(const History& h, int t) {
    return {is_lowest_of(h.close, EXTREME_DAYS, t), is_highest_of(h.close, EXTREME_DAYS, t)};
}

// Rule 9: a 21-day price extreme that on-balance volume does not confirm.
Likelihood obv_divergence_rule(const History& h, const CloseExtreme& c, int t) {
    if (c.lowest && !is_lowest_of(h.obv, EXTREME_DAYS, t)) return DIVERGE_UP;
    if (c.highest && !is_highest_of(h.obv, EXTREME_DAYS, t)) return DIVERGE_DOWN;
    return NO_CHANGE;
}

// Rules 10 and 11: a 21-day price extreme against the sign of an indicator.
Likelihood sign_divergence_rule(const CloseExtreme& c, const float* indicator, int t) {
    if (c.lowest && indicator[t] > 0) return DIVERGE_UP;
    if (c.highest && indicator[t] < 0) return DIVERGE_DOWN;
    return NO_CHANGE;
}

// Rule 12: a new price extreme that on-balance volume does not reach.
Likelihood extreme_without_obv_rule(const History& h, int t) {
    Likelihood result = NO_CHANGE;
    if (h.low[t] == h.lowest_low[t] && h.obv[t] > h.obv_low[t]) result = STRONG_UP;
    // A day can set both a new low and a new high; if volume lies strictly between its extremes,
    // this second test wins.
    if (h.high[t] == h.highest_high[t] && h.obv[t] < h.obv_high[t]) result = STRONG_DOWN;
    return result;
}

// Rule 13: a new price extreme on more than twice the average volume.
Likelihood extreme_on_volume_rule(const History& h, int t) {
    const bool heavy = h.volume[t] > 2.0 * h.volume_esa[t];
    Likelihood result = NO_CHANGE;
    if (h.high[t] == h.highest_high[t] && heavy) result = STRONG_UP;
    if (h.low[t] == h.lowest_low[t] && heavy) result = STRONG_DOWN;
    return result;
}

// Rule 14: on-balance volume reaches an extreme before the price does.
Likelihood obv_leads_rule(const History& h, int t) {
    Likelihood result = NO_CHANGE;
    if (h.high[t] < h.highest_high[t] && h.obv[t] == h.obv_high[t]) result = STRONG_UP;
    if (h.low[t] > h.lowest_low[t] && h.obv[t] == h.obv_low[t]) result = STRONG_DOWN;
    return result;
}

// Rule 15: three phase readings in one direction.
Likelihood phase_trend_rule(const History& h, int t) {
    const float* p = h.phase;
    Likelihood result = NO_CHANGE;
    if (p[t - 2] < p[t - 1] && p[t - 1] < p[t]) result = ZONE_UP;
    if (p[t - 2] > p[t - 1] && p[t - 1] > p[t]) result = ZONE_DOWN;
    return result;
}

// The likelihoods of the fifteen rules for day t, in the order they are combined.
void day_likelihoods(const History& h, int t, Likelihood* out) {
    const CloseExtreme c = close_extreme(h, t);
    out[0] = trend_state_rule(h, t);
    out[1] = average_cross_rule(h, h.esa7, t);
    out[2] = average_cross_rule(h, h.esa4, t);
    out[3] = average_cross_rule(h, h.esa18, t);
    out[4] = price_volume_trend_rule(h, t);
    out[5] = limits_rule(h, t);
    out[6] = stochastic_rule(h, t);
    out[7] = gap_rule(h, t);
    out[8] = obv_divergence_rule(h, c, t);
    out[9] = sign_divergence_rule(c, h.accumulation_pct, t);
    out[10] = sign_divergence_rule(c, h.phase, t);
    out[11] = extreme_without_obv_rule(h, t);
    out[12] = extreme_on_volume_rule(h, t);
    out[13] = obv_leads_rule(h, t);
    out[14] = phase_trend_rule(h, t);
}

inline void combine(const Likelihood& a, Posterior& p) {
    const float d = static_cast<float>(static_cast<double>(a.up) * p.up +
                                       static_cast<double>(a.neutral) * p.neutral +
                                       static_cast<double>(a.down) * p.down);
    // A rule that did not fire, on a posterior whose sum rounds to 1 (most of them):
    // each p x 1 / 1 below gives p back, so the divisions are left out.
    if (d == 1.0f && a.up == 1.0f && a.neutral == 1.0f && a.down == 1.0f) return;
    p.up = static_cast<float>(static_cast<double>(a.up) * p.up / d);
    p.neutral = static_cast<float>(static_cast<double>(a.neutral) * p.neutral / d);
    p.down = static_cast<float>(static_cast<double>(a.down) * p.down / d);
}

}  // namespace

void run_standard_indicators(History& h) {
    compute_price_averages(h);
    compute_price_limits(h);
    compute_accumulation(h);
    compute_stochastic(h, ANALYSIS_DAYS);
    compute_on_balance_volume(h);
    compute_running_extremes(h);
    compute_rsi(h);
}

void combine_likelihood(const Likelihood& a, Posterior& p) { combine(a, p); }

Likelihood expert_rule(const History& h, int rule, int t) {
    // Through day_likelihoods, so the rules' numbering is the order the ratings combine them in.
    if (rule < 1 || rule > EXPERT_RULE_COUNT) return NO_CHANGE;
    Likelihood likelihood[EXPERT_RULE_COUNT];
    day_likelihoods(h, t, likelihood);
    return likelihood[rule - 1];
}

Posterior expert_rating(const History& h, int day) {
    Posterior p = RATING_PRIOR;
    // The running extremes start at WINDOW_START; before it the rules have nothing to read
    // (the reports rate 21..165, the plot's cursor 20..165).
    if (day < WINDOW_START || day > LAST_DAY) return p;
    Likelihood likelihood[EXPERT_RULE_COUNT];
    day_likelihoods(h, day, likelihood);
    for (const Likelihood& l : likelihood) combine(l, p);
    return p;
}

void expert_ratings(const History& h, int first_day, int last_day, Posterior* out) {
    // Days the rules cannot read keep the prior, as expert_rating gives it.
    for (int day = first_day; day <= last_day; ++day) out[day - first_day] = RATING_PRIOR;
    const int from_day = first_day > WINDOW_START ? first_day : WINDOW_START;
    const int to_day = last_day < LAST_DAY ? last_day : LAST_DAY;
    // Days in chunks: the likelihoods of a chunk's days first, then each rule combined
    // into every day of the chunk before the next rule. A day's combinations keep their
    // order, so each result is the one-day rating; the days' divisions no longer wait on
    // each other.
    constexpr int CHUNK = 16;
    Likelihood likelihood[CHUNK][EXPERT_RULE_COUNT];
    for (int from = from_day; from <= to_day; from += CHUNK) {
        const int n = to_day - from + 1 < CHUNK ? to_day - from + 1 : CHUNK;
        for (int i = 0; i < n; ++i) day_likelihoods(h, from + i, likelihood[i]);
        Posterior* p = out + (from - first_day);
        for (int rule = 0; rule < EXPERT_RULE_COUNT; ++rule)
            for (int i = 0; i < n; ++i) combine(likelihood[i][rule], p[i]);
    }
}

void phase_turn_signal(const History& h, int day, int16_t& signal) {
    if (day < 2 || day > LAST_DAY) return;
    const float* p = h.phase;
    const int t = day;
    Likelihood turn = NO_CHANGE;
    if (p[t - 1] > p[t] && p[t - 1] > p[t - 2]) turn = {0.01f, 0.02f, 0.97f};
    else if (p[t - 1] < p[t] && p[t - 1] < p[t - 2]) turn = {0.97f, 0.02f, 0.01f};
    Posterior posterior = RATING_PRIOR;
    combine_likelihood(turn, posterior);
    if (static_cast<double>(posterior.up) > 0.4) signal = 1;
    if (static_cast<double>(posterior.down) > 0.4) signal = 2;
}

// Compares with up to n - 1 earlier days and stops before index 0, so days near the start are
// judged on fewer values and day 1 always passes.
bool is_highest_of(const float* x, int n, int day) {
    for (int k = 1; k < n && day - k > 0; ++k)
        if (x[day - k] > x[day]) return false;
    return true;
}

bool is_lowest_of(const float* x, int n, int day) {
    for (int k = 1; k < n && day - k > 0; ++k)
        if (x[day - k] < x[day]) return false;
    return true;
}

// Adding 0.5 before the cut rounds to the nearest percent. Each figure is rounded alone, so three
// equal thirds show as 33 each and total 99.
int rating_percent(float probability) { return static_cast<int>(static_cast<double>(probability) * 100.0 + 0.5); }

}  // namespace tw
