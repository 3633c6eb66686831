#pragma once
// The six indicator series of the printed stock chart, over all CHART_DAYS positions of
// the loaded history. They are the chart's own formulas and differ from the analysis
// indicators of the same names (other weights, other windows), so each is computed into
// a series of its own and nothing of the analysis arrays is touched, except the
// stochastic, which is the analysis one over the chart's window.
//
// Arithmetic: every value carried from one position to the next and every series value
// is a 32-bit float, computed in double and rounded once when assigned.
#include <array>

#include "analysis/history.h"

namespace tw {

using ChartSeries = std::array<float, CHART_DAYS>;

// 100 x (volume-weighted close location over 21 positions) / (their volume).
ChartSeries chart_accumulation_series(const History& h);
// Fast minus slow average of the volume relative to its own average.
ChartSeries chart_volume_oscillator_series(const History& h);
// The relative strength index of quarter-weight averages of the up and down moves.
ChartSeries chart_relative_strength_series(const History& h);
// 100 x (fast / slow exponential average of the close - 1).
ChartSeries chart_price_phase_series(const History& h);
// compute_stochastic over CHART_DAYS positions of the one History record, copied out.
ChartSeries chart_stochastic_series();
// On-balance volume from 1000, in hundreds of shares.
ChartSeries chart_on_balance_volume_series(const History& h);

}  // namespace tw
