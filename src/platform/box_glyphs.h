#pragma once
// The line and block characters of code page 437 (codes B0 to DF: three shades, the 40
// single and double line pieces, five blocks), drawn from their geometry for a cell of 8
// dots and 8, 14 or 16 rows, as the adapters' character ROMs hold them. Console fonts
// often fold the double lines onto single ones, so the character sets take these
// glyphs from here instead.
//
// The geometry of a cell of H rows (m = 4 for 8 rows, 7 for 14 and 16):
//   single horizontal line  row m            double: rows m - 2 and m
//   single vertical line    dots 3 and 4     double: dots 2-3 and dots 5-6
//   lower half block        rows m to H - 1  upper half: rows 0 to m - 1
//   left half block         dots 0 to 3      right half: dots 4 to 7
// A line piece joins its arms as the ROM glyphs do: an arm that ends in a corner reaches
// the far line of the crossing pair, one that meets a line passing through stops at the
// near line, and a single line crossing a double one passes over it.
#include <cstdint>

namespace tw {

enum class BoxLine : uint8_t { none, single, dual };

// The arms of a line piece, from the cell's middle to each edge.
struct BoxArms {
    BoxLine up = BoxLine::none, down = BoxLine::none, left = BoxLine::none, right = BoxLine::none;
    bool operator==(const BoxArms&) const = default;
};

// true for the 48 codes B0 to DF.
bool is_box_glyph(uint8_t code);
// The arms of the 40 line pieces (B3 to DA but for DB to DF); false for another code.
[[nodiscard]] bool box_arms(uint8_t code, BoxArms& arms);

// The row where a cell of `height` rows draws its single horizontal line.
int box_middle_row(int height);

// Writes the glyph of `code` (one byte a row, bit 7 the leftmost dot) into
// rows[0..height-1]; false, leaving the rows alone, for a code outside B0 to DF or a
// height other than 8, 14 or 16.
[[nodiscard]] bool draw_box_glyph(uint8_t code, int height, uint8_t* rows);

}  // namespace tw
