/*
 * Turns the daily prices of an analysis window into smoothed averages, percentages of the esa7
 * average, a velocity with its daily change, a six-state trend cycle, price limits and running
 * extremes. Results go into the History passed in, and each day builds on the stored values of the
 * day before. The averages must be computed before the limits, which read high_pct, low_pct and
 * esa7; the running extremes need only the highs and lows. A draw callback, when given, is called
 * for a position once its values are stored.
 */
#include "analysis/price_indicators.h"

#include <cmath>

#include "analysis/history.h"

namespace tw {

namespace {

// Weights of the three averages on the new close.
constexpr double ESA18_WEIGHT = 0.18;
constexpr double ESA7_WEIGHT = 0.0725;
constexpr double ESA4_WEIGHT = 0.04;
// Each keep factor is one minus its weight, so a constant price leaves an average where it is.
constexpr double ESA18_KEEP = 0.82;
constexpr double ESA7_KEEP = 0.9275;
constexpr double ESA4_KEEP = 0.96;

// One slot more than the rank read, so the insertion can push the old tenth value into slot 10
// without a bounds test.
constexpr int LIMIT_SLOTS = 11;
constexpr int LIMIT_RANK = 9;  // the tenth value

// The leading positions before the first day with data: each takes the next position's
// close as its averages. The position after LAST_DAY lies outside the window and reads 0.
float next_close(const History& h, int i) { return i + 1 <= LAST_DAY ? h.close[i + 1] : 0.0f; }

}  // namespace

// Keeps the low 16 bits of the whole part, so large values wrap: 40000.0 gives -25536. NaN and
// values beyond the 64-bit range give 0, since casting them would be undefined.
int16_t truncate16(double value) {
    if (!(value > -9.2e18 && value < 9.2e18)) return 0;
    auto whole = static_cast<int64_t>(value);  // toward zero
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(whole)));
}

// Compares the change dv with the velocity v, then corrects the result by the previous state p.
// With v = 100, a dv of 120 gives 1, -20 gives 2 (under 30 percent of v), -50 gives 3 and -100
// gives 4. States 1 and 4 are accepted after any p.
int16_t trend_state_of(int16_t v, int16_t dv, int16_t p) {
    int16_t raw;
    if (v < 0) {
        auto neg_v = static_cast<int16_t>(-v);
        if (dv < v) raw = 4;
        else if (dv < 0) raw = 5;
        else if (dv < neg_v) raw = 6;
        else raw = 1;
    } else if (dv > v) {
        raw = 1;
    } else if (dv > 0) {
        raw = 2;
    } else {
        auto neg_dv = static_cast<int16_t>(-dv);
        double slowing = 0.3 * v;
        if (neg_dv < slowing) raw = 2;
        else if (neg_dv < v) raw = 3;
        else raw = 4;
    }
    // The cycle runs 1 -> 2 -> 3 -> 4 -> 5 -> 6 -> 1; a reading that would jump backwards
    // is moved on to where the previous state leads.
    switch (raw) {
        case 2:
            if (p == 4 || p == 5) return 6;
            if (p == 6) return 1;
            break;
        case 3:
            if (p == 4 || p == 5) return 5;
            if (p == 6) return 4;
            break;
        case 5:
            if (p == 1 || p == 2 || p == 3) return 4;
            break;
        case 6:
            if (p == 1 || p == 2) return 2;
            if (p == 3) return 1;
            break;
        default: break;
    }
    return raw;
}

