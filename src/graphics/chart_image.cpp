// The panel dot image and its drawing rules.
#include "graphics/chart_image.h"

#include <algorithm>
#include <cmath>

namespace tw {

// NaN has to be caught first, because it fails both comparisons and converting it to int is
// undefined. The limits also come before the cast, which is undefined for a double too large for
// int. Values between -1 and 1 all give 0.
int chart_row(double value) {
    if (std::isnan(value)) return 0;
    if (value >= CHART_ROW_LIMIT) return CHART_ROW_LIMIT;
    if (value <= -CHART_ROW_LIMIT) return -CHART_ROW_LIMIT;
    return static_cast<int>(value);  // truncation toward zero
}

// The member order matters: strips_ is initialised before bytes_, whose size uses the value
// already raised to at least 1.
ChartImage::ChartImage(int strips)
    : strips_(std::max(strips, 1)), bytes_(static_cast<size_t>(CHART_COLUMNS) * strips_, 0) {}

bool ChartImage::dot(int row, int column) const {
    if (row < 1 || row > rows() || column < 0 || column >= CHART_COLUMNS) return false;
    return (byte(column, (row - 1) / 8) & (0x80 >> ((row - 1) % 8))) != 0;
}

void ChartImage::set_dot(int row, int column) {
    if (row < 1 || row > rows() || column < 0 || column >= CHART_COLUMNS) return;
    // Row 10, for example, goes to strip 9 / 8 = 1 and bit 0x80 >> 1 = 0x40.
    bytes_[static_cast<size_t>(column) * strips_ + (row - 1) / 8] |= static_cast<uint8_t>(0x80 >> ((row - 1) % 8));
}

uint8_t ChartImage::byte(int column, int strip) const {
    if (column < 0 || column >= CHART_COLUMNS || strip < 0 || strip >= strips_) return 0;
    return bytes_[static_cast<size_t>(column) * strips_ + strip];
}

void ChartImage::set_byte(int column, int strip, uint8_t value) {
    if (column < 0 || column >= CHART_COLUMNS || strip < 0 || strip >= strips_) return;
    bytes_[static_cast<size_t>(column) * strips_ + strip] = value;
}

std::vector<uint8_t> ChartImage::strip_columns(int strip) const {
    std::vector<uint8_t> columns(CHART_COLUMNS, 0);
    for (int x = 0; x < CHART_COLUMNS; ++x) columns[x] = byte(x, strip);
    return columns;
}

void draw_bar(ChartImage& image, int r1, int r2, int x) {
    // Clipping here rather than in set_dot keeps a row near CHART_ROW_LIMIT from costing a million
    // passes.
    const int first = std::max(r1, 1);
    const int last = std::min(r2, image.rows());
    for (int r = first; r <= last; ++r) image.set_dot(r, x);
}

void draw_close_dot(ChartImage& image, int r, int x) { image.set_dot(r, x - 1); }

void draw_double_dot(ChartImage& image, int r, int x) {
    // Row 1 is refused here although set_dot would accept it.
    if (r < 2 || r > image.rows()) return;
    image.set_dot(r, x - 1);
    image.set_dot(r, x);
}

void draw_level_dot(ChartImage& image, int r, int x) { image.set_dot(std::max(r, 1), x + 1); }

}  // namespace tw
