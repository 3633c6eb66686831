#pragma once
// The dot image of one stock-chart panel, the rules that draw dots into it, and the
// geometry of the chart page: which column a window position is drawn in.
//
// A ChartImage is CHART_COLUMNS dot columns wide and `strips` strips of 8 dot rows high,
// stored column by column, the way a dot-matrix strip is sent:
//
// | index                  | size | contents                                          |
// |------------------------|------|---------------------------------------------------|
// | column * strips + s    | 1    | rows 8s+1 to 8s+8 of the column, top row in 0x80   |
//
// Dot rows are numbered from 1 at the top: row r is bit 0x80 >> ((r - 1) % 8) of strip
// (r - 1) / 8. Drawing ORs dots in; a dot outside the image is never drawn.
#include <cstdint>
#include <vector>

namespace tw {

constexpr int CHART_COLUMNS = 480;
constexpr int PRICE_PANEL_STRIPS = 17;      // 136 rows
constexpr int INDICATOR_PANEL_STRIPS = 11;  // 88 rows
constexpr int PRICE_PANEL_ROWS = PRICE_PANEL_STRIPS * 8;
constexpr int INDICATOR_PANEL_ROWS = INDICATOR_PANEL_STRIPS * 8;
// The day of this position starts the title's range and the month letters and aligns
// the weekly ticks.
constexpr int CHART_REFERENCE_POSITION = 24;
// The first position drawn in every panel; columns 0 to 3 carry the panel frame.
constexpr int FIRST_PLOTTED_POSITION = 26;

// The column of window position k (26 to 263): 2k - 47, so 5 to 479; the column before
// belongs to the same day.
constexpr int chart_column(int position) { return 2 * position - 47; }

// A row expression truncated toward zero. Values beyond +-CHART_ROW_LIMIT (far outside
// every panel) are held there, so that the rules' row arithmetic cannot overflow; NaN
// (a damaged price) gives 0.
constexpr int CHART_ROW_LIMIT = 1000000;
int chart_row(double value);

class ChartImage {
public:
    explicit ChartImage(int strips);

    int strips() const { return strips_; }
    int rows() const { return strips_ * 8; }
    // Whether row `row` (1 at the top) of a column holds a dot; false outside the image.
    bool dot(int row, int column) const;
    // ORs in a dot; rows outside 1..rows() and columns outside 0..479 are not drawn.
    void set_dot(int row, int column);
    uint8_t byte(int column, int strip) const;
    // Replaces the byte of one strip in one column (the panel frame).
    void set_byte(int column, int strip, uint8_t value);
    // The CHART_COLUMNS column bytes of one strip, in column order.
    std::vector<uint8_t> strip_columns(int strip) const;

private:
    int strips_;
    std::vector<uint8_t> bytes_;
};

// The dot rules of the panels. Every row has gone through chart_row first.
// Bar: rows r1 to r2 of column x; a start row below 1 is taken as row 1, rows past the
// image are not drawn, a start after the end draws nothing. The line panels' runs are
// bars in an 88-row image.
void draw_bar(ChartImage& image, int r1, int r2, int x);
// Close dot: row r in column x - 1.
void draw_close_dot(ChartImage& image, int r, int x);
// Double dot: row r in columns x - 1 and x, only for rows 2 to the last row.
void draw_double_dot(ChartImage& image, int r, int x);
// Level dot: row r in column x + 1; a row below 1 is taken as row 1.
void draw_level_dot(ChartImage& image, int r, int x);

}  // namespace tw
