#pragma once
// The two character sets the graphic text draws with, standing in for the PC's ROM
// tables: the system ROM's 8 x 8 set (codes 0 to 127) and the display adapter's 8 x 14
// set (codes 0 to 255), both code page 437. They are read once from the console fonts
// Uni2-VGA8 and Uni2-VGA14 through the screen fonts of the virtual PC, which the window
// draws its text with too, and kept for the run.
#include <cstdint>
#include <string>

namespace tw {

enum class RomFont { set_8x8, set_8x14 };

// The glyph table (one byte per row, the code's glyph at code x height), or nullptr when
// the font file is missing or unusable; then *error says why.
const uint8_t* rom_font_glyphs(RomFont font, std::string* error = nullptr);
// true when both character sets can be had (the plot screen asks before it starts).
[[nodiscard]] bool rom_fonts_available(std::string* error = nullptr);
// Forgets what was read, so the next use reads the files again (tests change the folder).
void reset_rom_fonts();

}  // namespace tw
