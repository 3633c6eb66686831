// Windows and boxes on the emulated VGA text screen.
#include <gtest/gtest.h>

#include <string>

#include "platform/video.h"
#include "support/screen_cells.h"
#include "tui/colours.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace tw {
namespace {

using testing::attr;
using testing::cell;
using testing::text;
// The low byte of a cell is its character; the attribute in the high byte is dropped.
int ch(int row, int column) { return cell(row, column) & 0xFF; }

class WindowsTest : public ::testing::Test {
protected:
    // Each test starts with a newly installed VGA and the default colours, so a changed mode or
    // colour scheme does not carry over.
    void SetUp() override {
        video_install(Adapter::vga);
        reset_colours();
    }
    // Fills the screen with a pattern of characters and attributes.
    void paint_pattern() {
        for (int r = 0; r < 25; ++r) {
            for (int c = 0; c < 80; ++c) {
                set_cursor(r, c);
                // No cell is blank in this pattern, so a blank found later was put there by the
                // call under test. The letter also changes from row to row, which makes a scroll
                // by one line visible.
                put_cells(1, 'A' + (r + c) % 26, (r + c) % 16, r % 8);
            }
        }
    }
};

TEST_F(WindowsTest, StyleThreeBoxWithoutTitle) {
    // The rectangle is given as top, bottom, left, right. Colours 1 on 7 make the frame attribute
    // 0x71; the 15 is for the title, which is empty here.
    draw_box(7, 12, 60, 75, 3, 1, 7, 15, "");
    EXPECT_EQ(ch(7, 60), 0xD5);
    EXPECT_EQ(ch(7, 75), 0xB8);
    EXPECT_EQ(ch(12, 75), 0xBE);
    EXPECT_EQ(ch(12, 60), 0xD4);
    for (int c = 61; c < 75; ++c) {
        EXPECT_EQ(ch(7, c), 0xCD);
        EXPECT_EQ(ch(12, c), 0xCD);
    }
    for (int r = 8; r < 12; ++r) {
        EXPECT_EQ(ch(r, 60), 0xB3);
        EXPECT_EQ(ch(r, 75), 0xB3);
        EXPECT_EQ(ch(r, 61), ' ');  // inside untouched (blank after boot)
    }
    EXPECT_EQ(attr(7, 60), 0x71);
    EXPECT_EQ(ch(13, 60), ' ');
    EXPECT_EQ(ch(7, 59), ' ');
}

TEST_F(WindowsTest, TitleIsCentredInTitleColourAndAmpersandHidesIt) {
    draw_box(2, 6, 2, 21, 1, 1, 7, 14, "Abcdef");
    EXPECT_EQ(text(2, 8, 6), "Abcdef");  // 2 + 19 / 2 - 6 / 2 = 8
    EXPECT_EQ(ch(2, 7), 0xC4);
    EXPECT_EQ(attr(2, 8), 0x7E);
    // A title that starts with an ampersand is not drawn, so the top edge must run unbroken from
    // corner to corner.
    draw_box(10, 14, 2, 21, 1, 1, 7, 14, "&Hidden");
    for (int c = 3; c < 21; ++c) EXPECT_EQ(ch(10, c), 0xC4);
}

TEST_F(WindowsTest, EveryFrameStyleUsesItsCharacters) {
    for (int style = 0; style < FRAME_STYLE_COUNT; ++style) {
        draw_box(0, 2, 0, 4, style, 7, 0, 7, "");
        // A style lists the horizontal and vertical edges first, then the corners clockwise from
        // the top left.
        const uint8_t* c = FRAME_STYLES[style];
        EXPECT_EQ(ch(0, 1), c[0]) << style;
        EXPECT_EQ(ch(1, 0), c[1]) << style;
        EXPECT_EQ(ch(0, 0), c[2]) << style;
        EXPECT_EQ(ch(0, 4), c[3]) << style;
        EXPECT_EQ(ch(2, 4), c[4]) << style;
        EXPECT_EQ(ch(2, 0), c[5]) << style;
    }
}

TEST_F(WindowsTest, ClearWindowRefusesBadArguments) {
    struct Case {
        int lines, top, left, bottom, right;
        int expected;
    };
    const Case cases[] = {
        {2, 5, 0, 5, 79, -1},                         // a one-row rectangle cannot scroll
        {0, 5, 0, 5, 79, 0},   {0, 5, 0, 5, 80, 0},   // one past the last column: clipped
        {0, 5, 0, 5, 81, -1},  {4, 5, 0, 7, 79, -1},  // more lines than rows
        {-1, 5, 0, 7, 79, -1}, {0, -1, 0, 5, 79, -1}, {0, 5, 80, 5, 80, -1},
        {0, 5, 0, 25, 79, -1}, {0, 6, 0, 5, 79, -1},  {0, 5, 10, 6, 9, -1},
    };
    for (const Case& k : cases) {
        // clear_window takes top, left, bottom, right, not the order of draw_box; mixing them up
        // swaps a row with a column.
        EXPECT_EQ(clear_window(k.lines, 7, 0, k.top, k.left, k.bottom, k.right, 0), k.expected)
            << k.lines << " " << k.top << " " << k.left << " " << k.bottom << " " << k.right;
    }
}

TEST_F(WindowsTest, ClearWindowClearsAndScrolls) {
    paint_pattern();
    const std::string row6 = text(6, 10, 5);
    const std::string row7 = text(7, 10, 5);
    // The last argument gives the direction, 0 for up and 1 for down. Rows 6 and 7 move to 5 and
    // 6, and row 7 is filled with blanks of colour 15 on 4, attribute 0x4F.
    ASSERT_EQ(clear_window(1, 15, 4, 5, 10, 7, 14, 0), 0);  // up by one
    EXPECT_EQ(text(5, 10, 5), row6);
    EXPECT_EQ(text(6, 10, 5), row7);
    EXPECT_EQ(text(7, 10, 5), "     ");
    EXPECT_EQ(attr(7, 10), 0x4F);
    EXPECT_NE(ch(7, 15), ' ');  // outside untouched

    paint_pattern();
    const std::string row5 = text(5, 10, 5);
    ASSERT_EQ(clear_window(1, 20, 1, 5, 10, 7, 14, 1), 0);  // down by one, blinking fg
    EXPECT_EQ(text(5, 10, 5), "     ");
    EXPECT_EQ(attr(5, 10), 0x80 | 0x14);
    EXPECT_EQ(text(6, 10, 5), row5);

    paint_pattern();
    // With 0 lines the whole rectangle is cleared, which is also allowed for a single row.
    ASSERT_EQ(clear_window(0, 7, 1, 5, 0, 5, 79, 0), 0);
    EXPECT_EQ(text(5, 0, 80), std::string(80, ' '));
    EXPECT_NE(ch(4, 0), ' ');
}

TEST_F(WindowsTest, BlankCellsKeepsAttributesAndWraps) {
    paint_pattern();
    // The result is the number of cells blanked. Only two are left from row 24, column 78, so a
    // request for 5 is cut to 2. A negative count works backwards and includes the starting cell.
    EXPECT_EQ(blank_cells(24, 78, 5), 2);
    EXPECT_EQ(ch(24, 78), ' ');
    EXPECT_EQ(ch(24, 79), ' ');
    EXPECT_EQ(attr(24, 78), cell_attribute((24 + 78) % 16, 24 % 8));
    EXPECT_NE(ch(24, 77), ' ');

    paint_pattern();
    EXPECT_EQ(blank_cells(3, 1, -4), 4);  // (3,1) (3,0) (2,79) (2,78)
    EXPECT_EQ(ch(3, 1), ' ');
    EXPECT_EQ(ch(2, 78), ' ');
    EXPECT_NE(ch(2, 77), ' ');
    EXPECT_NE(ch(3, 2), ' ');

    paint_pattern();
    EXPECT_EQ(blank_cells(0, 79, 3), 3);  // runs on into row 1
    EXPECT_EQ(ch(1, 1), ' ');
    EXPECT_NE(ch(1, 2), ' ');

    // A bad row gives -1 and a bad column -2, so the two can be told apart.
    EXPECT_EQ(blank_cells(25, 0, 1), -1);
    EXPECT_EQ(blank_cells(-1, 0, 1), -1);
    EXPECT_EQ(blank_cells(0, 80, 1), -2);
}

TEST_F(WindowsTest, SaveAndRestoreGiveBackTheScreenExactly) {
    paint_pattern();
    std::vector<uint16_t> before(2000);
    read_screen_cells(2000, 0, before.data());

    // Tries a region inside the screen and one across its full width.
    for (auto [left, right] : {std::pair{5, 30}, std::pair{0, 79}}) {
        SavedRegion saved = save_region(4, left, 12, right);
        ASSERT_TRUE(saved.saved);
        // The region is cleared and drawn over before the restore. All 2000 cells are then
        // compared, so a stray write outside the rectangle would be caught too.
        clear_window(0, 15, 4, 4, left, 12, right, 0);
        draw_box(4, 12, left, right, 2, 14, 1, 15, " Box ");
        restore_region(saved);
        std::vector<uint16_t> after(2000);
        read_screen_cells(2000, 0, after.data());
        EXPECT_EQ(after, before) << left << ".." << right;
    }
}

TEST_F(WindowsTest, RegionsAreNotCopiedInCgaGraphicsModes) {
    // Mode 6 is a graphics mode, whose memory holds pixels and not character cells, so both copies
    // must answer -1.
    set_bios_mode(6);
    uint16_t buffer[4] = {};
    EXPECT_EQ(save_region(0, 0, 1, 1, buffer), -1);
    EXPECT_EQ(restore_region(0, 0, 1, 1, buffer), -1);
}

TEST_F(WindowsTest, CentredTextAndPromptLine) {
    set_cursor(10, 0);
    EXPECT_EQ(write_centred("", 7, 0), -1);
    // The text goes on the cursor's row. Ten characters start at (80 - 10) / 2 = 35; empty text is
    // refused with -1.
    EXPECT_EQ(write_centred("0123456789", 7, 0), 0);
    EXPECT_EQ(text(10, 35, 10), "0123456789");
    EXPECT_EQ(ch(10, 34), ' ');

    // The prompt colours the whole of row 24, not just its text. Clearing it goes back to the
    // screen colours of the scheme.
    show_prompt_line("Enter it.", 15, 4);
    EXPECT_EQ(text(24, 35, 9), "Enter it.");
    EXPECT_EQ(attr(24, 0), 0x4F);
    EXPECT_EQ(attr(24, 79), 0x4F);
    clear_prompt_line();
    EXPECT_EQ(text(24, 0, 80), std::string(80, ' '));
    EXPECT_EQ(attr(24, 40), cell_attribute(colour_scheme.screen.fg, colour_scheme.screen.bg));
}

TEST_F(WindowsTest, ClearScreenToGreyAndSeparator) {
    paint_pattern();
    // The ends are tee characters, not plain line, so the separator joins the sides of a frame.
    draw_separator(8, 0, 79, 1, 7);
    EXPECT_EQ(ch(8, 0), 0xC3);
    EXPECT_EQ(ch(8, 1), 0xC4);
    EXPECT_EQ(ch(8, 78), 0xC4);
    EXPECT_EQ(ch(8, 79), 0xB4);
    clear_screen_to_grey();
    int row = -1, column = -1;
    get_cursor(row, column);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 0);
    for (int r = 0; r < 25; ++r) {
        // ASSERT stops at the first wrong cell; otherwise a failed clear could report up to 2000
        // of them.
        for (int c = 0; c < 80; ++c) ASSERT_EQ(cell(r, c), 0x0720) << r << "," << c;
    }
}

}  // namespace
}  // namespace tw
