#pragma once
// The Stock Plots screen: one security's high-low bars with the 7% average, the trading
// limits and the closes over the window positions 20..165, a lower panel showing one of
// ten volume or momentum indicators, the 21 indicator values and the two ratings of the
// day under a cursor. Everything is drawn through the graphics layer, in the geometry of
// the resolution class that start_graphics gives.
#include <cstdint>
#include <string>

#include "analysis/history.h"
#include "storage/calendar.h"

namespace tw {

// Sizes of one resolution class: U the price grid unit, V the lower panel's half height,
// W and H the text cell (text column k, row r at x = truncate(k W), y = truncate(r H)).
struct PlotGeometry {
    int16_t resolution = 2;
    int U = 18;
    int V = 45;
    double W = 8;
    double H = 14;
    int date_axis = 316;  // the date axis line's row

    int price_top() const { return U; }
    int price_bottom() const { return 11 * U; }
    int panel_top() const { return 12 * U; }
    int panel_bottom() const { return 12 * U + 2 * V; }
    int panel_middle() const { return 12 * U + V; }
    int text_x(double column) const;
    int text_y(double row) const;
};
PlotGeometry plot_geometry(int16_t resolution);

// The colour of each role, from the plot and screen colours of the scheme.
struct PlotColours {
    int16_t labels = 7;   // labels, prompts, messages, frame and cursor marks
    int16_t values = 15;  // value rows, average arrows, direction marks
    int16_t background = 0;
    int16_t price_bar = 7;
    int16_t average = 7;  // the 7% average and the trading limits
    int16_t close = 15;
    int16_t volume = 7;     // volume bars and the lower panels' lines
    int16_t reference = 7;  // reference lines of the lower panels
    int16_t out_of_band = 15;
    int16_t highlight = 15;  // the box around the lower panel's label
};
PlotColours plot_colours();

constexpr int PLOT_LEFT = -1;
constexpr int PLOT_RIGHT = 1;
constexpr int PLOT_PANELS = 10;

// The state of the screen while a security is shown, with the History of that security
// (the screen's own: loaded, computed and drawn from here).
struct PlotScreen {
    History history{};
    PlotGeometry g;
    PlotColours c;
    int cursor = 165;
    int direction = PLOT_LEFT;
    int panel = 1;
    int highlighted_panel = 0;  // 0: none drawn yet
    // Per window position: drawn as a bar (close above 0), and the rows of its high and low.
    bool has_bar[166] = {};
    int16_t high_y[166] = {};
    int16_t low_y[166] = {};
    // The cursor marks last drawn (position -1: none).
    int marked_position = -1;
};

// The graphics board the graphics pages draw on and its colour flag: those found at
// start-up, a CGA without colour when the system parameters name a CGA for a better board.
struct GraphicsBoard {
    int16_t board = 0;
    int16_t colour = 0;
    bool in_colour() const;  // a colour EGA or VGA
};
GraphicsBoard graphics_board();

// The whole screen for the market date; back in `text_mode` afterwards. Result 0, or -1
// when the display has no graphics board or the fonts are missing (a message was shown).
int run_plots(const std::string& data_path, DayNumber market, int text_mode);

// n steps left (PLOT_LEFT) or right from window position p over the days of h with a
// close, wrapping from 20 to 165 and back. Ends after one full round when no day has a
// close.
int cursor_step(const History& h, int direction, int p, int n);

// A computed coordinate held to the 16-bit range of the graphics calls (so a far-off
// value stays off the screen instead of wrapping onto it).
int16_t plot_pixel(int value);
// Column x of window position i.
constexpr int plot_day_x(int i) { return 40 + 3 * (i - 19); }
// The pixel row of a price in the price panel of h's range; the middle row when the
// window has one price level only.
int plot_price_row(const PlotGeometry& g, const History& h, float price);

// Right-aligned value fields ending at column + width: the box is cleared first; a
// negative value is shown as "(text)" one column wider. Decimals with two places, or
// the integer.
void show_real_value(const PlotScreen& s, int row, int column, int16_t colour, float value, int width);
void show_int_value(const PlotScreen& s, int row, int column, int16_t colour, long value, int width);
// The value row `row` (1..21) of window position i.
void show_value_row(const PlotScreen& s, int row, int i);

// The 4 x 5 digit font, top row at y. Left to right from x (nothing for 0); gives the x
// after the number.
int draw_small_number(int x, int y, int16_t colour, long number);
// Right-aligned so that the last digit ends at end_x; "0" for 0, a minus bar before a
// negative number.
void draw_small_number_right(int end_x, int y, int16_t colour, long number);

// The drawing pieces of the screen.
void draw_plot_frame(PlotScreen& s);
void draw_price_day(PlotScreen& s, int i);   // the price pass of one position
void draw_limits_day(PlotScreen& s, int i);  // the limits pass of one position
void draw_volume_bar(const PlotScreen& s, int i);
void draw_price_labels(const PlotScreen& s);
void draw_date_axis(const PlotScreen& s);
void draw_lower_panel(PlotScreen& s);  // clears the panel and draws s.panel
void draw_panel_highlight(PlotScreen& s);
void draw_average_arrows(const PlotScreen& s, int i);
void draw_direction_marks(const PlotScreen& s);
void draw_cursor_marks(PlotScreen& s);  // erases the previous marks first
void clear_cursor_marks(PlotScreen& s);

}  // namespace tw
