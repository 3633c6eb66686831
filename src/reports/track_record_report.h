#pragma once
// Reports on Printer, Expert Track Record: the track record run over the security list
// with its progress screen, and the band table with its bar chart of the mean 20-day
// change, printed (both printer kinds) or shown page by page (the chart in graphics mode).
#include <array>
#include <string>
#include <vector>

#include "reports/track_record.h"
#include "storage/calendar.h"

namespace tw {

// The bands of the chart: the five upside bands, then the five downside bands.
constexpr int TRACK_CHART_BARS = 10;

// The bar of each band for the chart: its mean 20-day change as a signed height in dot
// rows from the zero line (up for a rise), on a scale where the largest absolute mean is
// `half_height` rows; 0 for a band without a mean. `largest` receives that mean (0 when
// no band has one).
std::array<int, TRACK_CHART_BARS> track_chart_bars(const std::vector<TrackBand>& bands, int half_height,
                                                   double& largest);

// The text lines of the band table (without the page head), as printed and shown.
std::vector<std::string> track_record_table_lines(const std::vector<TrackBand>& bands);

// Prints the report for the market date: head, the band table, the bar chart. false when
// Esc stopped it.
bool print_track_record_report(const std::vector<TrackBand>& bands, const TrackRecordRange& range, long pairs,
                               DayNumber market);

// The whole item: the range asked for (the default range shown), the run, then P prints
// and S shows. Returns the pairs found, -1 when
// the list cannot be opened or the run was stopped.
long run_track_record(const std::string& data_path, DayNumber market, int text_mode);

}  // namespace tw
