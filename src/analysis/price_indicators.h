#pragma once
// Price indicators of the loaded History: the three smoothing averages of the close with
// the close, high and low as percentages of the 7% average, velocity, delta vee, the trend
// state and the phase; the trading limits; the running highest high and lowest low.
//
// Arithmetic: constants are doubles, each value is computed in double and rounded to a
// 32-bit float when it is stored (in the History or in a local that carries it to the next
// day); conversions to 16-bit integers truncate toward zero and keep the low 16 bits.
#include <cstdint>

namespace tw {

// A drawing pass that the plot screen installs: called with the window position after the
// computation has stored that position's values. The analysis layer draws nothing itself.
using DayDrawFunction = void (*)(int position, void* context);
struct DayDrawHook {
    DayDrawFunction function = nullptr;
    void* context = nullptr;
};
// compute_price_averages(draw != 0) calls this for every position 0..165, in increasing
// order, after the position's averages, percentages, velocity, delta vee, trend state and
// phase are stored (the plot draws only the positions it shows).
extern DayDrawHook price_averages_draw_hook;
// compute_price_limits(draw != 0) calls this for positions 20..165 after storing that
// position's up_limit_price and dn_limit_price (up_limit_pct and dn_limit_pct are set).
extern DayDrawHook price_limits_draw_hook;

// Fills esa18, esa7, esa4, close_pct, high_pct, low_pct, velocity, delta_vee,
// trend_state and phase. A blank record inside the data (close 0 after the first day with
// data) takes over the previous position's averages, velocity, delta vee, trend state and
// phase, with percentages 0, so the next day smooths from them.
void compute_price_averages(int draw);
// Fills up_limit_pct and dn_limit_pct; when drawing also up_limit_price and
// dn_limit_price. Runs after compute_price_averages.
void compute_price_limits(int draw);
// 1 rising strongly, 2 rising but slowing, 3 topping, 4 falling, 5 falling but slowing,
// 6 bottoming.
int16_t trend_state_of(int16_t velocity, int16_t delta_vee, int16_t previous_state);
// Fills highest_high and lowest_low for positions 20..165.
void compute_running_extremes();

// Truncates toward zero and keeps the low 16 bits (values beyond the range of a 64-bit
// integer, and NaN, give 0).
int16_t truncate16(double value);

}  // namespace tw
