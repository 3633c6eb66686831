// The graphic text as the virtual PC keeps it for screens that show characters: each
// drawn glyph lands in its cell of the 80 x 25 grid of the screen, with its colours,
// for as long as the drawing since leaves its dots showing.
#include <gtest/gtest.h>

#include <string>

#include "graphics/graphics.h"
#include "platform/display_frame.h"
#include "platform/video.h"

namespace tw {
namespace {

// The characters of one grid row from a column, '.' for a cell without text.
std::string grid_text(const DisplayFrame& f, int row, int column, int count) {
    std::string s;
    for (int c = column; c < column + count; ++c) {
        const uint8_t code = f.text[static_cast<size_t>(row * GRAPHICS_TEXT_COLUMNS + c)].code;
        s += code ? static_cast<char>(code) : '.';
    }
    return s;
}

const GraphicsTextCell& grid_cell(const DisplayFrame& f, int row, int column) {
    return f.text[static_cast<size_t>(row * GRAPHICS_TEXT_COLUMNS + column)];
}

TEST(GraphicTextGrid, TextLandsInTheCellsItCoversOnEveryBoard) {
    // The plot's text rows: the baseline of text row r at r x H, column c at c x W.
    struct Case {
        Adapter adapter;
        int16_t board;
        double W, H;
        uint8_t lit;  // what a glyph dot of colour 7 stores
    };
    const Case cases[] = {
        {Adapter::vga, GRAPHICS_VGA, 8, 14, 7},
        {Adapter::cga, GRAPHICS_CGA, 8, 8, 1},
        {Adapter::hercules, GRAPHICS_HERCULES, 8.5, 13.6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.board));
        reset_graphics_state();
        video_install(c.adapter);
        int16_t resolution = -1;
        ASSERT_EQ(start_graphics(c.board, 1, 0, resolution), 0);
        fill_rect(0, 0, 719, 10, 5);  // a lit band behind the first line of text
        draw_text(0, "ALDN", 7, 0, static_cast<int16_t>(c.H - 1));
        draw_text(0, "Up Limit", 7, static_cast<int16_t>(69 * c.W), static_cast<int16_t>(4 * c.H));
        draw_text(0, "12/17/26", 7, static_cast<int16_t>(40 * c.W), static_cast<int16_t>(24 * c.H));
        const DisplayFrame f = display_frame();
        ASSERT_EQ(f.text.size(), static_cast<size_t>(GRAPHICS_TEXT_COLUMNS * GRAPHICS_TEXT_ROWS));
        EXPECT_EQ(grid_text(f, 0, 0, 5), "ALDN.");
        EXPECT_EQ(grid_text(f, 1, 0, 4), "....");
        // On the Hercules screen the columns are 9 dots wide and the text's 8.5.
        const int limit_column = c.adapter == Adapter::hercules ? 65 : 69;
        EXPECT_EQ(grid_text(f, 3, limit_column - 1, 10), ".Up Limit.");
        EXPECT_EQ(grid_text(f, 23, c.adapter == Adapter::hercules ? 38 : 40, 8), "12/17/26");
        EXPECT_EQ(grid_cell(f, 3, limit_column).foreground, c.lit);
        EXPECT_EQ(grid_cell(f, 3, limit_column).background, 0);
        // The ground of the first line is the band drawn behind it where it covers the box
        // (a colour the 1-bit screens show as lit).
        EXPECT_NE(grid_cell(f, 0, 0).background, 0);
    }
}

TEST(GraphicTextGrid, TextCoveredByLaterDrawingIsNoLongerText) {
    reset_graphics_state();
    video_install(Adapter::vga);
    int16_t resolution = -1;
    ASSERT_EQ(start_graphics(GRAPHICS_VGA, 1, 0, resolution), 0);
    draw_text(0, "Split Vol", 15, 8 * 10, 14 * 5);
    draw_text(0, "RSI", 15, 8 * 30, 14 * 5);
    EXPECT_EQ(grid_text(display_frame(), 4, 10, 9), "Split Vol");
    // The value field cleared for a new value: the cells go, with the gap they closed.
    fill_box(8 * 16, 14 * 5 + 1, 30, 13, 0);
    EXPECT_EQ(grid_text(display_frame(), 4, 10, 9), "Split....");
    // A line across a glyph in another colour covers some of its dots; a frame drawn
    // around text leaves it as it was.
    draw_line(8 * 30, 14 * 5 - 5, 8 * 33, 14 * 5 - 5, 4);
    EXPECT_EQ(grid_text(display_frame(), 4, 30, 3), "...");
    draw_text(0, "RSI", 15, 8 * 30, 14 * 5);
    draw_line(8 * 30 - 2, 14 * 5 - 13, 8 * 34, 14 * 5 - 13, 4);
    draw_line(8 * 30 - 2, 14 * 5 + 2, 8 * 34, 14 * 5 + 2, 4);
    const DisplayFrame f = display_frame();
    EXPECT_EQ(grid_text(f, 4, 30, 3), "RSI");
    EXPECT_EQ(grid_cell(f, 4, 30).foreground, 15);
    // A new mode forgets the text.
    ASSERT_EQ(start_graphics(GRAPHICS_VGA, 1, 0, resolution), 0);
    EXPECT_EQ(grid_text(display_frame(), 4, 30, 3), "...");
    set_video_mode(3, 0, 0);
    EXPECT_TRUE(display_frame().text.empty());
}

}  // namespace
}  // namespace tw
