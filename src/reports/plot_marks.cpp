// The plot's fixed parts and marks: axes, labels, the rating box, the price labels, the
// date axis, the highlight of the lower panel's label, the average arrows, the direction
// marks beside "Cursor" and the cursor marks at the cursor day.
#include <algorithm>

#include "analysis/history.h"
#include "graphics/graphics.h"
#include "reports/plot_screen.h"
#include "reports/report_common.h"

namespace tw {
namespace {

// Draws the plot's fixed frame and the marks that change with the cursor, the panel and the
// direction. Coordinates come from the PlotGeometry in the shared PlotScreen and pass through
// plot_pixel before they reach the graphics layer. Nothing is saved from the screen: a mark is
// removed by drawing the same shape in the background colour, so highlighted_panel and
// marked_position remember what is currently drawn. The cursor marks also read has_bar, high_y and
// low_y, which the price pass must have filled first.
void line(int x1, int y1, int x2, int y2, int16_t colour) {
    draw_line(plot_pixel(x1), plot_pixel(y1), plot_pixel(x2), plot_pixel(y2), colour);
}

void rectangle(int x1, int y1, int x2, int y2, int16_t colour) {
    line(x1, y1, x2, y1, colour);
    line(x1, y2, x2, y2, colour);
    line(x1, y1, x1, y2, colour);
    line(x2, y1, x2, y2, colour);
}

void text(const char* t, int16_t colour, int x, int y) { draw_text(0, t, colour, plot_pixel(x), plot_pixel(y)); }

const char* const LABELS[22] = {"Close",    "High",      "Low",     "Up Limit",  "Close %", "Dn Limit",
                                "Velocity", "Delta Vee", "Volume",  "Split Vol", "VA/PCT",  "Vol/OSC",
                                "RSI",      "Equal/Vol", "Acm/Dis", "21d Stoc",  "Phase",   "OBV",
                                "18% ESA",  "07% ESA",   "04% ESA", "Cursor"};

// A mark of `length` pixels down from `start`, with its two-row arrowhead at the top
// (pointing up) or at the bottom (pointing down).
void vertical_mark(int x, int start, int length, bool up, int16_t colour) {
    // Both ends belong to the shaft: start 200 with length 9 ends at 208.
    const int end = start + length - 1;
    line(x, start, x, end, colour);
    // The tip stays one pixel wide; the next two rows inward widen to 3 and then 5 pixels.
    const int tip = up ? start : end, step = up ? 1 : -1;
    line(x - 1, tip + step, x + 1, tip + step, colour);
    line(x - 2, tip + 2 * step, x + 2, tip + 2 * step, colour);
}

// Up to three arrows for position i: under the low, above the high and under the lower panel. The
// shape depends only on stored state, so a second call with the background colour covers exactly
// the pixels of the first.
void marks_at(const PlotScreen& s, int i, int16_t colour) {
    const PlotGeometry& g = s.g;
    const int x = plot_day_x(i);
    const int length = g.resolution == 1 ? 7 : 9;
    if (s.has_bar[i]) {
        // The cap keeps the arrow near the price panel when the low lies far below it. With U = 18
        // it starts at row 200 at the latest and ends at 208, clear of the lower panel at 216.
        vertical_mark(x, std::min(s.low_y[i] + 3, g.price_bottom() + 2), length, true, colour);
        // Either offset leaves the tip three rows above the high: 11 up with length 9 ends at high
        // - 3, and so does 9 up with length 7.
        const int start = s.high_y[i] - (g.resolution == 1 ? 9 : 11);
        // Without room below the panel's top row the upper arrow is left out, when drawing and
        // when erasing alike.
        if (start > g.price_top() - 1) vertical_mark(x, start, length, false, colour);
    }
    // This arrow just fits between panel and date axis: with U = 18 and V = 45 it covers rows 307
    // to 315, and the axis is at 316.
    vertical_mark(x, g.panel_bottom() + 1, length, true, colour);
}

// Panel 1 belongs to label row 9, hence the 7: with H = 14 its box runs from row 113 to 127,
// around the text line at 126. The bottom edge of one panel's box is the top edge of the next.
void highlight_rectangle(const PlotScreen& s, int panel, int16_t colour) {
    const PlotGeometry& g = s.g;
    const int extra = g.resolution == 0 ? 2 : 0;
    const int top = truncate_int((panel + 7) * g.H + 1) + extra;
    const int bottom = truncate_int((panel + 7) * g.H + 1 + g.H) + extra;
    rectangle(g.text_x(60.5), top, truncate_int(80 * g.W - 1), bottom, colour);
}

// Month, dash, day, dash, year in the small digits from x. The year has two digits, as
// the date text shows it (a leading zero drawn as a "0", since the left-to-right form
// draws nothing for 0).
void small_date(const PlotScreen& s, int x, int y, DayNumber day) {
    int month = 0, day_of_month = 0, year = 0;
    split_day_number(day, month, day_of_month, year);
    // The digit routine returns the x after the number, so the date closes up when month or day
    // has one digit.
    x = draw_small_number(x, y, s.c.labels, month);
    line(x, y + 2, x + 3, y + 2, s.c.labels);
    x = draw_small_number(x + 5, y, s.c.labels, day_of_month);
    line(x, y + 2, x + 3, y + 2, s.c.labels);
    x += 5;
    year %= 100;
    if (year < 10) {
        draw_small_number_right(x + 3, y, s.c.labels, 0);
        x += 6;
    }
    if (year == 0) draw_small_number_right(x + 3, y, s.c.labels, 0);
    else draw_small_number(x, y, s.c.labels, year);
}

}  // namespace

void draw_plot_frame(PlotScreen& s) {
    const PlotGeometry& g = s.g;
    const int16_t c = s.c.labels;
    const int U = g.U;
    // The price axis spans ten units of U; the long ticks at 1, 6 and 11 are the rows that
    // draw_price_labels numbers.
    line(39, U, 39, 11 * U, c);
    for (int k = 2; k <= 10; ++k) line(36, k * U, 38, k * U, c);
    for (int k : {1, 6, 11}) line(34, k * U, 38, k * U, c);
    line(39, g.panel_top(), 39, g.panel_bottom(), c);
    line(34, g.panel_top(), 38, g.panel_top(), c);
    line(34, g.panel_bottom(), 38, g.panel_bottom(), c);
    // An eighth of the panel's height, rounded up: V = 45 gives 97 / 8 = 12.
    const int step = (2 * g.V + 7) / 8;
    for (int y = g.panel_top() + step; y < g.panel_bottom() - 1; y += step) line(36, y, 38, y, c);
    line(42, g.date_axis, 480, g.date_axis, c);
    for (int r = 1; r <= 22; ++r) text(LABELS[r - 1], c, g.text_x(61), g.text_y(r));
    text("Enter ticker symbol for security to plot.", c, g.text_x(5), truncate_int(25 * g.H - 2));
    // The rating box: two rectangles around columns 65 to 78 of rows 23 and 24.
    const int extra = g.resolution == 0 ? 4 : 0;
    rectangle(truncate_int(64.5 * g.W + 1), truncate_int(22.5 * g.H + 1) + extra, g.text_x(78.5),
              truncate_int(24.5 * g.H + 1) + extra, c);
    rectangle(truncate_int(65 * g.W + 1), truncate_int(22.75 * g.H + 1) + extra, g.text_x(78),
              truncate_int(24.25 * g.H + 1) + extra, c);
    // "ER" is a title on the box's top edge: the lines stop around it.
    const int ascent = graphics_state.font_slots[0].ascent;
    // Must come after the rectangles, whose top edges it cuts, and before the title, which it
    // would wipe out.
    fill_rect(plot_pixel(g.text_x(71) - 2), plot_pixel(g.text_y(23) - ascent), plot_pixel(g.text_x(73) + 1),
              plot_pixel(g.text_y(23) + 1), s.c.background);
    text("ER", c, g.text_x(71), g.text_y(23));
    draw_panel_highlight(s);
}

// The old box is erased before the new one is drawn because neighbouring boxes share an edge; the
// other order would remove a side of the new box.
void draw_panel_highlight(PlotScreen& s) {
    // Drawn again even when the panel stays: the value field of the label's row clears
    // the rectangle's right edge.
    if (s.highlighted_panel > 0 && s.highlighted_panel != s.panel)
        highlight_rectangle(s, s.highlighted_panel, s.c.background);
    highlight_rectangle(s, s.panel, s.c.highlight);
    s.highlighted_panel = s.panel;
}

void draw_price_labels(const PlotScreen& s) {
    const PlotGeometry& g = s.g;
    const History& h = s.history;
    for (int k : {1, 6, 11}) fill_rect(0, plot_pixel(k * g.U - 1), 34, plot_pixel(k * g.U + 3), s.c.background);
    const long top = truncate_int(h.range_high + 0.5), bottom = truncate_int(h.range_low + 0.5);
    draw_small_number_right(34, g.U - 1, s.c.labels, top);
    // The middle label is the integer mean of the two rounded labels: 50 and 41 give 45.
    draw_small_number_right(34, 6 * g.U - 1, s.c.labels, (top + bottom) / 2);
    draw_small_number_right(34, 11 * g.U - 1, s.c.labels, bottom);
}

void draw_date_axis(const PlotScreen& s) {
    const History& h = s.history;
    const int y0 = s.g.date_axis;
    const int w = plain_weekday(h.day[WINDOW_START]);
    // Ticks are 15 pixels apart, which is five positions. Weekday 1 starts them at x = 55
    // (position 24), weekday 4 at 46 (position 21), and other values at 43, the first position.
    const int x0 = w >= 1 && w <= 4 ? 58 - 3 * w : 43;
    for (int x = x0; x <= 480; x += 15) line(x, y0 + 1, x, y0 + 2, s.c.labels);
    small_date(s, 1, y0 + 9, h.day[WINDOW_START]);
    small_date(s, 470, y0 + 9, h.day[LAST_DAY]);
    int month = 0, day_of_month = 0, year = 0;
    split_day_number(h.day[WINDOW_START], month, day_of_month, year);
    // Starting from the first day's month means that only a change inside the window gets a mark.
    int last_month = month;
    for (int i = WINDOW_START; i <= LAST_DAY; ++i) {
        split_day_number(h.day[i], month, day_of_month, year);
        if (month == last_month) continue;
        last_month = month;
        const int x = 3 * i - 14;
        line(x, y0 + 1, x, y0 + 4, s.c.labels);
        draw_small_number(x + 2, y0 + 4, s.c.labels, month);
        // With the loop's own increment the search resumes 16 positions on, so month numbers stand
        // at least 48 pixels apart.
        i += 15;
    }
}

void draw_average_arrows(const PlotScreen& s, int i) {
    const PlotGeometry& g = s.g;
    const History& h = s.history;
    const int x = g.text_x(70);
    // The order must match label rows 19, 20 and 21, since k selects both the series and the row.
    const float* series[3] = {h.esa18, h.esa7, h.esa4};
    const int head = g.resolution == 1 ? 2 : 4;
    for (int k = 0; k < 3; ++k) {
        const int top = truncate_int((18 + k) * g.H + 2) + (g.resolution == 0 ? 2 : 0);
        const int bottom = top + truncate_int(g.H - 2);
        line(x, top, x, bottom, s.c.values);
        // An unchanged average counts as not risen and points down; the test on i keeps the read
        // of i - 1 inside the array.
        const bool rose = i > 0 && series[k][i - 1] < series[k][i];
        for (int j = 1; j <= head; ++j) {
            const int y = rose ? top + j : bottom - j;
            line(x - j, y, x + j, y, s.c.values);
        }
    }
}

// Both heads are drawn each time, the inactive one in the background colour, so a change of
// direction erases the old head. The shaft comes last and is common to both.
void draw_direction_marks(const PlotScreen& s) {
    const PlotGeometry& g = s.g;
    const int a = g.text_x(75), b = truncate_int(21.75 * g.H);
    const int16_t left = s.direction == PLOT_LEFT ? s.c.values : s.c.background;
    const int16_t right = s.direction == PLOT_RIGHT ? s.c.values : s.c.background;
    for (int sign : {-1, 1}) {
        put_pixel(plot_pixel(a + 5), plot_pixel(b + 3 * sign), left);
        line(a + 3, b + 2 * sign, a + 5, b + 2 * sign, left);
        line(a + 1, b + sign, a + 5, b + sign, left);
        put_pixel(plot_pixel(a + 14), plot_pixel(b + 3 * sign), right);
        line(a + 14, b + 2 * sign, a + 16, b + 2 * sign, right);
        line(a + 14, b + sign, a + 18, b + sign, right);
    }
    line(a - 1, b, a + 20, b, s.c.values);
}

// Erasing comes first because days are 3 pixels apart and arrowheads 5 wide: clearing the old
// marks afterwards would cut into those of a neighbouring day.
void draw_cursor_marks(PlotScreen& s) {
    if (s.marked_position >= 0) marks_at(s, s.marked_position, s.c.background);
    marks_at(s, s.cursor, s.c.labels);
    s.marked_position = s.cursor;
}

// Only forgets the position and erases no pixels, so the next draw_cursor_marks has nothing to
// remove.
void clear_cursor_marks(PlotScreen& s) { s.marked_position = -1; }

}  // namespace tw
