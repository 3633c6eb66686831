// The stock chart's indicator series.
#include "graphics/chart_series.h"

#include "analysis/volume_indicators.h"

namespace tw {
namespace {

// Positions summed by the accumulation percentage: i - 20 to i.
constexpr int ACCUMULATION_SPAN = 21;

// Keeps each carried value at 32 bits: the expression is worked out in double and loses precision
// just once, here. Dropping a call would change the later values of a running sum or average.
float to_float(double value) { return static_cast<float>(value); }

}  // namespace

void chart_accumulation_series(const History& h, ChartSeries& s) {
    s.fill(0.0f);
    float w[CHART_DAYS] = {};
    float sum_w = 0.0f, sum_volume = 0.0f;
    for (int i = 0; i < CHART_DAYS; ++i) {
        const double range = static_cast<double>(h.high[i]) - h.low[i];
        // Runs from -1 for a close at the low to 1 for a close at the high: low 10, high 12 and
        // close 11.5 give (23 - 10 - 12) / 2 = 0.5. A day without a range counts as 0, which
        // avoids dividing by zero.
        const double location = range > 0 ? (2.0 * h.close[i] - h.low[i] - h.high[i]) / range : 0.0;
        w[i] = to_float(h.volume[i] * location);
        if (i >= ACCUMULATION_SPAN) {
            // At i = 21 position 0 drops out, leaving 1 to 21. Earlier positions sum whatever has
            // been read so far.
            sum_w = to_float(static_cast<double>(sum_w) + w[i] - w[i - ACCUMULATION_SPAN]);
            sum_volume = to_float(static_cast<double>(sum_volume) + h.volume[i] - h.volume[i - ACCUMULATION_SPAN]);
        } else {
            sum_w = to_float(static_cast<double>(sum_w) + w[i]);
            sum_volume = to_float(static_cast<double>(sum_volume) + h.volume[i]);
        }
        s[i] = sum_volume > 0 ? to_float(100.0 * sum_w / sum_volume) : 0.0f;
    }
}

void chart_volume_oscillator_series(const History& h, ChartSeries& s) {
    s.fill(0.0f);
    float average = static_cast<float>(h.volume[0]);
    float fast = 0.0f, slow = 0.0f;
    for (int i = 0; i < CHART_DAYS; ++i) {
        const double volume = h.volume[i];
        average = to_float(0.095 * volume + 0.905 * average);
        const double rel = volume > 0 && average > 0 ? volume / average : 0.0;
        // Both averages start from the same ratio, so the oscillator starts at 0. If the ratio
        // then goes from 1 to 2, fast becomes 1.25, slow 1.1 and the result 0.15.
        if (i == 0) {
            fast = slow = to_float(rel);
            s[0] = 0.0f;
            continue;
        }
        fast = to_float(0.25 * rel + 0.75 * fast);
        slow = to_float(0.1 * rel + 0.9 * slow);
        s[i] = to_float(static_cast<double>(fast) - slow);
    }
}

void chart_relative_strength_series(const History& h, ChartSeries& s) {
    s.fill(0.0f);
    float up = 0.0f, down = 0.0f;
    for (int i = 1; i < CHART_DAYS; ++i) {
        const double d = static_cast<double>(h.close[i]) - h.close[i - 1];
        // Just one average moves per position. An unchanged close takes the else branch, so it
        // shrinks down by a quarter and leaves up as it was.
        if (d > 0) up = to_float(0.25 * d + 0.75 * up);
        else down = to_float(0.75 * down - 0.25 * d);
        const double rs = down != 0 ? static_cast<double>(up) / down : 0.0;
        s[i] = to_float(100.0 - 100.0 / (1.0 + rs));
    }
}

void chart_price_phase_series(const History& h, ChartSeries& s) {
    s.fill(0.0f);
    int first = 0;
    while (first < CHART_DAYS && !(h.close[first] > 0)) ++first;  // s stays 0 there
    if (first == CHART_DAYS) return;
    // Both averages start at the first close.
    float fast = h.close[first], slow = h.close[first];
    // The first pass leaves both averages at about the first close, giving about 0. From 100, a
    // next close of 110 makes them 101.8 and 100.4, a phase of about 1.39.
    for (int i = first; i < CHART_DAYS; ++i) {
        fast = to_float(0.18 * h.close[i] + 0.82 * fast);
        slow = to_float(0.04 * h.close[i] + 0.96 * slow);
        s[i] = fast > 0 && slow > 0 ? to_float(100.0 * (static_cast<double>(fast) / slow - 1.0)) : 0.0f;
    }
}

void chart_stochastic_series(const History& h, ChartSeries& s) {
    s[0] = 0.0f;
    stochastic_series(h.high, h.low, h.close, CHART_DAYS, s.data());
}

void chart_on_balance_volume_series(const History& h, ChartSeries& s) {
    s.fill(0.0f);
    float v = 1000.0f;
    s[0] = v;
    for (int i = 1; i < CHART_DAYS; ++i) {
        // A position without a positive close repeats the previous value.
        if (h.close[i] > 0) {
            double step = 0;
            if (h.close[i - 1] < h.close[i]) step = h.volume[i];
            else if (h.close[i - 1] > h.close[i]) step = -static_cast<double>(h.volume[i]);
            v = to_float(v + step);
        }
        s[i] = v;
    }
}

}  // namespace tw
