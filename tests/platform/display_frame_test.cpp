// The display seam: the frame the back ends read, the cell look, change tracking, and
// the headless dump of a graphics frame as PNG.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/backend/headless.h"
#include "platform/display_frame.h"
#include "platform/platform.h"
#include "platform/screen_raster.h"
#include "platform/video.h"
#include "support/rgb_png.h"

namespace tw {
namespace {

// Splits one attribute byte into the look a back end draws. The low four bits are the foreground;
// the high four are the background, with the blink bit on top. So 0x9E is foreground 14, and its
// high half, 9, means background 1 plus blink, or background 9 when blinking is off.
TEST(DisplayFrame, CellLookOfColourAndMonochromeDisplays) {
    struct Case {
        uint8_t attr;
        bool blink, monochrome;
        CellLook look;  // foreground, background, blink, intense, underline, reverse, invisible
    };
    // On a monochrome display the byte selects styles rather than colours: 0x01 is foreground 7
    // with underline, 0x70 is 0 on 7 marked as reverse, 0x0F adds intensity, 0x00 is invisible,
    // and 0x87 is 0x07 with the blink bit.
    const Case cases[] = {
        {0x1E, true, false, {14, 1, false}},
        {0x9E, true, false, {14, 1, true}},    // bit 7 blinks
        {0x9E, false, false, {14, 9, false}},  // or brightens the background
        {0x07, true, true, {7, 0}},
        {0x0F, true, true, {15, 0, false, true}},
        {0x01, true, true, {7, 0, false, false, true}},
        {0x70, true, true, {0, 7, false, false, false, true}},
        {0x00, true, true, {0, 0, false, false, false, false, true}},
        {0x87, true, true, {7, 0, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attr);
        const CellLook l = cell_look(c.attr, c.blink, c.monochrome);
        EXPECT_EQ(l.foreground, c.look.foreground);
        EXPECT_EQ(l.background, c.look.background);
        EXPECT_EQ(l.blink, c.look.blink);
        EXPECT_EQ(l.intense, c.look.intense);
        EXPECT_EQ(l.underline, c.look.underline);
        EXPECT_EQ(l.reverse, c.look.reverse);
        EXPECT_EQ(l.invisible, c.look.invisible);
    }
}

// Page 1 is made active before anything is written to it, so a frame that always read page 0 would
// fail here.
TEST(DisplayFrame, TextFrameHoldsTheActivePageAndTheCursor) {
    video_install(Adapter::vga);
    bios_set_active_page(1);
    bios_set_cursor(1, 4, 10);
    bios_write_string(1, "Page one", 0x1F);
    DisplayFrame f = display_frame();
    EXPECT_FALSE(f.graphics);
    EXPECT_EQ(f.rows, 25);
    EXPECT_EQ(f.columns, 80);
    // A cell holds the attribute in its high byte and the character in its low byte, so P in 0x1F
    // reads 0x1F50.
    EXPECT_EQ(f.cell(4, 10), 0x1F00 | 'P');
    EXPECT_EQ(f.cell(25, 0), 0x0720);  // outside: a blank
    EXPECT_EQ(f.cursor.row, 4);
    // Writing moves the cursor along: it starts at column 10, and the eight characters of the text
    // leave it at 18.
    EXPECT_EQ(f.cursor.column, 18);
    EXPECT_TRUE(f.cursor.visible);
    EXPECT_FALSE(f.monochrome);
    // Row 0 of this page is empty and its blanks are not written out, so the text begins with the
    // line end.
    EXPECT_EQ(display_text(f).substr(0, 1), "\n");
    // A start line of 0x20 switches the cursor off. The ordinary shape is then put back, so that
    // in the last check only the position can hide it: row 25 is one past the last row, 24.
    bios_set_cursor_shape(0x20, 7);
    EXPECT_FALSE(display_frame().cursor.visible);
    bios_set_cursor_shape(0, 7);
    bios_set_cursor(1, 25, 0);
    EXPECT_FALSE(display_frame().cursor.visible);

    video_install(Adapter::mda);
    EXPECT_TRUE(display_frame().monochrome);
    EXPECT_EQ(display_frame().mode, 7);
}

// Writes one pixel per case and looks its colour up through the frame's own colour table, as a
// reader of the frame must. The same value can show differently by adapter, mode and palette: 1 is
// white in mode 6 but grey in mode 15.
TEST(DisplayFrame, GraphicsFramesShowTheirModesColours) {
    const Rgb black{0, 0, 0}, grey{0xAA, 0xAA, 0xAA}, white{0xFF, 0xFF, 0xFF};
    struct Case {
        Adapter adapter;
        int mode;
        // Null where the colours the mode starts with are the ones under test.
        void (*set_up)();
        uint8_t k;
        Rgb shows;
    };
    const Case cases[] = {
        {Adapter::vga, 16, nullptr, 6, {0xAA, 0x55, 0x00}},  // brown
        {Adapter::vga, 16, nullptr, 9, {0x55, 0x55, 0xFF}},
        {Adapter::vga, 16, [] { bios_set_palette_register(0, 1); }, 0, {0, 0, 0xAA}},
        {Adapter::ega, 14, nullptr, 8, {0x55, 0x55, 0x55}},
        {Adapter::ega, 6, nullptr, 1, white},
        {Adapter::ega, 6, [] { bios_set_palette_register(1, 7); }, 1, grey},
        {Adapter::cga, 6, nullptr, 1, white},
        {Adapter::cga, 6, [] { video_set_cga_colour_select(7); }, 3, grey},
        {Adapter::cga, 6, nullptr, 0, black},
        {Adapter::ega_mono, 15, nullptr, 7, white},
        {Adapter::ega_mono, 15, nullptr, 1, grey},
        {Adapter::ega_mono, 15, nullptr, 0, black},
        {Adapter::hercules, 20, nullptr, 7, grey},
        {Adapter::hercules, 20, nullptr, 8, black},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " k=" + std::to_string(c.k));
        video_install(c.adapter);
        // Mode 20 is entered through the adapter's own graphics switch, not through a BIOS mode
        // call.
        if (c.mode == 20) video_set_hercules_graphics(true);
        else bios_set_mode(c.mode);
        // Runs after the mode is set, so that its palette or colour change acts on the mode under
        // test.
        if (c.set_up) c.set_up();
        video_write_pixel(3, 2, c.k);
        const DisplayFrame f = display_frame();
        ASSERT_TRUE(f.graphics);
        EXPECT_EQ(f.mode, c.mode);
        EXPECT_EQ(f.rows, 0);
        EXPECT_FALSE(f.cursor.visible);
        ASSERT_EQ(f.pixels.size(), static_cast<size_t>(f.width * f.height));
        // Pixels are stored row by row without padding and hold indices into the colour table.
        // Pixel (3, 2) is entry 2 * width + 3, which is 1283 on a screen 640 wide.
        const Rgb shown = f.colours[f.pixels[static_cast<size_t>(2 * f.width + 3)]];
        EXPECT_EQ(shown, c.shows) << int(shown.r) << "," << int(shown.g) << "," << int(shown.b);
    }
}

// Each take compares the screen with the one before it, and the queries then describe that take. A
// fresh tracker has nothing to compare with, so it is pending at once and its first take asks for
// a full repaint.
TEST(DisplayFrame, ChangesMarkWhatDiffersSinceTheLastTake) {
    video_install(Adapter::vga);
    DisplayChanges changes;
    EXPECT_TRUE(changes.pending());
    changes.take();
    EXPECT_TRUE(changes.repaint());
    EXPECT_FALSE(changes.pending());
    bios_set_cursor(0, 3, 5);
    bios_write_char_attr(0, 'A', 0x07, 1);
    EXPECT_TRUE(changes.pending());
    changes.take();
    EXPECT_FALSE(changes.repaint());
    EXPECT_TRUE(changes.cell_changed(3, 5));
    EXPECT_FALSE(changes.cell_changed(3, 6));
    // After a restart even the untouched cell (3, 6) counts as changed, though it did not a moment
    // ago.
    changes.restart();
    changes.take();
    EXPECT_TRUE(changes.cell_changed(3, 6));
    // Into graphics: everything is new; then only a pixel write marks the pixels.
    bios_set_mode(16);
    changes.take();
    EXPECT_TRUE(changes.repaint());
    changes.take();
    EXPECT_FALSE(changes.pixels_changed());
    video_write_pixel(0, 0, 4);
    changes.take();
    EXPECT_TRUE(changes.pixels_changed());
    // No pixel is written here, but recolouring value 4 alters how stored pixels look, so it must
    // count as a pixel change too.
    bios_set_palette_register(4, 0x3F);
    changes.take();
    EXPECT_TRUE(changes.pixels_changed());
}

TEST(DisplayFrame, HeadlessDumpWritesTheGraphicsFrameAsPng) {
    // The process id keeps test programs that run at the same time out of each other's folders.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("tw_png_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string dump = (dir / "screen.txt").string();
    PlatformOptions o;
    o.backend = "headless";
    o.adapter = "vga";
    std::string error;
    ASSERT_EQ(platform_start(o, &error), 0) << error;
    // A text screen gets no picture.
    ASSERT_EQ(platform_dump_screen(dump), 0);
    EXPECT_FALSE(std::filesystem::exists(dump + ".png"));
    bios_set_mode(16);
    video_write_span(349, 630, 639, 14);  // yellow, bottom right
    video_write_pixel(0, 0, 1);           // blue, top left
    ASSERT_EQ(platform_dump_screen(dump), 0);
    const testing::RgbPicture picture = testing::read_rgb_png(dump + ".png");
    const int w = picture.width, h = picture.height;
    const std::vector<uint8_t>& rgb = picture.rgb;
    // The size is asserted before any pixel is read, because the lookup below does no bounds check
    // of its own.
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 350);
    // Three bytes per pixel, row by row: (639, 349) starts at 3 * (349 * 640 + 639) = 671997, the
    // last three of 672000 bytes.
    auto at = [&](int x, int y) {
        const uint8_t* p = &rgb[static_cast<size_t>(3 * (y * w + x))];
        return Rgb{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(0, 0), (Rgb{0, 0, 0xAA}));
    EXPECT_EQ(at(639, 349), (Rgb{0xFF, 0xFF, 0x55}));
    // One pixel left of the yellow span, which runs from 630 to 639 with both ends included.
    EXPECT_EQ(at(629, 349), (Rgb{0, 0, 0}));
    EXPECT_EQ(at(1, 0), (Rgb{0, 0, 0}));
    // A text screen dumped later leaves no picture of the earlier one.
    bios_set_mode(3);
    ASSERT_EQ(platform_dump_screen(dump), 0);
    EXPECT_FALSE(std::filesystem::exists(dump + ".png"));
    bios_set_mode(16);
    // The text dump of a graphics screen stays 25 empty lines.
    std::string text(25, '\n');
    EXPECT_EQ(platform_screen_text(), text);
    // A folder that is not there: the dump fails and leaves nothing behind.
    EXPECT_EQ(platform_dump_screen((dir / "missing" / "screen.txt").string()), -1);
    platform_stop();
    std::filesystem::remove_all(dir);
}

// A link planted under the picture's part name is replaced, never written through.
TEST(DisplayFrame, PictureIsNotWrittenThroughALinkAtItsPartName) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("tw_part_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string picture = (dir / "screen.png").string();
    const std::filesystem::path victim = dir / "victim.txt";
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // link is made.
    std::ofstream(victim) << "keep";
    std::filesystem::create_symlink(victim, picture + ".part");
    RasterImage image;
    image.width = 2;
    image.height = 1;
    image.pixels = {Rgb{0xFF, 0, 0}, Rgb{0, 0, 0xFF}};
    ASSERT_TRUE(write_raster_png(image, picture));
    std::ifstream in(victim);
    std::stringstream kept;
    kept << in.rdbuf();
    EXPECT_EQ(kept.str(), "keep");
    // The status of the link itself is asked for, since a plain existence check would follow the
    // link to the victim file.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(picture + ".part")));
    const testing::RgbPicture read = testing::read_rgb_png(picture);
    ASSERT_EQ(read.width, 2);
    ASSERT_EQ(read.height, 1);
    EXPECT_EQ(read.rgb[0], 0xFF);
    // Byte 5 is the blue part of the second pixel, 3 * 1 + 2.
    EXPECT_EQ(read.rgb[5], 0xFF);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tw
