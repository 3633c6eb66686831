// The parts of the printed stock chart page.
#include "graphics/chart_panels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tui/price_text.h"

namespace tw {
namespace {

// The row of the histogram's zero line, and the half height its bars are scaled to.
constexpr int HISTOGRAM_CENTRE_ROW = 44;
// Where the line panels draw a series without a usable range.
constexpr int LINE_PANEL_MIDDLE_ROW = 44;
constexpr int LAST_POSITION = CHART_DAYS - 1;
// The fixed panels' reference rows are dotted in every even column from here to 478.
constexpr int FIRST_REFERENCE_DOT_COLUMN = 4;

void send(const std::string& text) { printer_put_text(text.c_str()); }

void send_escape(const char* rest) {
    printer_esc();
    printer_put_text(rest);
}

bool laserjet() { return printer_kind() == PrinterKind::laserjet; }

std::string price_notation(float price) {
    char text[PRICE_TEXT_SIZE] = {};
    format_price(price, text);
    return text;
}

// The `CHART_BAND_ORDER` most extreme ratios seen so far, the most extreme first: the
// largest when `largest`, else the smallest.
class RankedRatios {
public:
    explicit RankedRatios(bool largest) : largest_(largest) {}

    // Insertion into a sorted table. The new ratio goes behind entries equal to it, so duplicates
    // each take a rank. With 1.05 and 1.02 in a largest-first table, 1.03 stops at index 1 and
    // moves 1.02 to index 2.
    void add(float ratio) {
        int at = 0;
        while (at < count_ && !before(ratio, ratio_[at])) ++at;
        if (at >= CHART_BAND_ORDER) return;
        // While the table has room, the shift opens the free slot at count_. Once it is full, the
        // shift starts at the last index, so the lowest-ranked ratio is overwritten and the array
        // is not overrun.
        const int last = std::min(count_, CHART_BAND_ORDER - 1);
        for (int i = last; i > at; --i) ratio_[i] = ratio_[i - 1];
        ratio_[at] = ratio;
        if (count_ < CHART_BAND_ORDER) ++count_;
    }
    bool full() const { return count_ == CHART_BAND_ORDER; }
    // The entry of rank CHART_BAND_ORDER, or `fewer` while the table is not full.
    float band_ratio(float fewer) const { return full() ? ratio_[CHART_BAND_ORDER - 1] : fewer; }

private:
    bool before(float a, float b) const { return largest_ ? a > b : a < b; }
    bool largest_;
    float ratio_[CHART_BAND_ORDER] = {};
    int count_ = 0;
};

float to_float(double value) { return static_cast<float>(value); }

}  // namespace

// Narrowing happens once, after the sum. With a previous average of 10, a value of 20 and weight
// 0.071, this gives 9.29 + 1.42 = 10.71.
float exponential_average(double value, double weight, float previous) {
    return to_float((1.0 - weight) * previous + weight * value);
}

void strip_separator() {
    if (laserjet()) send_escape("=");
    else printer_lf();
}

void print_chart_header(DayNumber first, DayNumber last) {
    const std::string first_text = format_date_text(first);
    const std::string last_text = format_date_text(last);
    send(std::string(laserjet() ? 7 : 38, ' ') + "ORV Trendwright    S T O C K   C H A R T" + "   " + first_text +
         "   to   " + last_text);
    printer_cr();
    if (!laserjet()) printer_lf();
}

// Rows count down from the top, so a price is turned into its height above range_low and
// subtracted from 136. With a range of 10 to 78 the scale is 0.5 per row, and a price of 44 lies
// 68 rows up, in row 68. The scale is a divisor, so range_high must be above range_low. A price
// equal to range_high gives row 0, which draw_bar starts at row 1 and the dot rules leave out.
ChartImage price_panel_image(const History& h) {
    ChartImage image(PRICE_PANEL_STRIPS);
    const double range_low = h.range_low;
    const double scale = (static_cast<double>(h.range_high) - h.range_low) / PRICE_PANEL_ROWS;
    auto row = [&](double price) { return PRICE_PANEL_ROWS - chart_row((price - range_low) / scale); };
    // Used for the average and the bands, while bars and close dots truncate. A height of 68.7
    // rows is row 67 here but row 68 through row().
    auto rounded_row = [&](double price) {
        return PRICE_PANEL_ROWS - chart_row((price - range_low) / scale + 0.5);
    };

    float average_at[CHART_DAYS] = {};
    RankedRatios high_ratios(true), low_ratios(false);
    float average = 0.0f;
    // CHART_DAYS lies past the last position and stands for "no day with data yet".
    int first_drawn = CHART_DAYS;
    for (int k = FIRST_PLOTTED_POSITION; k <= LAST_POSITION; ++k) {
        // Written as a negated comparison so that a NaN close is skipped along with zero and
        // negative ones. Such a day draws nothing here and carries the average on unchanged.
        if (!(h.close[k] > 0)) {
            average_at[k] = average;  // 0 before the first day with data
            continue;
        }
        if (first_drawn == CHART_DAYS) {
            first_drawn = k;
            // Starting from the first close means the update below leaves the average at that
            // close, apart from float rounding, instead of climbing up from 0.
            average = h.close[k];
        }
        const int x = chart_column(k);
        draw_bar(image, row(h.high[k]), row(h.low[k]), x);
        draw_close_dot(image, row(h.close[k]), x);
        // The update must come before the ratios, which compare the day's high and low with an
        // average that already includes its close.
        average = exponential_average(h.close[k], CHART_AVERAGE_WEIGHT, average);
        average_at[k] = average;
        high_ratios.add(to_float(static_cast<double>(h.high[k]) / average));
        low_ratios.add(to_float(static_cast<double>(h.low[k]) / average));
        draw_double_dot(image, rounded_row(average), x);
    }

    // The bands follow the average from the first day with data; the empty positions
    // before it have no average to follow and stay empty. With fewer than 20 days there
    // are no bands: their ratios of 0 and 200 are meant to fall outside the panel, but the
    // band of ratio 0 is the row of price 0, inside when the prices are near 0.
    if (!high_ratios.full()) return image;
    // Both tables take one ratio per day with data, so a full high table means a full low table as
    // well. An upper ratio of 1.04 puts the upper band at 52 where the average is 50.
    const float upper = high_ratios.band_ratio(0.0f);
    const float lower = low_ratios.band_ratio(200.0f);
    for (int k = first_drawn; k <= LAST_POSITION; ++k) {
        const int x = chart_column(k);
        // Days without data are drawn too, from the average carried over them, so the bands run on
        // level across a gap.
        draw_double_dot(image, rounded_row(static_cast<double>(average_at[k]) * upper), x);
        draw_double_dot(image, rounded_row(static_cast<double>(average_at[k]) * lower), x);
    }
    return image;
}

// The LaserJet page gets no title here, because print_chart_labels puts the ticker and last close
// beside the panel. The image is a local copy, since print_panel writes the frame into it.
void draw_price_panel(const History& h, DayNumber reference_day, const char* ticker, const char* name) {
    if (!laserjet())
        send(std::string("  ") + ticker + "  " + name + "  " + "Closing Price " +
             price_notation(h.close[LAST_POSITION]));
    printer_cr();
    strip_separator();
    ChartImage image = price_panel_image(h);
    print_panel(image, reference_day);
}

ChartImage histogram_panel_image(const ChartSeries& s) {
    ChartImage image(INDICATOR_PANEL_STRIPS);
    double largest = 0;
    for (int k = FIRST_PLOTTED_POSITION; k <= LAST_POSITION; ++k)
        largest = std::max(largest, std::fabs(static_cast<double>(s[k])));
    for (int k = FIRST_PLOTTED_POSITION; k <= LAST_POSITION; ++k) {
        const int x = chart_column(k);
        // A largest value of 0 would divide by zero, so such a series becomes a plain centre line.
        // With a largest value of 4, a value of 2 gives 22.5, truncated to 22, and a bar from row
        // 22 to 43; -2 gives -21.5, truncated to -21, and a bar from row 45 to 65. A NaN value
        // does not affect the largest and lands on the centre row, since chart_row turns it into
        // 0.
        const int r = largest == 0 ? HISTOGRAM_CENTRE_ROW
                                   : HISTOGRAM_CENTRE_ROW - chart_row(s[k] / largest * HISTOGRAM_CENTRE_ROW + 0.5);
        if (r < HISTOGRAM_CENTRE_ROW) draw_bar(image, r, HISTOGRAM_CENTRE_ROW - 1, x);
        if (r > HISTOGRAM_CENTRE_ROW) draw_bar(image, HISTOGRAM_CENTRE_ROW + 1, r, x);
        // Drawn for positions with a bar as well, because the bars stop one row short of the
        // centre.
        image.set_dot(HISTOGRAM_CENTRE_ROW, x);
    }
    return image;
}

void draw_histogram_panel(DayNumber reference_day, const ChartSeries& s) {
    ChartImage image = histogram_panel_image(s);
    print_panel(image, reference_day);
}

ChartImage line_panel_image(const ChartSeries& s, LinePanelKind kind, int top_reference_row,
                            int bottom_reference_row) {
    ChartImage image(INDICATOR_PANEL_STRIPS);
    double top = 100, bottom = 0;
    bool usable = true;
    if (kind == LinePanelKind::scaled) {
        bool any = false;
        for (int k = FIRST_PLOTTED_POSITION; k <= LAST_POSITION; ++k) {
            // A zero does not widen the range, but the drawing loop below still plots it, clipped
            // if it falls outside the panel.
            if (s[k] == 0) continue;
            if (!any || s[k] > top) top = s[k];
            if (!any || s[k] < bottom) bottom = s[k];
            any = true;
        }
        // Without two different values there is no scale: the line runs along the
        // middle row.
        usable = any && top != bottom;
    }
    // The scale can be 0 when the range is not usable; the row expression below does not divide by
    // it in that case.
    const double scale = (top - bottom) / INDICATOR_PANEL_ROWS;
    int previous = 0;
    for (int k = FIRST_PLOTTED_POSITION; k <= LAST_POSITION; ++k) {
        const int x = chart_column(k);
        // For a fixed panel the scale is 100 / 88, so a value of 50 gives 44.5 and row 44. A value
        // of 100 gives row 0, where draw_bar draws nothing and draw_level_dot uses row 1.
        const int r = usable ? chart_row((top - s[k]) / scale + 0.5) : LINE_PANEL_MIDDLE_ROW;
        // The first position has no earlier row to join. Later ones fill the column from the
        // previous row to the new one, which keeps the line unbroken over steep moves. Going from
        // row 30 to row 50 draws rows 30 to 50.
        if (k == FIRST_PLOTTED_POSITION) draw_bar(image, r, r, x);
        else draw_bar(image, std::min(r, previous), std::max(r, previous), x);
        // The level dot fills the gap column between two days. At position 263 it would fall in
        // column 480, and set_dot drops it.
        draw_level_dot(image, r, x);
        previous = r;
    }
    if (kind == LinePanelKind::fixed_percent) {
        for (int x = FIRST_REFERENCE_DOT_COLUMN; x <= CHART_COLUMNS - 2; x += 2) {
            image.set_dot(top_reference_row, x);
            image.set_dot(bottom_reference_row, x);
        }
    }
    return image;
}

void draw_line_panel(DayNumber reference_day, const ChartSeries& s, LinePanelKind kind, int top_reference_row,
                     int bottom_reference_row) {
    ChartImage image = line_panel_image(s, kind, top_reference_row, bottom_reference_row);
    print_panel(image, reference_day);
}

// set_byte replaces whole bytes, so the frame must not meet plotted dots. The leftmost one is the
// first position's dot in column 5 - 1 = 4, just right of the frame. The caller's image keeps the
// frame afterwards.
void print_panel(ChartImage& image, DayNumber reference_day) {
    for (int strip = 0; strip < image.strips(); ++strip) {
        for (int x = 0; x < 3; ++x) image.set_byte(x, strip, 0x80);
        image.set_byte(3, strip, 0xFF);
    }
    for (int strip = 0; strip < image.strips(); ++strip) print_dot_strip(image.strip_columns(strip).data());
    print_axis_row(reference_day);
}

std::vector<uint8_t> axis_strip(DayNumber reference_day) {
    std::vector<uint8_t> strip(CHART_COLUMNS, 0);
    for (int x = 4; x < CHART_COLUMNS; ++x) strip[x] = 0x80;
    const int w = weekday_of(reference_day);
    // Ten columns are five positions, one week of trading days without holidays. A reference day
    // on weekday 3 puts the first tick at 14 - 6 = 8, then 18, 28 and so on.
    const int first_tick = w >= 1 && w <= 4 ? 14 - 2 * w : 4;
    for (int x = first_tick; x < CHART_COLUMNS; x += 10) strip[x] = 0xF0;
    return strip;
}

void print_axis_row(DayNumber reference_day) {
    print_dot_strip(axis_strip(reference_day).data());
    if (laserjet()) printer_cr();
}

std::string month_line_text(PrinterKind kind, const History& h, DayNumber reference_day) {
    static const char INITIALS[] = "JFMAMJJASOND";
    std::string text(MONTH_LINE_WIDTH, ' ');
    const double per_inch = kind == PrinterKind::laserjet ? 7.666 : 17.1;
    int month = 0, day = 0, year = 0;
    split_day_number(reference_day, month, day, year);
    // The month of reference_day counts as already shown, so the first letter appears where the
    // month first differs from it.
    for (int r = CHART_REFERENCE_POSITION; r <= LAST_POSITION - 1; ++r) {
        int m = 0;
        split_day_number(h.day[r], m, day, year);
        if (m == month) continue;
        // Position 54 gives 64 / 60 * 17.1 = 18.24, so column 18, on a dot-matrix printer and
        // column 8 on a LaserJet. Near the right edge the dot-matrix result passes the end of the
        // line, 136.8 for position 262, and is held at column 131 to stay inside the string.
        const int column = std::min(chart_row((2.0 * r - 44) / 60 * per_inch), MONTH_LINE_WIDTH - 1);
        if (m >= 1 && m <= 12 && column >= 0) text[column] = INITIALS[m - 1];
        month = m;
        // With the loop's own increment the next position looked at is 16 further on. A month that
        // begins in between gets its letter there, later than its first day.
        r += 15;  // the next 15 positions are not examined
    }
    return text;
}

void print_month_line(const History& h, DayNumber reference_day) {
    if (laserjet()) {
        send_escape("=");
        send(std::string(15, ' '));
    }
    send(month_line_text(printer_kind(), h, reference_day));
    printer_cr();
    if (!laserjet()) printer_lf();
}

// Rows are addressed absolutely, so the labels can be sent after the panels, as long as the page
// has not been ejected.
void print_chart_labels(const History& h, const char* ticker) {
    std::string ticker_label(16, ' ');
    const size_t ticker_length = std::strlen(ticker);
    // Centres the ticker in 8 characters from column 4; a ticker of 4 letters starts at column 6.
    // A longer one leaves the label blank, and the test also keeps the unsigned subtraction from
    // wrapping. The price below is treated the same way with 10 characters.
    if (ticker_length <= 8) ticker_label.replace((8 - ticker_length) / 2 + 4, ticker_length, ticker);
    std::string price_label(16, ' ');
    const std::string price = price_notation(h.close[LAST_POSITION]);
    if (price.size() <= 10) price_label.replace((10 - price.size()) / 2 + 4, price.size(), price);

    struct Label {
        const char* row;                 // the row sequence after ESC
        std::vector<std::string> lines;  // separated by LF CR
    };
    auto next_line = [] {
        printer_lf();
        printer_cr();
    };
    send_escape("&l6D");
    send_escape("&a0C");
    send_escape("&a4R");
    send(ticker_label);
    next_line();
    next_line();
    send("     Closing");
    next_line();
    send("      Price");
    next_line();
    send(price_label);
    const Label labels[] = {
        {"&a17R", {"  Accumulation", "   Percentage"}},
        {"&a24R", {"     Volume", "   Oscillator"}},
        {"&a32R", {"     Relative", "     Strength", "      Index"}},
        {"&a40R", {"      Price", "      Phase", "    Indicator"}},
        {"&a49R", {"     21 Day", "   Stochastic"}},
        {"&a57R", {"   On-Balance", "     Volume"}},
    };
    for (const Label& label : labels) {
        send_escape("&a0C");
        send_escape(label.row);
        for (size_t i = 0; i < label.lines.size(); ++i) {
            if (i > 0) next_line();
            send(label.lines[i]);
        }
    }
}

}  // namespace tw
