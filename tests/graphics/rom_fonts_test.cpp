// The graphic text's two character sets, read from the host's console fonts, and the
// reason given when those fonts are missing or damaged.
#include "graphics/rom_fonts.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console_fonts.h"
#include "support/temp_home.h"

namespace tw {
namespace {

TEST(RomFonts, TheHostConsoleFontsGiveCodePage437Glyphs) {
    reset_rom_fonts();
    std::string error;
    const uint8_t* small = rom_font_glyphs(RomFont::set_8x8, &error);
    const uint8_t* large = rom_font_glyphs(RomFont::set_8x14, &error);
    ASSERT_TRUE(small && large) << error;
    // 0xC4 is the horizontal box line: one full row across the cell, nothing else.
    int full_rows = 0;
    for (int r = 0; r < 14; ++r) {
        const uint8_t row = large[0xC4 * 14 + r];
        full_rows += row == 0xFF;
        EXPECT_TRUE(row == 0xFF || row == 0) << r;
    }
    EXPECT_EQ(full_rows, 1);
    // 0xDB is the full block (the 8 x 8 set stops at 127); a blank is empty; 'A' has dots.
    for (int r = 0; r < 14; ++r) EXPECT_EQ(large[0xDB * 14 + r], 0xFF);
    for (int r = 0; r < 8; ++r) EXPECT_EQ(small[' ' * 8 + r], 0);
    int a_dots = 0;
    for (int r = 0; r < 8; ++r) a_dots += small['A' * 8 + r] != 0;
    EXPECT_GE(a_dots, 5);
}

TEST(RomFonts, MissingFontFilesGiveAClearReason) {
    testing::TempHome empty;
    const std::string saved = console_font_folder();
    set_console_font_folder(empty.path());
    reset_rom_fonts();
    std::string error;
    EXPECT_FALSE(rom_fonts_available(&error));
    EXPECT_NE(error.find("Uni2-VGA8.psf.gz"), std::string::npos) << error;
    EXPECT_NE(error.find("console-setup-linux"), std::string::npos) << error;
    // A plain (not compressed) file is read as well.
    empty.write_file("Uni2-VGA8.psf", std::string("garbage"));
    reset_rom_fonts();
    EXPECT_EQ(rom_font_glyphs(RomFont::set_8x8, &error), nullptr);
    EXPECT_NE(error.find("not a PSF"), std::string::npos) << error;
    set_console_font_folder(saved);
    reset_rom_fonts();
}

}  // namespace
}  // namespace tw
