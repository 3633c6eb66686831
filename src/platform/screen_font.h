#pragma once
// The character sets a display adapter draws its text modes with, standing in for the
// adapters' character ROMs: 8 x 16 on the VGA, 8 x 14 on the EGA and the monochrome
// cards, 8 x 8 on the CGA, all 256 codes of code page 437. They are read once from the
// console fonts and kept for the run: 8 x 16 from default8x16 (the PC's own set, package
// console-data) or else Uni2-VGA16, 8 x 14 from Uni2-VGA14 (console-setup-linux), 8 x 8
// from cp865-8x8 (console-data) or else Uni2-VGA8. The line and block characters B0 to DF are drawn from their
// geometry (platform/box_glyphs.h), since those fonts fold the double lines onto single
// ones; the few characters the shorter sets lack are fitted from the 8 x 16 set.
#include <cstdint>
#include <string>

#include "platform/video.h"

namespace tw {

// Rows of one character cell of the adapter's text modes (8, 14 or 16).
int text_cell_height(Adapter adapter);

// The glyph table of a cell height (256 glyphs, one byte per row, code x height), or
// nullptr when the font file is missing or unusable; then *error says why.
const uint8_t* screen_font_glyphs(int height, std::string* error = nullptr);
// Whether the set of that height holds a glyph for the code (false for codes no font had).
bool screen_font_has(int height, uint8_t code);
// Forgets what was read, so the next use reads the files again (tests change the folder).
void reset_screen_fonts();

}  // namespace tw
