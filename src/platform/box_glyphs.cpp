#include "platform/box_glyphs.h"

#include <initializer_list>

namespace tw {
namespace {

constexpr BoxLine N = BoxLine::none, S = BoxLine::single, D = BoxLine::dual;

// Codes B3 to DA: up, down, left, right.
constexpr BoxArms ARMS[40] = {
    {S, S, N, N}, {S, S, S, N}, {S, S, D, N}, {D, D, S, N},  // B3 │ ┤ ╡ ╢
    {N, D, S, N}, {N, S, D, N}, {D, D, D, N}, {D, D, N, N},  // B7 ╖ ╕ ╣ ║
    {N, D, D, N}, {D, N, D, N}, {D, N, S, N}, {S, N, D, N},  // BB ╗ ╝ ╜ ╛
    {N, S, S, N}, {S, N, N, S}, {S, N, S, S}, {N, S, S, S},  // BF ┐ └ ┴ ┬
    {S, S, N, S}, {N, N, S, S}, {S, S, S, S}, {S, S, N, D},  // C3 ├ ─ ┼ ╞
    {D, D, N, S}, {D, N, N, D}, {N, D, N, D}, {D, N, D, D},  // C7 ╟ ╚ ╔ ╩
    {N, D, D, D}, {D, D, N, D}, {N, N, D, D}, {D, D, D, D},  // CB ╦ ╠ ═ ╬
    {S, N, D, D}, {D, N, S, S}, {N, S, D, D}, {N, D, S, S},  // CF ╧ ╨ ╤ ╥
    {D, N, N, S}, {S, N, N, D}, {N, S, N, D}, {N, D, N, S},  // D3 ╙ ╘ ╒ ╓
    {D, D, S, S}, {S, S, D, D}, {S, N, S, N}, {N, S, N, S},  // D7 ╫ ╪ ┘ ┌
};

class Cell {
public:
    Cell(int height, uint8_t* rows) : height_(height), rows_(rows) {
        for (int y = 0; y < height; ++y) rows_[y] = 0;
    }
    // Dots x1..x2 of row y.
    void row(int y, int x1, int x2) {
        if (y < 0 || y >= height_) return;
        for (int x = x1; x <= x2; ++x) rows_[y] |= static_cast<uint8_t>(0x80 >> x);
    }
    // Rows y1..y2 of the two-dot line starting at dot x.
    void column(int x, int y1, int y2) {
        for (int y = y1 < 0 ? 0 : y1; y <= y2 && y < height_; ++y) rows_[y] |= static_cast<uint8_t>(0xC0 >> x);
    }
    int last() const { return height_ - 1; }

private:
    int height_;
    uint8_t* rows_;
};

constexpr int SINGLE_X = 3;           // dots 3-4
constexpr int NEAR_X = 2, FAR_X = 5;  // dots 2-3 and 5-6

void draw_lines(const BoxArms& a, int m, Cell& c) {
    const bool up = a.up != N, down = a.down != N, left = a.left != N, right = a.right != N;
    const bool double_vertical = a.up == D || a.down == D;
    const bool double_horizontal = a.left == D || a.right == D;
    const int top = m - 2;  // the upper line of a double horizontal pair

    if (!double_vertical && !double_horizontal) {
        if (up) c.column(SINGLE_X, 0, m);
        if (down) c.column(SINGLE_X, m, c.last());
        if (left) c.row(m, 0, 4);
        if (right) c.row(m, 3, 7);
        return;
    }
    if (!double_vertical) {  // a single vertical line, double horizontal lines
        const bool through = left && right;
        for (int y : {top, m}) {
            if (left) c.row(y, 0, 4);
            if (right) c.row(y, 3, 7);
        }
        if (up && down) {
            c.column(SINGLE_X, 0, c.last());  // the single line passes over the double ones
        } else {
            // A vertical arm reaches the far line of a corner, the near one of a T.
            if (up) c.column(SINGLE_X, 0, through ? top : m);
            if (down) c.column(SINGLE_X, through ? m : top, c.last());
        }
        return;
    }
    if (!double_horizontal) {  // double vertical lines, a single horizontal line
        for (int x : {NEAR_X, FAR_X}) {
            if (up) c.column(x, 0, m);
            if (down) c.column(x, m, c.last());
        }
        if (left && right) {
            c.row(m, 0, 7);  // the single line passes over the double ones
        } else {
            const bool through = up && down;
            if (left) c.row(m, 0, through ? 3 : 6);
            if (right) c.row(m, through ? 5 : 2, 7);
        }
        return;
    }
    // Double lines both ways. Each of the four lines is cut where the arms on its side
    // of the piece meet it: the upper horizontal line by the up arms, the lower one by
    // the down arms, the left vertical line by the left arms, the right one by the right.
    struct Horizontal {
        int y;
        bool cut;
    };
    for (const Horizontal h : {Horizontal{top, up}, Horizontal{m, down}}) {
        if (left) c.row(h.y, 0, h.cut ? 3 : right ? 7 : 6);
        if (right) c.row(h.y, h.cut ? 5 : left ? 0 : 2, 7);
    }
    struct Vertical {
        int x;
        bool cut;
    };
    for (const Vertical v : {Vertical{NEAR_X, left}, Vertical{FAR_X, right}}) {
        if (up) c.column(v.x, 0, v.cut ? top : down ? c.last() : m);
        if (down) c.column(v.x, v.cut ? m : up ? 0 : top, c.last());
    }
}

void draw_shade(uint8_t code, int height, uint8_t* rows) {
    // The dot patterns of the light, medium and dark shades, two rows repeated; the
    // 8-row set has its own light and dark ones.
    static constexpr uint8_t TALL[3][2] = {{0x11, 0x44}, {0x55, 0xAA}, {0xDD, 0x77}};
    static constexpr uint8_t SHORT[3][2] = {{0x22, 0x88}, {0x55, 0xAA}, {0x77, 0xDD}};
    const uint8_t* pair = height == 8 ? SHORT[code - 0xB0] : TALL[code - 0xB0];
    for (int y = 0; y < height; ++y) rows[y] = pair[y & 1];
}

void draw_block(uint8_t code, int height, uint8_t* rows) {
    const int m = box_middle_row(height);
    for (int y = 0; y < height; ++y) {
        switch (code) {
            case 0xDB: rows[y] = 0xFF; break;                  // full
            case 0xDC: rows[y] = y >= m ? 0xFF : 0x00; break;  // lower half
            case 0xDD: rows[y] = 0xF0; break;                  // left half
            case 0xDE: rows[y] = 0x0F; break;                  // right half
            default: rows[y] = y < m ? 0xFF : 0x00; break;     // upper half
        }
    }
}

}  // namespace

bool is_box_glyph(uint8_t code) { return code >= 0xB0 && code <= 0xDF; }

bool box_arms(uint8_t code, BoxArms& arms) {
    if (code < 0xB3 || code > 0xDA) return false;
    arms = ARMS[code - 0xB3];
    return true;
}

int box_middle_row(int height) { return height == 8 ? 4 : 7; }

bool draw_box_glyph(uint8_t code, int height, uint8_t* rows) {
    if (!is_box_glyph(code) || (height != 8 && height != 14 && height != 16)) return false;
    if (code <= 0xB2) {
        draw_shade(code, height, rows);
        return true;
    }
    BoxArms arms;
    if (!box_arms(code, arms)) {
        draw_block(code, height, rows);
        return true;
    }
    Cell cell(height, rows);
    draw_lines(arms, box_middle_row(height), cell);
    return true;
}

}  // namespace tw
