// The Stock Plots screen: the ticker prompt, the first drawing of a security and the
// cursor loop.
#include "reports/plot_screen.h"

#include <cctype>
#include <string>

#include "analysis/expert.h"
#include "analysis/history.h"
#include "analysis/price_indicators.h"
#include "analysis/volume_indicators.h"
#include "graphics/graphics.h"
#include "graphics/rom_fonts.h"
#include "platform/ascii_case.h"
#include "reports/report_common.h"
#include "storage/system_parameters.h"
#include "tui/colours.h"
#include "tui/messages.h"
#include "tui/screen.h"

namespace tw {
namespace {

// Runs the plot screen from the check of the display to the return to text mode. run_plots draws
// the frame, load_security prompts until a ticker loads, draw_security computes the indicators
// while drawing them, and cursor_loop then answers keys until Esc. One PlotScreen carries the
// history, geometry, colours, cursor and panel through all of these steps. The order matters: the
// cursor loop redraws values and panels from the history without computing the indicators again.
constexpr int MSG_PLOTS_NEED_GRAPHICS = 280;
constexpr int MSG_PLOT_FONTS_MISSING = 281;
constexpr size_t TICKER_LENGTH = 8;

// Clears a line of text from x1 to x2 around the baseline: the glyph rows of the font.
void clear_text_line(const PlotScreen& s, int x1, int x2, int baseline) {
    const int ascent = graphics_state.font_slots[0].ascent;
    fill_rect(plot_pixel(x1), plot_pixel(baseline - ascent), plot_pixel(x2), plot_pixel(baseline + 1),
              s.c.background);
}

void text_at(const std::string& t, int16_t colour, int x, int y) {
    draw_text(0, t.c_str(), colour, plot_pixel(x), plot_pixel(y));
}

// Baselines of the first and last text lines: rows 13 and 348 when H is 14.
int top_line(const PlotScreen& s) { return truncate_int(s.g.H - 1); }
int bottom_line(const PlotScreen& s) { return truncate_int(25 * s.g.H - 2); }

// Clears the whole entry field first, so that a character removed with Backspace disappears. It
// stops before column 10, where a load error may still be showing.
void show_typed_ticker(const PlotScreen& s, const std::string& ticker) {
    clear_text_line(s, 0, s.g.text_x(10) - 1, top_line(s));
    text_at(ticker, s.c.labels, 0, top_line(s));
}

// Letters (made capitals) and digits; a "-" after the first character, once, and one
// character after it. Eight characters end the entry. false for Esc.
bool enter_ticker(const PlotScreen& s, std::string& ticker) {
    ticker.clear();
    show_typed_ticker(s, ticker);
    for (;;) {
        int code = 0;
        const int extended = read_key(code);
        if (extended) {
            beep();
            continue;
        }
        if (code == KEY_ESC) return false;
        // Enter also accepts an empty entry, which then goes to load_history like any other.
        if (code == KEY_ENTER) return true;
        if (code == KEY_BACKSPACE) {
            if (!ticker.empty()) ticker.pop_back();
            show_typed_ticker(s, ticker);
            continue;
        }
        const size_t dash = ticker.find('-');
        // For "AB-C" the dash is at 2 and the size is 4, so 4 - 2 - 1 = 1: the suffix is full and
        // further characters only beep.
        const bool after_dash_full = dash != std::string::npos && ticker.size() - dash - 1 >= 1;
        // The bound keeps extended 8-bit characters out, whatever the locale's isalnum would say
        // of them.
        const bool alnum = code < 128 && std::isalnum(code);
        const bool dash_allowed = code == '-' && !ticker.empty() && dash == std::string::npos;
        if ((!alnum && !dash_allowed) || after_dash_full) {
            beep();
            continue;
        }
        ticker.push_back(ascii_upper(static_cast<char>(code)));
        show_typed_ticker(s, ticker);
        if (ticker.size() == TICKER_LENGTH) return true;
    }
}

// Asks for tickers until one loads; false for Esc.
bool load_security(PlotScreen& s, const std::string& data_path, DayNumber market) {
    for (;;) {
        std::string ticker;
        if (!enter_ticker(s, ticker)) return false;
        // Reaches to column 50, beyond the entry field, to remove the message left by an earlier
        // failed attempt.
        clear_text_line(s, 0, s.g.text_x(50), top_line(s));
        text_at(ticker, s.c.labels, 0, top_line(s));
        DayNumber first = 0, last = 0;
        char name[64] = {};
        const int16_t result = load_history(s.history, data_path, ticker.c_str(), market, first, last, name,
                                            ANALYSIS_DAYS, s.g.U);
        if (result != LOAD_OK) {
            text_at(load_result_text(result), s.c.labels, s.g.text_x(10), top_line(s));
            continue;
        }
        // The name stops short of the date at column 41.
        const size_t column = ticker.size() + 2;
        std::string shown = name;
        // A ticker of four characters puts the name at column 6 and leaves it 34 characters, so it
        // ends in column 39.
        if (column + shown.size() > 40) shown.resize(column < 40 ? 40 - column : 0);
        text_at(shown, s.c.labels, s.g.text_x(static_cast<double>(column)), top_line(s));
        return true;
    }
}

// Clears columns 41 to 49 only, leaving the ticker and name beside the date in place.
void show_date(const PlotScreen& s, int i) {
    clear_text_line(s, s.g.text_x(41), s.g.text_x(50) - 1, top_line(s));
    text_at(format_date_text(s.history.day[i]), s.c.labels, s.g.text_x(41), top_line(s));
}

// The first drawing of a loaded security, its indicators computed as it goes.
void draw_security(PlotScreen& s) {
    History& h = s.history;
    clear_text_line(s, 0, s.g.text_x(57), bottom_line(s));
    text_at("Use cursor keys and numbers to control data or ESC to quit.", s.c.labels, s.g.text_x(5),
            bottom_line(s));
    show_date(s, LAST_DAY);

    // The callback draws positions during the computation. It also fills has_bar, high_y and low_y
    // for the cursor marks, and draws the volume bars, which is why the starting panel 1 needs no
    // draw_lower_panel call here.
    compute_price_averages(h, [&s](int i) { draw_price_day(s, i); });
    draw_average_arrows(s, LAST_DAY);
    // A second pass over the finished bars, so the limit and close pixels lie on top of them.
    compute_price_limits(h, [&s](int i) { draw_limits_day(s, i); });
    for (int row = 4; row <= 9; ++row) show_value_row(s, row, LAST_DAY);
    // Row 9 is the label row of panel 1, so showing its value has just broken the box around it.
    draw_panel_highlight(s);
    draw_price_labels(s);
    draw_date_axis(s);
    compute_split_volume(h);
    show_value_row(s, 10, LAST_DAY);
    // Rows 11 and 15 both follow this computation, which is why row 15 appears out of sequence. A
    // value row must not be shown before its series is computed.
    compute_accumulation(h);
    show_value_row(s, 11, LAST_DAY);
    show_value_row(s, 15, LAST_DAY);
    compute_volume_oscillator(h);
    show_value_row(s, 12, LAST_DAY);
    compute_rsi(h);
    show_value_row(s, 13, LAST_DAY);
    compute_equal_volume(h);
    show_value_row(s, 14, LAST_DAY);
    show_value_row(s, 17, LAST_DAY);
    compute_running_extremes(h);
    compute_stochastic(h, ANALYSIS_DAYS);
    show_value_row(s, 16, LAST_DAY);
    compute_on_balance_volume(h);
    show_value_row(s, 18, LAST_DAY);
    // No marks are on the screen yet, so the first draw_cursor_marks must not try to erase any.
    clear_cursor_marks(s);
    draw_direction_marks(s);
}

void show_ratings(const PlotScreen& s) {
    const Posterior p = expert_rating(s.history, s.cursor);
    // Turns a fraction into a whole percentage, rounding to nearest: 0.637 becomes 64.2 and is
    // shown as 64. Three places are enough for 100.
    show_int_value(s, 24, 66, s.c.values, truncate_int((static_cast<double>(p.up) + 0.005) * 100), 3);
    show_int_value(s, 24, 74, s.c.values, truncate_int((static_cast<double>(p.down) + 0.005) * 100), 3);
}

void change_panel(PlotScreen& s, int step) {
    // Works on a zero-based panel number; adding PLOT_PANELS keeps the remainder from going
    // negative. Up from panel 1 gives (0 - 1 + 10) % 10 + 1 = 10, and down from 10 gives 1.
    s.panel = (s.panel - 1 + step + PLOT_PANELS) % PLOT_PANELS + 1;
    // The panel's clearing ends at its bottom row, so the cursor arrow just beneath it survives
    // and needs no redraw.
    draw_lower_panel(s);
    draw_panel_highlight(s);
}

// Reads keys until the cursor moves (true) or Esc (false).
bool read_cursor_keys(PlotScreen& s) {
    // Drops keys that arrived during the last redraw, so a held arrow key does not run on after
    // its release.
    flush_keys();
    for (;;) {
        int code = 0;
        const int extended = read_key(code);
        if (extended) {
            if (code == KEY_LEFT || code == KEY_RIGHT) {
                // The direction is kept, because digit keys move the same way as the last arrow
                // key; before any arrow that is left.
                s.direction = code == KEY_LEFT ? PLOT_LEFT : PLOT_RIGHT;
                draw_direction_marks(s);
                s.cursor = cursor_step(s.history, s.direction, s.cursor, 1);
                return true;
            }
            // A panel change redraws what it needs itself and stays in this loop, as the cursor
            // day is unchanged.
            if (code == KEY_UP) change_panel(s, -1);
            if (code == KEY_DOWN) change_panel(s, 1);
            continue;
        }
        if (code == KEY_ESC) return false;
        if (code >= '0' && code <= '9') {
            // A "3" while moving left goes from 165 to 162, then on to the next day with a close
            // if 162 has none.
            s.cursor = cursor_step(s.history, s.direction, s.cursor, code == '0' ? 9 : code - '0');
            return true;
        }
    }
}

void cursor_loop(PlotScreen& s) {
    for (bool first = true;; first = false) {
        // On the first round draw_security has already shown the date and the average arrows for
        // the starting day.
        if (!first) {
            show_date(s, s.cursor);
            for (int row = 1; row <= 21; ++row) show_value_row(s, row, s.cursor);
            // Has to follow the value rows, which damage the box around the selected label.
            draw_panel_highlight(s);
            draw_average_arrows(s, s.cursor);
        }
        draw_cursor_marks(s);
        show_ratings(s);
        if (!read_cursor_keys(s)) return;
    }
}

}  // namespace

bool GraphicsBoard::in_colour() const { return colour == 1 && (board == GRAPHICS_EGA || board == GRAPHICS_VGA); }

GraphicsBoard graphics_board() {
    GraphicsBoard g;
    g.board = board_code;
    g.colour = colour_display;
    // The setting can only lower the board: a code at or below CGA stays as it was found.
    if (system_settings.board_type == "CGA" && g.board > GRAPHICS_CGA) {
        g.board = GRAPHICS_CGA;
        g.colour = 0;
    }
    return g;
}

int run_plots(const std::string& data_path, DayNumber market, int text_mode) {
    const GraphicsBoard adapter = graphics_board();
    const int16_t board = adapter.board, colour = adapter.colour;
    // Both early returns come before any change of video mode or colours, so they have nothing to
    // restore.
    if (board < GRAPHICS_HERCULES || board > GRAPHICS_VGA) {
        show_message(MSG_PLOTS_NEED_GRAPHICS);
        return -1;
    }
    if (!rom_fonts_available()) {
        show_message(MSG_PLOT_FONTS_MISSING);
        return -1;
    }
    // The scheme is shared by the whole program; the copy lets the plot override the screen pair
    // and put it back at the end.
    const ColourPair saved = colour_scheme.screen;
    if (!adapter.in_colour()) {
        colour_scheme.screen.fg = 7;
        colour_scheme.screen.bg = 0;
    }
    PlotScreen s;
    // Must follow the override above, since the label and background colours are taken from the
    // screen pair.
    s.c = plot_colours();
    int16_t resolution = RESOLUTION_640X350;
    (void)start_graphics(board, colour, s.c.background, resolution);  // the fonts were checked above
    // Waits for start_graphics, which settles the resolution class; every later coordinate depends
    // on it.
    s.g = plot_geometry(resolution);

    draw_plot_frame(s);
    // Esc at the ticker prompt skips the plot but still passes through the restoring steps below.
    if (load_security(s, data_path, market)) {
        draw_security(s);
        cursor_loop(s);
    }

    // Restored before the mode change, which takes the text screen's background from it.
    colour_scheme.screen = saved;
    if (board == GRAPHICS_HERCULES) install_hercules_driver(0);
    set_video_mode(static_cast<int16_t>(text_mode), 0, colour_scheme.screen.bg);
    return 0;
}

}  // namespace tw
