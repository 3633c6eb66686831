// The graphics layer on the emulated adapters: the modes and fonts of each board, the
// line stepping rule, dotted lines, fills, the colour rules and the graphic text.
#include "graphics/graphics.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "graphics/rom_fonts.h"
#include "platform/video.h"
#include "tui/screen.h"

namespace tw {
namespace {

using Points = std::set<std::pair<int, int>>;

// Every written pixel of the frame.
Points lit_pixels() {
    // The set keeps positions but not colours, so tests that care about a colour read the pixel as
    // well.
    Points p;
    for (int y = 0; y < video_frame_height(); ++y)
        for (int x = 0; x < video_frame_width(); ++x)
            if (video_read_pixel(x, y)) p.insert({x, y});
    return p;
}

// A fresh VGA colour screen (mode 16) with the 8 x 14 font in slot 0.
void start_vga() {
    reset_graphics_state();
    video_install(Adapter::vga);
    // No board gives -1 as its class, so a start that left the variable unset would show.
    int16_t resolution = -1;
    // A failed ASSERT leaves only this helper, and the calling test runs on.
    ASSERT_EQ(start_graphics(GRAPHICS_VGA, 1, 0, resolution), 0);
}

// The mode follows the board number passed in, not the adapter alone: the VGA adapter gives mode 6
// as board 4 and mode 16 as board 5. The 14-row font goes with the 350-line modes, the 8-row font
// with the others.
TEST(Graphics, EachBoardGetsItsModeClassAndFont) {
    struct Case {
        Adapter adapter;
        int16_t board, colour;
        int mode, resolution, font_height, width, height;
    } cases[] = {
        {Adapter::hercules, 1, 0, 20, 0, 8, 720, 348},  {Adapter::cga, 2, 1, 6, 1, 8, 640, 200},
        {Adapter::ega_mono, 3, 0, 15, 2, 14, 640, 350}, {Adapter::ega, 3, 1, 14, 1, 8, 640, 200},
        {Adapter::vga, 4, 1, 6, 1, 8, 640, 200},        {Adapter::vga_mono, 5, 0, 15, 2, 14, 640, 350},
        {Adapter::vga, 5, 1, 16, 2, 14, 640, 350},
    };
    for (const Case& c : cases) {
        // Board and colour make one number that is different for each row, such as 31 for board 3
        // in colour.
        SCOPED_TRACE(c.board * 10 + c.colour);
        reset_graphics_state();
        video_install(c.adapter);
        int16_t resolution = -1;
        ASSERT_EQ(start_graphics(c.board, c.colour, 0, resolution), 0);
        EXPECT_EQ(resolution, c.resolution);
        EXPECT_EQ(get_video_mode(), c.mode);
        EXPECT_EQ(video_frame_width(), c.width);
        EXPECT_EQ(video_frame_height(), c.height);
        EXPECT_EQ(graphics_state.font_slots[0].glyph_height, c.font_height);
        // A second start frees and reloads slot 0.
        ASSERT_EQ(start_graphics(c.board, c.colour, 0, resolution), 0);
    }
    // A board without graphics installs nothing: drawing does nothing, the class stays.
    reset_graphics_state();
    video_install(Adapter::mda);
    // 9 is outside the classes 0 to 2, so finding it again proves that the call did not write the
    // variable.
    int16_t resolution = 9;
    start_graphics(0, 0, 0, resolution);
    EXPECT_EQ(resolution, 9);
    EXPECT_EQ(graphics_state.driver, AdapterDriver::none);
    EXPECT_EQ(any_font_loaded(), 0);
}

// For {0, 0, 4, 1} the error grows by dy = 1 at each x. It is 2 at x = 2, which equals half of dx
// and does not step, and 3 at x = 3, where y moves to 1. Swapping the ends must give the same
// points.
TEST(Graphics, LinesFollowTheSteppingRule) {
    struct Case {
        int x1, y1, x2, y2;
        Points expected;
    } cases[] = {
        {3, 3, 3, 3, {{3, 3}}},
        {0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}},
        {4, 1, 0, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}},
        // y-major: x steps when the error exceeds half of dy (rounded down).
        {0, 0, 1, 4, {{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}}},
        {2, 5, 5, 2, {{2, 5}, {3, 4}, {4, 3}, {5, 2}}},
        {6, 2, 6, 0, {{6, 0}, {6, 1}, {6, 2}}},
        // Cut to the screen: only the visible part is written.
        {-3, 1, 1, 1, {{0, 1}, {1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x1) + "," + std::to_string(c.y1) + " " + std::to_string(c.x2) + "," +
                     std::to_string(c.y2));
        // Each case needs a blank screen, because the comparison covers the whole frame.
        start_vga();
        draw_line(c.x1, c.y1, c.x2, c.y2, 15);
        EXPECT_EQ(lit_pixels(), c.expected);
    }
    start_vga();
    draw_line(-100, 349, 800, 349, 3);  // the bottom row, cut at both sides
    // Of the 901 columns from -100 to 800, the 640 from 0 to 639 remain.
    EXPECT_EQ(lit_pixels().size(), 640u);
}

TEST(Graphics, DottedLineLeavesOutEveryFourthPoint) {
    start_vga();
    // The result counts the positions passed, gaps included: 480 - 43 + 1 = 438.
    EXPECT_EQ(draw_dotted_line(43, 50, 480, 50, 9), 438);
    for (int x = 43; x <= 480; ++x) {
        // The first point is drawn although its offset is a multiple of 4. The gaps fall at 47, 51
        // and so on to 479, which makes 436 / 4 = 109.
        const bool skipped = x > 43 && (x - 43) % 4 == 0;
        EXPECT_EQ(video_read_pixel(x, 50), skipped ? 0 : 9) << x;
    }
    EXPECT_EQ(lit_pixels().size(), 438u - 109u);
}

TEST(Graphics, FillsAreInclusiveAndBoxesStandOnTheirBottomRow) {
    start_vga();
    // The arguments are left, bottom, width, height and colour. Width and height are added to the
    // corner, so height 0 still fills one row and width 5 fills six columns.
    fill_box(0, 10, 5, 0, 4);
    Points row;
    for (int x = 0; x <= 5; ++x) row.insert({x, 10});
    EXPECT_EQ(lit_pixels(), row);
    start_vga();
    // A top below the bottom fills nothing; unlike the ends of a line, the two are not exchanged.
    EXPECT_EQ(fill_rect(0, 5, 9, 4, 4), 0);
    EXPECT_TRUE(lit_pixels().empty());
    fill_box(10, 20, 2, 3, 4);  // x 10..12, y 17..20
    EXPECT_EQ(lit_pixels().size(), 12u);
    EXPECT_EQ(video_read_pixel(12, 17), 4);
}

TEST(Graphics, ColoursShowByTheRuleOfTheMode) {
    reset_graphics_state();
    video_install(Adapter::hercules);
    int16_t resolution = -1;
    ASSERT_EQ(start_graphics(GRAPHICS_HERCULES, 0, 0, resolution), 0);
    EXPECT_EQ(get_video_mode(), 20);
    // In Hercules graphics the lowest bit of the colour decides: 7 is odd and lights the pixel, 8
    // is even and leaves it dark.
    put_pixel(1, 1, 7);
    put_pixel(2, 1, 8);
    EXPECT_EQ(video_read_pixel(1, 1), 1);
    EXPECT_EQ(video_read_pixel(2, 1), 0);
    // Text in an even colour clears its dots on a lit area; an odd colour sets them.
    fill_rect(0, 10, 40, 30, 1);
    // With the baseline at 20 the glyph takes rows 14 to 21, all inside the lit area, so both
    // cleared dots and untouched ground can be checked.
    draw_text(0, "A", 2, 10, 20);
    const uint8_t* a = rom_font_glyphs(RomFont::set_8x8);
    for (int r = 0; r < 8; ++r)
        for (int d = 0; d < 8; ++d)
            EXPECT_EQ(video_read_pixel(10 + d, 14 + r), (a['A' * 8 + r] & (0x80 >> d)) ? 0 : 1);

    reset_graphics_state();
    video_install(Adapter::cga);
    ASSERT_EQ(start_graphics(GRAPHICS_CGA, 1, 0, resolution), 0);
    EXPECT_EQ(video_cga_colour_select(), 7) << "lit pixels show light grey";
    // Colour 2 is even, yet it lights the pixel here; the odd and even rule belongs to Hercules.
    put_pixel(1, 1, 2);
    EXPECT_EQ(video_read_pixel(1, 1), 1);

    // Leaving Hercules graphics gives a blank 80 x 25 text page in mode 7.
    reset_graphics_state();
    video_install(Adapter::hercules);
    ASSERT_EQ(start_graphics(GRAPHICS_HERCULES, 0, 0, resolution), 0);
    // Hercules graphics and the text page share the memory at 0xB000, so this pixel would leave a
    // stray byte if the mode change did not clear the page.
    put_pixel(5, 5, 1);
    install_hercules_driver(0);
    set_video_mode(7, 0, 0);
    EXPECT_EQ(get_video_mode(), 7);
    EXPECT_EQ(video_frame_width(), 0);
    uint32_t size = 0;
    const uint8_t* text = video_memory(0xB000, &size);
    ASSERT_NE(text, nullptr);
    // A cell is two bytes, the character and then its attribute.
    for (int cell = 0; cell < 80 * 25; ++cell) {
        ASSERT_EQ(text[2 * cell], ' ') << cell;
        ASSERT_EQ(text[2 * cell + 1], 7) << cell;
    }
}

TEST(Graphics, PaletteRegistersAndTheBackgroundOfColourModes) {
    reset_graphics_state();
    video_install(Adapter::vga);
    int16_t resolution = -1;
    ASSERT_EQ(start_graphics(GRAPHICS_VGA, 1, 7, resolution), 0);
    // The third argument of the start, 7, ends up in palette register 0.
    EXPECT_EQ(bios_get_palette_register(0), 7);
    EXPECT_EQ(set_palette_register(3, 63), 0);
    EXPECT_EQ(bios_get_palette_register(3), 63);
    // Registers run from 0 to 15 and values from 0 to 63, so the calls try the first number beyond
    // each limit.
    EXPECT_EQ(set_palette_register(16, 1), -1);
    EXPECT_EQ(set_palette_register(2, 64), -1);
    EXPECT_EQ(set_palette_register(-1, 1), -1);
    // A refused call must also leave the register unwritten.
    EXPECT_NE(bios_get_palette_register(2), 64);
    const int mode = get_video_mode();
    // The result is 0 even for an unknown mode, so only the mode read back shows that nothing
    // changed.
    EXPECT_EQ(set_video_mode(42, 0, 0), 0);
    EXPECT_EQ(get_video_mode(), mode) << "an unknown mode changes nothing";
}

TEST(GraphicText, LettersBlanksAndCodesOutsideTheFont) {
    reset_graphics_state();
    video_install(Adapter::cga);
    int16_t resolution = -1;
    ASSERT_EQ(start_graphics(GRAPHICS_CGA, 1, 0, resolution), 0);
    draw_text(0, "AB", 1, 10, 20);
    // Two letters of 8 dots move the pen from 10 to 26.
    EXPECT_EQ(graphics_state.pen_x, 26);
    const uint8_t* glyphs = rom_font_glyphs(RomFont::set_8x8);
    Points expected;
    for (int letter = 0; letter < 2; ++letter)
        for (int r = 0; r < 8; ++r)
            for (int d = 0; d < 8; ++d)
                if (glyphs[('A' + letter) * 8 + r] & (0x80 >> d)) expected.insert({10 + 8 * letter + d, 14 + r});
    EXPECT_EQ(lit_pixels(), expected);
    for (const auto& [x, y] : lit_pixels()) {
        EXPECT_TRUE(x >= 10 && x <= 25 && y >= 14 && y <= 21);
    }

    reset_graphics_state();
    // This start must also clear the letters drawn above, or the check for an empty screen at the
    // end fails.
    ASSERT_EQ(start_graphics(GRAPHICS_CGA, 1, 0, resolution), 0);
    draw_text(0, "   ", 1, 10, 20);
    // Blanks light no dots but still move the pen, 10 + 3 x 8 = 34.
    EXPECT_EQ(graphics_state.pen_x, 34);
    draw_text(0, "\xC9\xC9", 1, 10, 20);  // codes above 127 lie outside the 8 x 8 set
    // Codes outside the font do not advance the pen: it stays at the start position of this call.
    EXPECT_EQ(graphics_state.pen_x, 10);
    draw_text(5, "A", 1, 10, 20);  // an empty slot draws nothing
    EXPECT_TRUE(lit_pixels().empty());
}

TEST(GraphicText, FontSlotsLoadAndFree) {
    reset_graphics_state();
    EXPECT_EQ(any_font_loaded(), 0);
    // Freeing gives -2 for an empty slot and -1 for a number outside 0 to 7. Loading gives -2 for
    // a slot in use and -3 for an unknown font name.
    EXPECT_EQ(free_font(0), -2);
    EXPECT_EQ(free_font(8), -1);
    EXPECT_EQ(load_font(-1, "IBMROM"), -1);
    EXPECT_EQ(load_font(1, "Courier"), -3);
    EXPECT_EQ(load_font(1, "ega8x14"), 0);
    // -1 stands for true here, so callers should test for nonzero and not for 1.
    EXPECT_EQ(any_font_loaded(), -1);
    EXPECT_EQ(load_font(1, "IBMROM"), -2);
    EXPECT_EQ(graphics_state.font_slots[1].glyph_height, 14) << "a slot in use keeps its font";
    EXPECT_EQ(load_font(2, "ibmrom"), 0);
    // The ascent is what puts the top row of a glyph at 14 when its baseline is 20.
    EXPECT_EQ(graphics_state.font_slots[2].ascent, 6);
    EXPECT_EQ(free_font(1), 0);
    EXPECT_EQ(free_font(2), 0);
    EXPECT_EQ(any_font_loaded(), 0);
}

}  // namespace
}  // namespace tw
