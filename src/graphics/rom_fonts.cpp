#include "graphics/rom_fonts.h"

#include "platform/screen_font.h"

namespace tw {

// The ROM sets are the adapters' character sets of 8 and 14 rows; of the 8 x 8 set the
// font metrics take codes 0 to 127 only, as the system ROM holds.
const uint8_t* rom_font_glyphs(RomFont font, std::string* error) {
    return screen_font_glyphs(font == RomFont::set_8x8 ? 8 : 14, error);
}

bool rom_fonts_available(std::string* error) {
    return rom_font_glyphs(RomFont::set_8x8, error) && rom_font_glyphs(RomFont::set_8x14, error);
}

void reset_rom_fonts() { reset_screen_fonts(); }

}  // namespace tw
