#pragma once
// The printed parts of the stock chart page: the header line, the closing price panel
// with its running average and bands, the histogram and line panels of the indicators,
// the framed panel strips with their date axis, the month letters and (LaserJet) the
// label column. Each panel's image is built by a function of its own, so the dots can be
// looked at without printing; the draw_ and print_ functions send to the printer in the
// family of printer_kind(), the one print_dot_strip encodes for.
#include <string>
#include <vector>

#include "analysis/history.h"
#include "graphics/chart_image.h"
#include "graphics/chart_series.h"
#include "printing/printer.h"
#include "storage/calendar.h"

namespace tw {

// Weight of the closing price panel's exponential average.
constexpr double CHART_AVERAGE_WEIGHT = 0.071;
// The bands use the 20th largest high ratio and the 20th smallest low ratio.
constexpr int CHART_BAND_ORDER = 20;
// Characters of the month line.
constexpr int MONTH_LINE_WIDTH = 132;

// (1 - weight) x previous + weight x value, in double, stored as a float.
float exponential_average(double value, double weight, float previous);

// LaserJet: ESC "=" (half line feed); dot-matrix: line feed.
void strip_separator();

// The title line: "ORV Trendwright    S T O C K   C H A R T" and the range of dates.
void print_chart_header(DayNumber first, DayNumber last);

// The 136-row closing price panel of a loaded history: high-low bars, close dots, the
// running average and the two bands.
ChartImage price_panel_image(const History& h);
// Its title (dot-matrix), then the image through print_panel.
void draw_price_panel(const History& h, DayNumber reference_day, const char* ticker, const char* name);

// An 88-row histogram about row 44, scaled to the largest absolute value.
ChartImage histogram_panel_image(const ChartSeries& s);
void draw_histogram_panel(DayNumber reference_day, const ChartSeries& s);

enum class LinePanelKind {
    fixed_percent,  // 100 at the top, 0 at the bottom, with two dotted reference rows
    scaled,         // from the largest to the smallest value other than 0
};
// An 88-row line; for fixed_percent the reference rows are dotted in every even column
// from 4 to 478.
ChartImage line_panel_image(const ChartSeries& s, LinePanelKind kind, int top_reference_row,
                            int bottom_reference_row);
void draw_line_panel(DayNumber reference_day, const ChartSeries& s, LinePanelKind kind, int top_reference_row,
                     int bottom_reference_row);

// Puts the frame into columns 0 to 3 (a tick at the top of every strip, a solid left
// edge), prints every strip, then the axis row.
void print_panel(ChartImage& image, DayNumber reference_day);

// The axis strip: a base line from column 4 with a tick every 10 columns, the first at
// 14 - 2w for a reference day on weekday w of 1 to 4, else at column 4.
std::vector<uint8_t> axis_strip(DayNumber reference_day);
void print_axis_row(DayNumber reference_day);

// The 132 characters of the month line: the initial of every new month under its
// position, at most one letter every 16 positions.
std::string month_line_text(PrinterKind kind, const History& h, DayNumber reference_day);
void print_month_line(const History& h, DayNumber reference_day);

// LaserJet: the ticker, the last close and the panel names in the left column.
void print_chart_labels(const History& h, const char* ticker);

}  // namespace tw
