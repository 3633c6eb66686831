#pragma once
// The expert rating: fifteen rules over the indicators of one day of a History,
// each giving a likelihood of (up, neutral, down), combined by Bayes' rule from the prior
// (0.33, 0.34, 0.33).
#include <cstdint>

namespace tw {

struct History;

struct Likelihood {
    float up, neutral, down;
};
struct Posterior {
    float up, neutral, down;
};

constexpr int EXPERT_RULE_COUNT = 15;
constexpr Posterior RATING_PRIOR = {0.33f, 0.34f, 0.33f};

// The indicator sequence every rating needs: price averages, limits, accumulation,
// stochastic(166), on-balance volume, running extremes, RSI. Run once after load_history.
void run_standard_indicators(History& h);

// Bayes' rule in place: d = a.p summed and rounded to a float, each p = a * p / d.
void combine_likelihood(const Likelihood& likelihood, Posterior& posterior);

// Rule `rule` (1..15, in the order they are combined) for window position `day`;
// (1, 1, 1) when its conditions do not hold or the rule number is out of range.
Likelihood expert_rule(const History& h, int rule, int day);

// The rating of window position `day` (21..165).
Posterior expert_rating(const History& h, int day);
// The ratings of the positions first_day..last_day into out[0..last_day - first_day],
// each bit for bit what expert_rating gives for its day. The days' rules are combined
// side by side, so one day's divisions do not wait for another's.
void expert_ratings(const History& h, int first_day, int last_day, Posterior* out);

// Sets signal to 1 (buy) the day after a phase trough, 2 (sell) the day after a phase
// peak; leaves it unchanged otherwise.
void phase_turn_signal(const History& h, int day, int16_t& signal);

// True when none of x[day-1] .. x[day-n+1] is greater (smaller) than x[day]; the walk
// stops before position 0.
bool is_highest_of(const float* x, int n, int day);
bool is_lowest_of(const float* x, int n, int day);

// A probability as a whole percentage: truncate(x * 100 + 0.5).
int rating_percent(float probability);

}  // namespace tw
