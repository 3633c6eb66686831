// The plot's text: right-aligned value fields, the 21 value rows of a day and the 4 x 5
// digit font of the price labels and the date axis.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "analysis/history.h"
#include "graphics/graphics.h"
#include "reports/plot_screen.h"
#include "tui/price_text.h"

namespace tw {
namespace {

// Draws one value right-aligned in its field: digits end at text column column + width - 1, and a
// negative value is put in parentheses instead of carrying a minus sign. The caller passes the
// magnitude and the sign separately. The digits must fit in width, as a longer text would start
// left of the cleared box.
void show_value_text(const PlotScreen& s, int row, int column, int16_t colour, const std::string& digits,
                     bool negative, int width) {
    const PlotGeometry& g = s.g;
    const int16_t y = plot_pixel(g.text_y(row));
    // The box is one column wider than the field so that it also clears a closing parenthesis left
    // by the previous value. It has to be filled before the text is drawn.
    fill_box(plot_pixel(g.text_x(column)), y, plot_pixel(g.text_x(width + 1)),
             plot_pixel(static_cast<int>(g.H) - 2), s.c.background);
    const std::string text = negative ? "(" + digits + ")" : digits;
    // The extra column takes the closing parenthesis, which keeps digits aligned whatever the
    // sign. At column 70 and width 9, "12.5" starts at 75 and "(12.5)" at 74, so both have their
    // last digit at 78.
    if (negative) ++width;
    const int length = static_cast<int>(text.size());
    draw_text(0, text.c_str(), colour, plot_pixel(g.text_x(column + width - length)), y);
}

// Glyph rows of the digits, top to bottom, bit 3 the leftmost dot.
constexpr uint8_t SMALL_DIGITS[10][5] = {
    {0xF, 0x9, 0x9, 0x9, 0xF}, {0x8, 0x8, 0x8, 0x8, 0x8}, {0xF, 0x1, 0xF, 0x8, 0xF}, {0xF, 0x1, 0xF, 0x1, 0xF},
    {0x9, 0x9, 0xF, 0x1, 0x1}, {0xF, 0x8, 0xF, 0x1, 0xF}, {0xF, 0x8, 0xF, 0x9, 0xF}, {0xF, 0x1, 0x1, 0x1, 0x1},
    {0xF, 0x9, 0xF, 0x9, 0xF}, {0xF, 0x9, 0xF, 0x1, 0x3},
};

// A glyph's dots plus a gap of 2: the 1 is a single dot wide, the other digits 4.
int digit_advance(int d) { return d == 1 ? 3 : 6; }

// Sets only the lit dots and leaves the background alone. The string may hold nothing but 0 to 9,
// since each character indexes the font directly. The x returned lies past the last digit's gap.
int draw_digits(int x, int y, int16_t colour, const std::string& digits) {
    for (char ch : digits) {
        const int d = ch - '0';
        for (int r = 0; r < 5; ++r)
            for (int dot = 0; dot < 4; ++dot)
                if (SMALL_DIGITS[d][r] & (8 >> dot)) put_pixel(plot_pixel(x + dot), plot_pixel(y + r), colour);
        x += digit_advance(d);
    }
    return x;
}

// Negating as unsigned keeps the most negative long from overflowing.
std::string magnitude_digits(long number) {
    return std::to_string(number < 0 ? -static_cast<unsigned long>(number) : static_cast<unsigned long>(number));
}

}  // namespace

void show_real_value(const PlotScreen& s, int row, int column, int16_t colour, float value, int width) {
    char text[PRICE_TEXT_SIZE];
    format_decimal(value < 0 ? -value : value, text);
    show_value_text(s, row, column, colour, text, value < 0, width);
}

void show_int_value(const PlotScreen& s, int row, int column, int16_t colour, long value, int width) {
    show_value_text(s, row, column, colour, magnitude_digits(value), value < 0, width);
}

void show_value_row(const PlotScreen& s, int row, int i) {
    const History& h = s.history;
    const int16_t colour = s.c.values;
    if (row >= 1 && row <= 3) {
        // Rows 1 to 3 bypass show_value_text: format_price_column lays the price out for a fixed
        // column width, so it is drawn from column 69 as it stands.
        const float price = row == 1 ? h.close[i] : row == 2 ? h.high[i] : h.low[i];
        const PlotGeometry& g = s.g;
        const int16_t y = plot_pixel(g.text_y(row));
        fill_box(plot_pixel(g.text_x(69)), y, plot_pixel(g.text_x(10)), plot_pixel(static_cast<int>(g.H) - 2),
                 s.c.background);
        char text[PRICE_TEXT_SIZE];
        format_price_column(price, PRICE_COLUMN_WIDTH, text);
        draw_text(0, text, colour, plot_pixel(g.text_x(69)), y);
        return;
    }
    if (row < 4 || row > 21) return;
    // Rows 4 to 21: the series, its column and width, and whether it is shown as an integer.
    struct ValueRow {
        const float* real;
        const int16_t* whole;
        int column, width;
    };
    // Indexed by row - 4, so the order of the entries is the order of the rows. The entry with two
    // null pointers, row 9, selects the volume. Column 69 with width 10 ends on the same column as
    // 70 with 9.
    const ValueRow rows[18] = {
        {h.up_limit_price, nullptr, 70, 9},
        {h.close_pct, nullptr, 70, 9},
        {h.dn_limit_price, nullptr, 70, 9},
        {nullptr, h.velocity, 70, 9},
        {nullptr, h.delta_vee, 70, 9},
        {nullptr, nullptr, 70, 9},
        {h.split_volume, nullptr, 70, 9},
        {h.accumulation_pct, nullptr, 70, 9},
        {h.volume_oscillator, nullptr, 70, 9},
        {h.rsi, nullptr, 70, 9},
        {h.equal_volume, nullptr, 70, 9},
        {h.ad_line, nullptr, 70, 9},
        {h.stochastic, nullptr, 70, 9},
        {h.phase, nullptr, 70, 9},
        {h.obv, nullptr, 70, 9},
        {h.esa18, nullptr, 69, 10},
        {h.esa7, nullptr, 69, 10},
        {h.esa4, nullptr, 69, 10},
    };
    const ValueRow& v = rows[row - 4];
    if (v.real) show_real_value(s, row, v.column, colour, v.real[i], v.width);
    else if (v.whole) show_int_value(s, row, v.column, colour, v.whole[i], v.width);
    else  // the volume in thousands of shares (stored in hundreds)
        show_int_value(s, row, v.column, colour, h.volume[i] / 10, v.width);
}

// Draws from x rightwards and returns the x for whatever follows. Zero draws nothing and returns x
// unchanged, unlike draw_small_number_right, which does draw a 0.
int draw_small_number(int x, int y, int16_t colour, long number) {
    if (number == 0) return x;
    if (number < 0) {
        // The minus sign is 4 dots on the middle one of the 5 glyph rows, and advances 6 like a
        // wide digit.
        draw_line(plot_pixel(x), plot_pixel(y + 2), plot_pixel(x + 3), plot_pixel(y + 2), colour);
        x += 6;
    }
    return draw_digits(x, y, colour, magnitude_digits(number));
}

// Measures the number first so that its last dot falls on end_x. For -12 and end_x 100 the width
// is 6 + 3 + 6 = 15, so x is 88: the sign covers 88 to 91, the 1 stands at 94 and the 2 covers 97
// to 100.
void draw_small_number_right(int end_x, int y, int16_t colour, long number) {
    const std::string digits = magnitude_digits(number);
    int width = number < 0 ? 6 : 0;
    for (char ch : digits) width += digit_advance(ch - '0');
    int x = end_x - (width - 2) + 1;  // the last digit's gap of 2 is not part of the number
    if (number < 0) {
        draw_line(plot_pixel(x), plot_pixel(y + 2), plot_pixel(x + 3), plot_pixel(y + 2), colour);
        x += 6;
    }
    draw_digits(x, y, colour, digits);
}

}  // namespace tw
