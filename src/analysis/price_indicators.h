#pragma once
// Price indicators of a History: the three smoothing averages of the close with the
// close, high and low as percentages of the 7% average, velocity, delta vee, the trend
// state and the phase; the trading limits; the running highest high and lowest low. Each
// reads the History it is given and writes its outputs there, touching nothing else.
//
// Arithmetic: constants are doubles, each value is computed in double and rounded to a
// 32-bit float when it is stored (in the History or in a local that carries it to the next
// day); conversions to 16-bit integers truncate toward zero and keep the low 16 bits.
#include <cstdint>
#include <functional>

namespace tw {

struct History;

// A drawing pass that follows a computation position by position: called with the window
// position as soon as the computation has stored that position's values. The analysis
// layer draws nothing itself; the plot screen passes its drawing of a day.
using DrawDay = std::function<void(int position)>;

// Fills esa18, esa7, esa4, close_pct, high_pct, low_pct, velocity, delta_vee,
// trend_state and phase. A blank record inside the data (close 0 after the first day with
// data) takes over the previous position's averages, velocity, delta vee, trend state and
// phase, with percentages 0, so the next day smooths from them. `draw`, when given, is
// called for every position 0..165 in increasing order once that position is stored.
void compute_price_averages(History& h, const DrawDay& draw = {});
// Fills up_limit_pct and dn_limit_pct. With `draw` also up_limit_price and dn_limit_price
// for positions 20..165, calling `draw` after each. Runs after compute_price_averages.
void compute_price_limits(History& h, const DrawDay& draw = {});
// 1 rising strongly, 2 rising but slowing, 3 topping, 4 falling, 5 falling but slowing,
// 6 bottoming.
int16_t trend_state_of(int16_t velocity, int16_t delta_vee, int16_t previous_state);
// Fills highest_high and lowest_low for positions 20..165.
void compute_running_extremes(History& h);

// Truncates toward zero and keeps the low 16 bits (values beyond the range of a 64-bit
// integer, and NaN, give 0).
int16_t truncate16(double value);

}  // namespace tw
