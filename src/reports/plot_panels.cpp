// The two panels of the plot: the price panel's bars, average, limits and closes, drawn
// in the indicator computations' passes, and the ten lower panels.
#include <algorithm>
#include <cmath>

#include "analysis/history.h"
#include "graphics/graphics.h"
#include "reports/plot_screen.h"
#include "reports/report_common.h"

namespace tw {
namespace {

bool inside_price_panel(const PlotGeometry& g, int y) { return y > g.price_top() && y < g.price_bottom(); }

// The pixels (x - 1, y) and (x, y) of a price line, only strictly inside the panel.
void price_line_pixels(const PlotScreen& s, int x, float price, int16_t colour) {
    const int y = plot_price_row(s.g, s.history, price);
    if (!inside_price_panel(s.g, y)) return;
    put_pixel(plot_pixel(x - 1), plot_pixel(y), colour);
    put_pixel(plot_pixel(x), plot_pixel(y), colour);
}

int keep_in_panel(const PlotGeometry& g, int y) { return std::clamp(y, g.panel_top(), g.panel_bottom()); }

void vertical(int x, int y1, int y2, int16_t colour) {
    draw_line(plot_pixel(x), plot_pixel(y1), plot_pixel(x), plot_pixel(y2), colour);
}

// Bars from the middle row of the panel, scaled by the largest magnitude of the series.
void draw_centred_bars(const PlotScreen& s, const float* series) {
    const PlotGeometry& g = s.g;
    const History& h = s.history;
    double m = 0;
    for (int i = WINDOW_START; i <= LAST_DAY; ++i)
        m = std::max({m, static_cast<double>(series[i]), -static_cast<double>(series[i])});
    const int middle = g.panel_middle();
    draw_dotted_line(43, plot_pixel(middle), 480, plot_pixel(middle), s.c.reference);
    for (int i = WINDOW_START; i <= LAST_DAY; ++i) {
        if (h.close[i] <= 0) continue;
        // A series that is 0 throughout has no scale: its bars stay on the middle row.
        const int y = m > 0 && g.V > 0 ? middle - truncate_int(g.V * static_cast<double>(series[i]) / m + 0.5)
                                       : middle;
        vertical(plot_day_x(i), middle, keep_in_panel(g, y), s.c.volume);
    }
}

// A line joined from day to day: a pixel at (x - 1, previous y), a column from the
// previous y to the current one, and a pixel at (x + 1, current y). `colour_of` picks
// each pixel's colour by its row.
template <typename RowOf, typename ColourOf>
void draw_joined_line(const PlotScreen& s, RowOf row_of, ColourOf colour_of) {
    const History& h = s.history;
    bool first = true;
    int previous = 0;
    for (int i = WINDOW_START; i <= LAST_DAY; ++i) {
        if (h.close[i] <= 0) continue;
        const int x = plot_day_x(i);
        const int y = keep_in_panel(s.g, row_of(i));
        if (!first) {
            put_pixel(plot_pixel(x - 1), plot_pixel(previous), colour_of(previous));
            for (int r = std::min(previous, y); r <= std::max(previous, y); ++r)
                put_pixel(plot_pixel(x), plot_pixel(r), colour_of(r));
        }
        put_pixel(plot_pixel(x + 1), plot_pixel(y), colour_of(y));
        previous = y;
        first = false;
    }
}

// A 0..100 series with reference rows `inset` pixels inside the top and the bottom.
void draw_percent_line(const PlotScreen& s, const float* series, int inset) {
    const PlotGeometry& g = s.g;
    const int upper = g.panel_top() + inset, lower = g.panel_bottom() - inset;
    draw_dotted_line(43, plot_pixel(upper), 480, plot_pixel(upper), s.c.reference);
    draw_dotted_line(43, plot_pixel(lower), 480, plot_pixel(lower), s.c.reference);
    const double per_row = 100.0 / (2 * g.V);
    draw_joined_line(
        s, [&](int i) { return g.panel_bottom() - truncate_int(series[i] / per_row + 0.5); },
        [&](int y) { return y < upper || y > lower ? s.c.out_of_band : s.c.volume; });
}

// A series scaled between its smallest and largest value in the window.
void draw_min_max_line(const PlotScreen& s, const float* series) {
    const PlotGeometry& g = s.g;
    double low = series[WINDOW_START], high = series[WINDOW_START];
    for (int i = WINDOW_START; i <= LAST_DAY; ++i) {
        low = std::min(low, static_cast<double>(series[i]));
        high = std::max(high, static_cast<double>(series[i]));
    }
    const double per_row = (high - low) / (2 * g.V);
    draw_joined_line(
        s,
        [&](int i) {
            // One level only: flat, one row above the bottom.
            if (!(per_row > 0)) return g.panel_bottom() - 1;
            return g.panel_bottom() - truncate_int(0.5 + (series[i] - low) / per_row) - 1;
        },
        [&](int) { return s.c.volume; });
}

void draw_split_volume(const PlotScreen& s) {
    const PlotGeometry& g = s.g;
    const History& h = s.history;
    const int middle = g.panel_middle();
    const double max_volume = h.max_volume;
    bool first = true;
    int previous_x = 0, previous_y = 0;
    for (int i = WINDOW_START; i <= LAST_DAY; ++i) {
        if (h.close[i] <= 0) continue;
        const int x = plot_day_x(i);
        const double ratio = max_volume > 0 ? h.volume[i] / max_volume : 0.0;
        const double length = ratio * g.V + 1;
        const bool down = h.close[i] < h.close[i - 1];
        vertical(x, middle, truncate_int(down ? middle + length : middle - length), s.c.volume);
        put_pixel(plot_pixel(x - 1), plot_pixel(middle), s.c.reference);
        const double level = max_volume > 0 ? h.split_volume[i] * 1000.0 / max_volume : 0.0;
        const int y = truncate_int(middle - level * g.V * 2);
        if (!first)
            draw_line(plot_pixel(previous_x), plot_pixel(previous_y), plot_pixel(x), plot_pixel(y), s.c.volume);
        previous_x = x, previous_y = y;
        first = false;
    }
}

}  // namespace

void draw_volume_bar(const PlotScreen& s, int i) {
    const PlotGeometry& g = s.g;
    const History& h = s.history;
    if (h.volume[i] <= 0) return;
    const int base = g.panel_bottom();
    int top = h.max_volume == 0 ? base
                                : base - truncate_int(static_cast<double>(h.volume[i]) / h.max_volume * g.V * 2);
    if (g.resolution == 1 && top == base) --top;
    vertical(plot_day_x(i), std::max(top, g.panel_top()), base, s.c.volume);
}

void draw_price_day(PlotScreen& s, int i) {
    const History& h = s.history;
    if (i == LAST_DAY)
        for (int row = 19; row <= 21; ++row) show_value_row(s, row, i);
    if (i < WINDOW_START || h.close[i] <= 0) return;
    const int x = plot_day_x(i);
    const int high = plot_price_row(s.g, s.history, h.high[i]), low = plot_price_row(s.g, s.history, h.low[i]);
    vertical(x, high, low, s.c.price_bar);
    s.has_bar[i] = true;
    s.high_y[i] = plot_pixel(high);
    s.low_y[i] = plot_pixel(low);
    price_line_pixels(s, x, h.esa7[i], s.c.average);
    draw_volume_bar(s, i);
}

void draw_limits_day(PlotScreen& s, int i) {
    const History& h = s.history;
    const int x = plot_day_x(i);
    price_line_pixels(s, x, h.up_limit_price[i], s.c.average);
    price_line_pixels(s, x, h.dn_limit_price[i], s.c.average);
    const int y = plot_price_row(s.g, s.history, h.close[i]);
    if (inside_price_panel(s.g, y)) put_pixel(plot_pixel(x - 1), plot_pixel(y), s.c.close);
}

void draw_lower_panel(PlotScreen& s) {
    const PlotGeometry& g = s.g;
    const History& h = s.history;
    fill_rect(40, plot_pixel(g.panel_top() - 1), 480, plot_pixel(g.panel_bottom()), s.c.background);
    switch (s.panel) {
        case 1:
            for (int i = WINDOW_START; i <= LAST_DAY; ++i)
                if (h.close[i] > 0) draw_volume_bar(s, i);
            break;
        case 2: draw_split_volume(s); break;
        case 3: draw_centred_bars(s, h.accumulation_pct); break;
        case 4: draw_centred_bars(s, h.volume_oscillator); break;
        case 5: draw_percent_line(s, h.rsi, truncate_int(1.5 * g.U)); break;
        case 6: draw_centred_bars(s, h.equal_volume); break;
        case 7: draw_min_max_line(s, h.ad_line); break;
        case 8: draw_percent_line(s, h.stochastic, g.U); break;
        case 9: draw_centred_bars(s, h.phase); break;
        case 10: draw_min_max_line(s, h.obv); break;
        default: break;
    }
}

}  // namespace tw
