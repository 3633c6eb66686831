// Console font decoding into code page 437 tables.
#include "platform/psf_font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.h"

namespace tw {
namespace {

// A font of 256 glyphs whose glyph g lists the character of code 255 - g (so a decoder
// that ignores the table gets every glyph wrong); glyph g's rows are g, g+1, ...
std::vector<uint8_t> reversed_font(int version, int height) {
    std::vector<uint8_t> f;
    if (version == 1) {
        f = {0x36, 0x04, 0x02, static_cast<uint8_t>(height)};
    } else {
        const uint32_t header[8] = {
            0x864AB572u, 0, 32, 1, 256, static_cast<uint32_t>(height), static_cast<uint32_t>(height), 8};
        for (uint32_t v : header)
            for (int b = 0; b < 4; ++b) f.push_back(static_cast<uint8_t>(v >> (8 * b)));
    }
    for (int g = 0; g < 256; ++g)
        for (int r = 0; r < height; ++r) f.push_back(static_cast<uint8_t>(g + r));
    for (int g = 0; g < 256; ++g) {
        const char32_t ch = cp437_to_unicode(static_cast<uint8_t>(255 - g));
        if (version == 1) {
            // A combining sequence after FFFE names no glyph of its own.
            f.insert(f.end(), {static_cast<uint8_t>(ch), static_cast<uint8_t>(ch >> 8), 0xFE, 0xFF, 0x41, 0x00,
                               0xFF, 0xFF});
        } else {
            std::string utf8;
            append_utf8(utf8, ch);
            f.insert(f.end(), utf8.begin(), utf8.end());
            f.insert(f.end(), {0xFE, 'A', 0xFF});
        }
    }
    return f;
}

TEST(PsfFont, GlyphsAreFoundThroughTheUnicodeTableInBothVersions) {
    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        const std::vector<uint8_t> font = reversed_font(version, 14);
        std::vector<uint8_t> glyphs;
        ASSERT_EQ(decode_psf_cp437(font.data(), font.size(), 14, 256, glyphs), PsfResult::ok);
        ASSERT_EQ(glyphs.size(), 256u * 14);
        for (int code : {1, int{'A'}, int{'z'}, 0xB3, 0xDB, 0xFF}) {
            const int g = 255 - code;
            EXPECT_EQ(glyphs[code * 14], g) << code;
            EXPECT_EQ(glyphs[code * 14 + 13], static_cast<uint8_t>(g + 13)) << code;
        }
        for (int r = 0; r < 14; ++r) EXPECT_EQ(glyphs[r], 0) << "code 0 is an empty glyph";
    }
}

TEST(PsfFont, MalformedFontsAreRefused) {
    const std::vector<uint8_t> good = reversed_font(1, 8);
    std::vector<uint8_t> no_table = good;
    no_table[2] = 0;
    std::vector<uint8_t> huge_count = reversed_font(2, 8);
    huge_count[18] = 0xFF;  // glyph count far beyond the bytes
    struct Case {
        std::vector<uint8_t> bytes;
        int height;
        PsfResult expected;
    } cases[] = {
        {{}, 8, PsfResult::not_psf},
        {{'P', 'S', 'F', '1'}, 8, PsfResult::not_psf},
        {std::vector<uint8_t>(good.begin(), good.begin() + 1000), 8, PsfResult::truncated},
        {huge_count, 8, PsfResult::truncated},
        {good, 14, PsfResult::wrong_shape},
        {no_table, 8, PsfResult::no_unicode_table},
        // The table cut short before the letters: not usable as code page 437.
        {std::vector<uint8_t>(good.begin(), good.begin() + 4 + 256 * 8 + 16), 8, PsfResult::no_unicode_table},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> glyphs(3, 1);
        EXPECT_EQ(decode_psf_cp437(c.bytes.data(), c.bytes.size(), c.height, 128, glyphs), c.expected)
            << psf_result_text(c.expected);
        EXPECT_TRUE(glyphs.empty());
    }
}

}  // namespace
}  // namespace tw
