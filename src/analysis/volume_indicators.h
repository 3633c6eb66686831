#pragma once
// Volume and momentum indicators of a History: each reads the History it is given and
// writes its outputs there, touching nothing else. Same arithmetic as the price
// indicators: double computation, every stored value and every value carried from one
// day to the next rounded to a 32-bit float.

namespace tw {

struct History;

// volume_esa, accumulation_pct, ad_line for positions 0..165.
void compute_accumulation(History& h);
// stochastic for positions 1..count-1 (166 for analysis, 264 for the charts).
void compute_stochastic(History& h, int count);
// The same stochastic over plain series: out[1..count-1] from high, low and close
// (out[0] is not written). Each array holds at least `count` values.
void stochastic_series(const float* high, const float* low, const float* close, int count, float* out);
// obv, obv_high, obv_low, net_volume_pct for positions 1..165 (obv_high[0] and
// obv_low[0] are 1000).
void compute_on_balance_volume(History& h);
// rsi for positions 0..165.
void compute_rsi(History& h);
// Plot-only indicators. The volume oscillator needs volume_esa (compute_accumulation).
void compute_volume_oscillator(History& h);
void compute_split_volume(History& h);
void compute_equal_volume(History& h);

}  // namespace tw
