#pragma once
// Volume and momentum indicators of the loaded History. Same arithmetic as the price
// indicators: double computation, every stored value and every value carried from one
// day to the next rounded to a 32-bit float.

namespace tw {

// volume_esa, accumulation_pct, ad_line for positions 0..165.
void compute_accumulation();
// stochastic for positions 1..count-1 (166 for analysis, 264 for the charts).
void compute_stochastic(int count);
// obv, obv_high, obv_low, net_volume_pct for positions 1..165 (obv_high[0] and
// obv_low[0] are 1000).
void compute_on_balance_volume();
// rsi for positions 0..165.
void compute_rsi();
// Plot-only indicators. The volume oscillator needs volume_esa (compute_accumulation).
void compute_volume_oscillator();
void compute_split_volume();
void compute_equal_volume();

}  // namespace tw
