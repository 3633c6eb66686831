#pragma once
// The emulated 80 x 25 video buffer read back cell by cell: character in the low byte,
// attribute in the high byte. Header-only, since reading the cells belongs to tw_tui,
// which tw_testsupport does not link.
#include <cstdint>
#include <string>

#include "tui/screen.h"

namespace tw::testing {

inline uint16_t cell(int row, int column) {
    uint16_t value = 0;
    read_screen_cells(1, row * 80 + column, &value);
    return value;
}
inline int attr(int row, int column) { return cell(row, column) >> 8; }
// The characters of `count` cells from (row, column).
inline std::string text(int row, int column, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += static_cast<char>(cell(row, column + i) & 0xFF);
    return s;
}
// The characters of the whole screen, one line a row, each ended by "\n".
inline std::string screen_text() {
    std::string s;
    for (int r = 0; r < 25; ++r) s += text(r, 0, 80) + "\n";
    return s;
}

}  // namespace tw::testing
