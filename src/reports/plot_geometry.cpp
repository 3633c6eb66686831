// The plot's geometry by resolution class, its colours, the price rows and the cursor's
// steps over the days with data.
#include <cmath>

#include "analysis/history.h"
#include "reports/plot_screen.h"
#include "reports/report_common.h"
#include "tui/colours.h"

namespace tw {

int PlotGeometry::text_x(double column) const { return truncate_int(column * W); }
int PlotGeometry::text_y(double row) const { return truncate_int(row * H); }

PlotGeometry plot_geometry(int16_t resolution) {
    PlotGeometry g;
    g.resolution = resolution;
    switch (resolution) {
        case 0: g.U = 18, g.V = 45, g.W = 8.5, g.H = 13.6, g.date_axis = 316; break;
        case 1: g.U = 10, g.V = 25, g.W = 8, g.H = 8, g.date_axis = 178; break;
        default: g.resolution = 2, g.U = 18, g.V = 45, g.W = 8, g.H = 14, g.date_axis = 316; break;
    }
    return g;
}

PlotColours plot_colours() {
    const ColourScheme& s = colour_scheme;
    PlotColours c;
    c.labels = s.screen.fg;
    c.values = s.plot_data;
    c.background = s.screen.bg;
    c.price_bar = s.plot_price_data;
    c.average = s.plot_trading_ranges;
    c.close = s.plot_closing_price;
    c.volume = s.plot_within_bands;
    c.reference = s.plot_indicator_bands;
    c.out_of_band = s.plot_outside_bands;
    c.highlight = s.plot_selection;
    return c;
}

int16_t plot_pixel(int value) {
    return static_cast<int16_t>(value < -32768 ? -32768 : value > 32767 ? 32767 : value);
}

int plot_price_row(const PlotGeometry& g, const History& h, float price) {
    const double scale = h.price_scale;
    // One price level only (or no usable range): the window is drawn flat in the middle.
    if (!(scale > 0) || !std::isfinite(scale)) return 6 * g.U;
    return truncate_int(11.0 * g.U - (static_cast<double>(price) - h.range_low) / scale * 10.0);
}

int cursor_step(const History& h, int direction, int p, int n) {
    const int s = direction == PLOT_LEFT ? -1 : 1;
    const int span = LAST_DAY - WINDOW_START + 1;
    int q = p + s * n;
    if (q < WINDOW_START) q += span;
    if (q > LAST_DAY) q -= span;
    if (q < WINDOW_START || q > LAST_DAY) q = p;  // steps of more than a round
    for (int looked = 0; h.close[q] <= 0 && looked < span; ++looked) {
        q += s;
        if (q < WINDOW_START) q = LAST_DAY;
        if (q > LAST_DAY) q = WINDOW_START;
    }
    return q;
}

}  // namespace tw
