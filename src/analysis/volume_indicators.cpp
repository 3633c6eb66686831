/*
 * Turns daily prices and volumes into running measures of buying and selling pressure, each in a
 * forward pass where a day depends only on itself and earlier days. close_location weighs a day's
 * volume by where it closed, signed_volume by whether it rose or fell, and the passes then
 * accumulate or smooth the result. The 21-day sums drop the day that leaves instead of being added
 * up afresh. compute_accumulation has to run before compute_volume_oscillator, which divides by
 * the volume_esa it fills; the others need only prices and volumes.
 */
#include "analysis/volume_indicators.h"

#include "analysis/history.h"

namespace tw {

namespace {

constexpr int SUM_DAYS = 21;  // the 21-day sums cover positions i-20..i

// Share of the new day in volume_esa; the remaining 0.905 stays with the average so far.
constexpr double VOLUME_ESA_WEIGHT = 0.095;

// +1 when the close is at the high, -1 at the low, 0 when the day has no range.
double close_location(const History& h, int i) {
    // With low 8 and high 12, a close of 11 gives (22 - 8 - 12) / 4 = 0.5 and a close of 10 gives
    // 0. The range test also catches a high below the low, which would turn the sign around.
    const double hi = h.high[i], lo = h.low[i];
    if (hi - lo <= 0) return 0.0;
    return (2.0 * h.close[i] - lo - hi) / (hi - lo);
}

// Signed volume of an up (+), down (-) or unchanged (0) close against the day before.
double signed_volume(const History& h, int i) {
    // Reads position i - 1, so callers must start at 1.
    if (h.close[i - 1] < h.close[i]) return h.volume[i];
    if (h.close[i - 1] > h.close[i]) return -static_cast<double>(h.volume[i]);
    return 0.0;
}

}  // namespace

void compute_accumulation(History& h) {
    float money[ANALYSIS_DAYS];  // volume x close location per position
    float line = static_cast<float>(h.volume[0] / 1000.0);
    // Seeding with the first volume makes day 0 reproduce it: 0.095 v + 0.905 v = v. Later days
    // without volume leave the average as it is.
    float average = static_cast<float>(h.volume[0]);
    h.volume_esa[0] = average;
    float money_sum = 0.0f;
    float volume_sum = 0.0f;
    for (int i = 0; i <= LAST_DAY; ++i) {
        h.accumulation_pct[i] = 0;
        money[i] = 0;
        h.ad_line[i] = line;
        if (h.volume[i] > 0)
            h.volume_esa[i] = static_cast<float>(h.volume[i] * VOLUME_ESA_WEIGHT +
                                                 (1.0 - VOLUME_ESA_WEIGHT) * average);
        else h.volume_esa[i] = average;
        average = h.volume_esa[i];
        if (h.high[i] > 0 && h.low[i] > 0) {
            money[i] = static_cast<float>(h.volume[i] * close_location(h, i));
            h.ad_line[i] = static_cast<float>(money[i] / 1000.0 + line);
            line = h.ad_line[i];
            // Up to position 20 the window is still filling, so days are only added. At i = 21
            // position 0 drops out and 1..21 remain.
            if (i < SUM_DAYS) {
                money_sum = static_cast<float>(static_cast<double>(money_sum) + money[i]);
                volume_sum = static_cast<float>(static_cast<double>(volume_sum) + h.volume[i]);
            } else {
                money_sum = static_cast<float>(static_cast<double>(money_sum) + money[i] - money[i - SUM_DAYS]);
                volume_sum = static_cast<float>(static_cast<double>(volume_sum) + h.volume[i] -
                                                h.volume[i - SUM_DAYS]);
            }
            h.accumulation_pct[i] = volume_sum > 0
                                        ? static_cast<float>(static_cast<double>(money_sum) / volume_sum * 100.0)
                                        : 0.0f;
        }
    }
}

void stochastic_series(const float* high, const float* low, const float* close, int count, float* out) {
    // Positions of the current extremes; an extreme is rescanned only when it leaves the
    // window, otherwise the new day is compared with it (the later position wins ties).
    int hi_at = 0, lo_at = 0;
    for (int i = 1; i < count; ++i) {
        const int first = i - (SUM_DAYS - 1) > 0 ? i - (SUM_DAYS - 1) : 0;
        // The rescan stops at i - 1 because day i is compared below in either case. At i = 21 the
        // window starts at 1, so an extreme still at 0 has expired and is searched for again in
        // 1..20.
        if (hi_at < first) {
            hi_at = first;
            for (int j = first + 1; j <= i - 1; ++j)
                if (high[j] >= high[hi_at]) hi_at = j;
        }
        if (lo_at < first) {
            lo_at = first;
            for (int j = first + 1; j <= i - 1; ++j)
                if (low[j] <= low[lo_at]) lo_at = j;
        }
        if (high[i] >= high[hi_at]) hi_at = i;
        if (low[i] <= low[lo_at]) lo_at = i;
        // With a lowest low of 40 and a highest high of 60, a close of 55 gives 15 / 20 x 100 =
        // 75. A window without range gives 0.
        const double hh = high[hi_at], ll = low[lo_at];
        out[i] = hh > ll ? static_cast<float>((close[i] - ll) / (hh - ll) * 100.0) : 0.0f;
    }
}

void compute_stochastic(History& h, int count) {
    if (count > CHART_DAYS) count = CHART_DAYS;
    stochastic_series(h.high, h.low, h.close, count, h.stochastic);
}

void compute_on_balance_volume(History& h) {
    float signed_thousands[ANALYSIS_DAYS] = {};
    float total = 1000.0f;
    // Counted in thousands like the total, while volume_sum holds plain volume; hence the factor
    // 1000 in the percentage. A net of 50 against a volume of 200,000 gives 25%.
    float net_sum = 0.0f;
    float volume_sum = 1.0f;  // starts at 1 so that it is never 0
    float highest = 1000.0f, lowest = 1000.0f;
    float q = 0.0f;
    h.obv_high[0] = h.obv_low[0] = 1000.0f;
    for (int i = 1; i <= LAST_DAY; ++i) {
        // A blank day repeats the total and its extremes, and leaves both sums untouched.
        if (h.close[i] <= 0) {
            h.obv[i] = total;
            signed_thousands[i] = 0;
            h.net_volume_pct[i] = 0;
            h.obv_high[i] = h.obv_high[i - 1];
            h.obv_low[i] = h.obv_low[i - 1];
            continue;
        }
        q = static_cast<float>(signed_volume(h, i));
        if (q != 0) q = static_cast<float>(q / 1000.0);
        signed_thousands[i] = q;
        // Position 0 has no day before it, so the sums begin at 1 and fill up at 21. The first day
        // to leave is position 1, at i = 22.
        if (i < SUM_DAYS + 1) {
            net_sum = static_cast<float>(static_cast<double>(net_sum) + q);
            volume_sum = static_cast<float>(static_cast<double>(volume_sum) + h.volume[i]);
        } else {
            net_sum = static_cast<float>(static_cast<double>(net_sum) + q - signed_thousands[i - SUM_DAYS]);
            volume_sum = static_cast<float>(static_cast<double>(volume_sum) + h.volume[i] -
                                            h.volume[i - SUM_DAYS]);
        }
        total = static_cast<float>(static_cast<double>(total) + q);
        h.obv[i] = total;
        // The volume sum starts at 1, but float rounding of large volumes can still bring
        // it to 0; such a day reads as no net volume instead of a division by zero.
        h.net_volume_pct[i] = volume_sum != 0
                                  ? static_cast<float>(static_cast<double>(net_sum) * 1000.0 / volume_sum * 100.0)
                                  : 0.0f;
        // Through WINDOW_START the extremes restart at every total, so later highs and lows ignore
        // any peak or trough before that position.
        if (i <= WINDOW_START) {
            highest = lowest = total;
            h.obv_high[i] = h.obv_low[i] = total;
        } else {
            if (total > highest) {
                highest = total;
                h.obv_high[i] = total;
            } else {
                h.obv_high[i] = h.obv_high[i - 1];
            }
            if (total < lowest) {
                lowest = total;
                h.obv_low[i] = total;
            } else {
                h.obv_low[i] = h.obv_low[i - 1];
            }
        }
    }
}

void compute_rsi(History& h) {
    h.rsi[0] = 0;
    float up = 0.0f, down = 0.0f;
    for (int i = 1; i <= LAST_DAY; ++i) {
        const double change = static_cast<double>(h.close[i]) - h.close[i - 1];
        if (change > 0) up = static_cast<float>(change * 0.25 + up * 0.75);
        else down = static_cast<float>(change * -0.25 + down * 0.75);
        // An up average of 3 against a down average of 1 gives 100 - 100 / 4 = 75. A down average
        // of 0 takes ratio 0 in place of a division by zero.
        const double ratio = down != 0 ? static_cast<double>(up) / down : 0.0;
        h.rsi[i] = static_cast<float>(100.0 - 100.0 / (ratio + 1.0));
    }
}

void compute_volume_oscillator(History& h) {
    float slow = 0.0f, fast = 0.0f;
    for (int i = 0; i <= LAST_DAY; ++i) {
        h.volume_oscillator[i] = 0;
        if (!(h.high[i] > 0 && h.low[i] > 0)) continue;
        const double ratio = h.volume[i] > 0 && h.volume_esa[i] > 0
                                 ? h.volume[i] / static_cast<double>(h.volume_esa[i])
                                 : 0.0;
        if (i == 0) {
            slow = fast = static_cast<float>(ratio);
        } else {
            // The fast average reacts first: after a steady ratio of 1, a day at 2 moves fast to
            // 1.25 and slow to 1.1, so the oscillator reads 0.15.
            fast = static_cast<float>(ratio * 0.25 + fast * 0.75);
            slow = static_cast<float>(ratio * 0.1 + slow * 0.9);
            h.volume_oscillator[i] = static_cast<float>(static_cast<double>(fast) - slow);
        }
    }
}

void compute_split_volume(History& h) {
    h.split_volume[0] = 0;
    for (int i = 1; i <= LAST_DAY; ++i) {
        if (h.volume[i] <= 0) {
            h.split_volume[i] = h.split_volume[i - 1];
            continue;
        }
        // In thousands: from 0, a rising day of 50,000 brings the value to 50 x 0.1 = 5, and an
        // unchanged close lets it decay by a tenth.
        const double s = signed_volume(h, i) / 1000.0;
        h.split_volume[i] = static_cast<float>(h.split_volume[i - 1] * 0.9 + s * 0.1);
    }
}

// Smooths the percentage move of the day's midpoint, divided by how heavy the volume was relative
// to the range. A move on high volume and a narrow range therefore counts for less than the same
// move on light volume.
void compute_equal_volume(History& h) {
    h.equal_volume[0] = 0;
    float change_pct = 0.0f;
    float ratio = 1.0f;
    float volume_pct = 100.0f;
    float range_pct = 100.0f;
    float volume_average = static_cast<float>(h.volume[0]);
    float mid = static_cast<float>((static_cast<double>(h.high[0]) + h.low[0]) / 2.0);
    float range_average = static_cast<float>(static_cast<double>(h.high[0]) - h.low[0]);
    // The floor of 1 keeps a first day with little or no range from starting the average near 0.
    if (range_average < 1.0f) range_average = 1.0f;
    for (int i = 1; i <= LAST_DAY; ++i) {
        const double range = static_cast<double>(h.high[i]) - h.low[i];
        const float mid_prev = mid;
        mid = static_cast<float>((static_cast<double>(h.high[i]) + h.low[i]) / 2.0);
        if (mid <= 0 || h.volume[i] <= 0) {
            h.equal_volume[i] = 0;
            continue;
        }
        change_pct = static_cast<float>((static_cast<double>(mid) - mid_prev) / mid * 100.0);
        volume_average = static_cast<float>(h.volume[i] * 0.18 + volume_average * 0.82);
        volume_pct = static_cast<float>(h.volume[i] / static_cast<double>(volume_average) * 100.0);
        range_average = static_cast<float>(range * 0.18 + range_average * 0.82);
        // A range average worn down to 0 (lows above highs in bad data) gives no range
        // reading rather than a division by zero.
        range_pct = range_average != 0 ? static_cast<float>(range / range_average * 100.0) : 0.0f;
        // Volume at 150% and range at 75% of their averages give ratio 2, so a 2% move enters as
        // 1%. A day without a positive range keeps the last ratio, which starts at 1.
        if (range_pct > 0) ratio = static_cast<float>(static_cast<double>(volume_pct) / range_pct);
        h.equal_volume[i] = static_cast<float>(change_pct / static_cast<double>(ratio) * 0.18 +
                                               h.equal_volume[i - 1] * 0.82);
    }
}

}  // namespace tw
