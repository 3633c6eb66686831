// The adapters' character sets as the screen picture (the window and the PNG dumps)
// draws them: all 256 codes for the 8 x 16, 8 x 14 and 8 x 8 cells, and the line pieces
// with their single and double arms where the PC has them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/box_glyphs.h"
#include "platform/screen_font.h"
#include "platform/screen_raster.h"

namespace tw {
namespace {

struct CellSize {
    Adapter adapter;
    int height;
};
constexpr CellSize SIZES[] = {{Adapter::vga, 16}, {Adapter::ega, 14}, {Adapter::cga, 8}};

// The 40 line pieces in a text frame, one a cell in row 0, white on black.
DisplayFrame pieces_frame() {
    DisplayFrame f;
    f.rows = 25;
    f.columns = 80;
    f.cells.assign(25 * 80, 0x0720);
    for (int i = 0; i < 40; ++i) f.cells[static_cast<size_t>(i)] = static_cast<uint16_t>(0x0F00 | (0xB3 + i));
    for (int i = 0; i < 16; ++i) f.colours[i] = cga_colour(i);
    f.cursor.visible = false;
    return f;
}

// The lit dots of one edge of a picture cell: along the top or bottom row the dot
// columns, along the left or right column the rows, as a set.
std::set<int> edge(const RasterImage& image, int cell, int height, char side) {
    std::set<int> lit;
    const Rgb white = cga_colour(15);
    auto at = [&](int x, int y) {
        return image.pixels[static_cast<size_t>(y * image.width + cell * 8 + x)] == white;
    };
    if (side == 'u' || side == 'd') {
        for (int x = 0; x < 8; ++x)
            if (at(x, side == 'u' ? 0 : height - 1)) lit.insert(x);
    } else {
        for (int y = 0; y < height; ++y)
            if (at(side == 'l' ? 0 : 7, y)) lit.insert(y);
    }
    return lit;
}

TEST(ScreenFont, EachLinePieceShowsItsSingleAndDoubleArmsInEveryCellSize) {
    const DisplayFrame frame = pieces_frame();
    for (const CellSize& size : SIZES) {
        SCOPED_TRACE(size.height);
        RasterImage image;
        std::string error;
        ASSERT_TRUE(raster_display(frame, size.adapter, true, image, &error)) << error;
        const int m = box_middle_row(size.height);
        for (int i = 0; i < 40; ++i) {
            const uint8_t code = static_cast<uint8_t>(0xB3 + i);
            SCOPED_TRACE(code);
            BoxArms arms;
            ASSERT_TRUE(box_arms(code, arms));
            // A vertical arm crosses the top or bottom edge in dots 3-4, or 2-3 and 5-6;
            // a horizontal one the side edges in row m, or rows m - 2 and m.
            auto vertical = [](BoxLine l) {
                return l == BoxLine::none     ? std::set<int>{}
                       : l == BoxLine::single ? std::set<int>{3, 4}
                                              : std::set<int>{2, 3, 5, 6};
            };
            auto horizontal = [m](BoxLine l) {
                return l == BoxLine::none     ? std::set<int>{}
                       : l == BoxLine::single ? std::set<int>{m}
                                              : std::set<int>{m - 2, m};
            };
            EXPECT_EQ(edge(image, i, size.height, 'u'), vertical(arms.up));
            EXPECT_EQ(edge(image, i, size.height, 'd'), vertical(arms.down));
            EXPECT_EQ(edge(image, i, size.height, 'l'), horizontal(arms.left));
            EXPECT_EQ(edge(image, i, size.height, 'r'), horizontal(arms.right));
        }
    }
}

TEST(ScreenFont, DoubleLinesAndMixedCornersDifferFromSingleOnes) {
    for (const CellSize& size : SIZES) {
        SCOPED_TRACE(size.height);
        const uint8_t* glyphs = screen_font_glyphs(size.height);
        ASSERT_NE(glyphs, nullptr);
        auto glyph = [&](int code) {
            return std::vector<uint8_t>(glyphs + code * size.height, glyphs + (code + 1) * size.height);
        };
        EXPECT_NE(glyph(0xCD), glyph(0xC4));  // ═ and ─
        EXPECT_NE(glyph(0xBA), glyph(0xB3));  // ║ and │
        EXPECT_NE(glyph(0xD5), glyph(0xDA));  // ╒ and ┌
        EXPECT_NE(glyph(0xD6), glyph(0xDA));  // ╓ and ┌
        EXPECT_NE(glyph(0xC9), glyph(0xDA));  // ╔ and ┌
        // Characters that console fonts show with a neighbour's glyph: the triangles as
        // arrows, Greek letters as each other or as line pieces.
        const int pairs[][2] = {{0x1E, 0x18}, {0x1F, 0x19}, {0x10, 0x1A}, {0xE0, 0xE1}, {0xE2, 0xC3},
                                {0xE3, 0xF0}, {0xEB, 0xE4}, {0xEE, 0xE0}, {0xE5, 0xF3}};
        for (const auto& p : pairs) EXPECT_NE(glyph(p[0]), glyph(p[1])) << p[0] << " " << p[1];
        // Every one of the 48 line, shade and block characters has a glyph of its own.
        std::set<std::vector<uint8_t>> distinct;
        for (int code = 0xB0; code <= 0xDF; ++code) distinct.insert(glyph(code));
        EXPECT_EQ(distinct.size(), 48u);
    }
}

TEST(ScreenFont, AllCodesHaveTheirGlyphs) {
    for (const CellSize& size : SIZES) {
        SCOPED_TRACE(size.height);
        const uint8_t* glyphs = screen_font_glyphs(size.height);
        ASSERT_NE(glyphs, nullptr);
        for (int code = 1; code < 255; ++code) {
            if (code == ' ') continue;
            int dots = 0;
            for (int y = 0; y < size.height; ++y) dots += glyphs[code * size.height + y] != 0;
            EXPECT_TRUE(screen_font_has(size.height, static_cast<uint8_t>(code)) && dots > 0) << "code " << code;
        }
    }
}

TEST(ScreenFont, ShadesAndHalfBlocksKeepTheAdaptersPatterns) {
    struct Case {
        int height;
        uint8_t code;
        std::vector<uint8_t> first_rows;  // then repeated, or the split of a half block
    };
    const Case cases[] = {
        {16, 0xB0, {0x11, 0x44}}, {14, 0xB0, {0x11, 0x44}}, {8, 0xB0, {0x22, 0x88}},
        {16, 0xB2, {0xDD, 0x77}}, {8, 0xB2, {0x77, 0xDD}},  {14, 0xB1, {0x55, 0xAA}},
    };
    for (const Case& c : cases) {
        const uint8_t* g = screen_font_glyphs(c.height) + c.code * c.height;
        for (int y = 0; y < c.height; ++y) EXPECT_EQ(g[y], c.first_rows[y & 1]) << c.height << " " << int{c.code};
    }
    // The lower half block starts on the row of the horizontal line, as on the PC.
    for (const CellSize& size : SIZES) {
        const uint8_t* lower = screen_font_glyphs(size.height) + 0xDC * size.height;
        const uint8_t* upper = screen_font_glyphs(size.height) + 0xDF * size.height;
        for (int y = 0; y < size.height; ++y) {
            const bool below = y >= box_middle_row(size.height);
            EXPECT_EQ(lower[y], below ? 0xFF : 0x00) << size.height << " " << y;
            EXPECT_EQ(upper[y], below ? 0x00 : 0xFF) << size.height << " " << y;
        }
    }
}

}  // namespace
}  // namespace tw
