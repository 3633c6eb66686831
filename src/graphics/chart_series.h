#pragma once
// The six indicator series of the printed stock chart, over all CHART_DAYS positions of
// a History. They are the chart's own formulas and differ from the analysis indicators
// of the same names (other weights, other windows), so each reads the History it is
// given and writes a series of its own; the History is not changed. The stochastic is
// the analysis one over the chart's window.
//
// Arithmetic: every value carried from one position to the next and every series value
// is a 32-bit float, computed in double and rounded once when assigned.
#include <array>

#include "analysis/history.h"

namespace tw {

using ChartSeries = std::array<float, CHART_DAYS>;

// 100 x (volume-weighted close location over 21 positions) / (their volume).
void chart_accumulation_series(const History& h, ChartSeries& out);
// Fast minus slow average of the volume relative to its own average.
void chart_volume_oscillator_series(const History& h, ChartSeries& out);
// The relative strength index of quarter-weight averages of the up and down moves.
void chart_relative_strength_series(const History& h, ChartSeries& out);
// 100 x (fast / slow exponential average of the close - 1).
void chart_price_phase_series(const History& h, ChartSeries& out);
// The analysis stochastic over CHART_DAYS positions (position 0 is 0).
void chart_stochastic_series(const History& h, ChartSeries& out);
// On-balance volume from 1000, in hundreds of shares.
void chart_on_balance_volume_series(const History& h, ChartSeries& out);

}  // namespace tw
