#pragma once
// The character sets a display adapter draws its text modes with, standing in for the
// adapters' character ROMs: 8 x 16 on the VGA, 8 x 14 on the EGA and the monochrome
// cards, 8 x 8 on the CGA, all 256 codes of code page 437. They are read once from the
// console fonts Uni2-VGA16, Uni2-VGA14 and Uni2-VGA8 and kept for the run.
#include <cstdint>
#include <string>

#include "platform/video.h"

namespace tw {

// Rows of one character cell of the adapter's text modes (8, 14 or 16).
int text_cell_height(Adapter adapter);

// The glyph table of a cell height (256 glyphs, one byte per row, code x height), or
// nullptr when the font file is missing or unusable; then *error says why.
const uint8_t* screen_font_glyphs(int height, std::string* error = nullptr);
// Forgets what was read, so the next use reads the files again (tests change the folder).
void reset_screen_fonts();

}  // namespace tw
