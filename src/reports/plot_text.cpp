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

void show_value_text(const PlotScreen& s, int row, int column, int16_t colour, const std::string& digits,
                     bool negative, int width) {
    const PlotGeometry& g = s.g;
    const int16_t y = plot_pixel(g.text_y(row));
    fill_box(plot_pixel(g.text_x(column)), y, plot_pixel(g.text_x(width + 1)), plot_pixel(static_cast<int>(g.H) - 2),
             s.c.background);
    const std::string text = negative ? "(" + digits + ")" : digits;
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

int digit_advance(int d) { return d == 1 ? 3 : 6; }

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
    const History& h = history;
    const int16_t colour = s.c.values;
    if (row >= 1 && row <= 3) {
        const float price = row == 1 ? h.close[i] : row == 2 ? h.high[i] : h.low[i];
        const PlotGeometry& g = s.g;
        const int16_t y = plot_pixel(g.text_y(row));
        fill_box(plot_pixel(g.text_x(69)), y, plot_pixel(g.text_x(10)), plot_pixel(static_cast<int>(g.H) - 2),
                 s.c.background);
        char text[PRICE_TEXT_SIZE];
        format_price(price, text);
        draw_text(0, text, colour, plot_pixel(g.text_x(69)), y);
        return;
    }
    switch (row) {
        case 4: show_real_value(s, row, 70, colour, h.up_limit_price[i], 9); break;
        case 5: show_real_value(s, row, 70, colour, h.close_pct[i], 9); break;
        case 6: show_real_value(s, row, 70, colour, h.dn_limit_price[i], 9); break;
        case 7: show_int_value(s, row, 70, colour, h.velocity[i], 9); break;
        case 8: show_int_value(s, row, 70, colour, h.delta_vee[i], 9); break;
        case 9: show_int_value(s, row, 70, colour, h.volume[i] / 10, 9); break;
        case 10: show_real_value(s, row, 70, colour, h.split_volume[i], 9); break;
        case 11: show_real_value(s, row, 70, colour, h.accumulation_pct[i], 9); break;
        case 12: show_real_value(s, row, 70, colour, h.volume_oscillator[i], 9); break;
        case 13: show_real_value(s, row, 70, colour, h.rsi[i], 9); break;
        case 14: show_real_value(s, row, 70, colour, h.equal_volume[i], 9); break;
        case 15: show_real_value(s, row, 70, colour, h.ad_line[i], 9); break;
        case 16: show_real_value(s, row, 70, colour, h.stochastic[i], 9); break;
        case 17: show_real_value(s, row, 70, colour, h.phase[i], 9); break;
        case 18: show_real_value(s, row, 70, colour, h.obv[i], 9); break;
        case 19: show_real_value(s, row, 69, colour, h.esa18[i], 10); break;
        case 20: show_real_value(s, row, 69, colour, h.esa7[i], 10); break;
        case 21: show_real_value(s, row, 69, colour, h.esa4[i], 10); break;
        default: break;
    }
}

int draw_small_number(int x, int y, int16_t colour, long number) {
    if (number == 0) return x;
    if (number < 0) {
        draw_line(plot_pixel(x), plot_pixel(y + 2), plot_pixel(x + 3), plot_pixel(y + 2), colour);
        x += 6;
    }
    return draw_digits(x, y, colour, magnitude_digits(number));
}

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