void compute_price_averages(History& h, const DrawDay& draw) {
    auto drawn = [&](int i) {
        if (draw) draw(i);
    };

    h.esa18[0] = h.esa7[0] = h.esa4[0] = h.close[1];
    h.velocity[0] = 0;
    h.delta_vee[0] = 0;
    h.trend_state[0] = 1;
    drawn(0);

    int i = 1;
    // The last empty position takes the first real close as its seed, so the averages start at
    // that price and the first real day has velocity 0.
    for (; i <= LAST_DAY && h.close[i] <= 0; ++i) {
        float seed = next_close(h, i);
        h.esa18[i] = h.esa7[i] = h.esa4[i] = seed;
        h.close_pct[i] = h.high_pct[i] = h.low_pct[i] = h.phase[i] = 0;
        h.velocity[i] = h.delta_vee[i] = 0;
        h.trend_state[i] = 1;
        drawn(i);
    }

    for (; i <= LAST_DAY; ++i) {
        if (h.close[i] <= 0) {
            // A blank record inside the data: carry the previous day's values over.
            h.esa18[i] = h.esa18[i - 1];
            h.esa7[i] = h.esa7[i - 1];
            h.esa4[i] = h.esa4[i - 1];
            // Zero percentages keep this day out of the limits, which accept only positive values.
            h.close_pct[i] = h.high_pct[i] = h.low_pct[i] = 0;
            h.velocity[i] = h.velocity[i - 1];
            h.delta_vee[i] = h.delta_vee[i - 1];
            h.trend_state[i] = h.trend_state[i - 1];
            h.phase[i] = h.phase[i - 1];
            drawn(i);
            continue;
        }
        const double c = h.close[i];
        h.esa18[i] = static_cast<float>(h.esa18[i - 1] * ESA18_KEEP + c * ESA18_WEIGHT);
        h.esa7[i] = static_cast<float>(h.esa7[i - 1] * ESA7_KEEP + c * ESA7_WEIGHT);
        h.esa4[i] = static_cast<float>(h.esa4[i - 1] * ESA4_KEEP + c * ESA4_WEIGHT);
        const double e7 = h.esa7[i];
        h.close_pct[i] = static_cast<float>(c / e7 * 100.0);
        h.high_pct[i] = static_cast<float>(static_cast<double>(h.high[i]) / e7 * 100.0);
        h.low_pct[i] = static_cast<float>(static_cast<double>(h.low[i]) / e7 * 100.0);
        h.phase[i] = static_cast<float>((static_cast<double>(h.esa18[i]) / h.esa4[i] - 1.0) * 100.0);
        // In hundredths of a percent of today's esa7: a rise from 50 to 50.1 gives 19.96, stored
        // as 19. The divisor is above zero because the seed and this close both are.
        h.velocity[i] = truncate16((e7 - h.esa7[i - 1]) / e7 * 10000.0);
        h.delta_vee[i] = static_cast<int16_t>(h.velocity[i] - h.velocity[i - 1]);
        h.trend_state[i] = trend_state_of(h.velocity[i], h.delta_vee[i], h.trend_state[i - 1]);
        drawn(i);
    }
}

void compute_price_limits(History& h, const DrawDay& draw) {
    float top[LIMIT_SLOTS];
    float bottom[LIMIT_SLOTS];
    for (int s = 0; s < LIMIT_SLOTS; ++s) {
        top[s] = 0.0f;
        bottom[s] = 200.0f;
    }
    for (int i = WINDOW_START; i <= LAST_DAY; ++i) {
        const float hp = h.high_pct[i];
        if (hp > 0 && hp > top[LIMIT_RANK]) {
            int s = LIMIT_RANK;
            // Shifts smaller values down one slot to keep the list in falling order; a new maximum
            // ends with s at -1 and lands in slot 0.
            for (; s >= 0 && top[s] < hp; --s) top[s + 1] = top[s];
            top[s + 1] = hp;
        }
        const float lp = h.low_pct[i];
        if (lp > 0 && lp < bottom[LIMIT_RANK]) {
            int s = LIMIT_RANK;
            for (; s >= 0 && bottom[s] > lp; --s) bottom[s + 1] = bottom[s];
            bottom[s + 1] = lp;
        }
    }
    // The upper limit rounds to nearest and the lower one truncates: 104.6 becomes 105, 95.8
    // becomes 95. With fewer than ten accepted values the starting 0 or 200 remains.
    h.up_limit_pct = truncate16(static_cast<double>(top[LIMIT_RANK]) + 0.5);
    h.dn_limit_pct = truncate16(bottom[LIMIT_RANK]);

    if (!draw) return;
    for (int i = WINDOW_START; i <= LAST_DAY; ++i) {
        // Uses the unrounded percentage, not up_limit_pct.
        h.up_limit_price[i] = static_cast<float>(static_cast<double>(h.esa7[i]) * top[LIMIT_RANK] / 100.0);
        h.dn_limit_price[i] = static_cast<float>(static_cast<double>(h.esa7[i]) * bottom[LIMIT_RANK] / 100.0);
        draw(i);
    }
}

void compute_running_extremes(History& h) {
    float highest = h.high[WINDOW_START];
    float lowest = h.low[WINDOW_START];
    h.highest_high[WINDOW_START] = highest;
    h.lowest_low[WINDOW_START] = lowest;
    for (int i = WINDOW_START + 1; i <= LAST_DAY; ++i) {
        if (h.high[i] > highest) highest = h.high[i];
        // Days stored as zeros must not pull the running low down to 0.
        if (h.low[i] > 0 && h.low[i] < lowest) lowest = h.low[i];
        h.highest_high[i] = highest;
        h.lowest_low[i] = lowest;
    }
}

}  // namespace tw
