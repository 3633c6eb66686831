// The graphics frame buffers: which card sets which mode, the colour rule of each mode,
// clipping, palette registers and the Hercules mode-control switch.
#include <gtest/gtest.h>

#include "platform/video.h"

namespace tw {
namespace {

// Drives the emulated video layer through free functions that share one current state, so each
// test or case starts with video_install to choose the card. A mode set, or the separate Hercules
// switch, then either gives a pixel frame or leaves the card in text with a frame width of 0.
// Pixels are written and read back as stored colour numbers. Pixel calls take x then y, while
// spans take the row first and then two end columns.
TEST(VideoGraphics, EachCardSetsItsGraphicsModes) {
    struct Case {
        Adapter adapter;
        int mode;
        int width, height;  // 0 x 0: the card lacks the mode and stays in text
    };
    const Case cases[] = {
        {Adapter::vga, 6, 640, 200},   {Adapter::vga, 14, 640, 200},      {Adapter::vga, 16, 640, 350},
        {Adapter::ega, 14, 640, 200},  {Adapter::ega, 16, 640, 350},      {Adapter::cga, 6, 640, 200},
        {Adapter::cga, 16, 0, 0},      {Adapter::ega_mono, 15, 640, 350}, {Adapter::vga_mono, 15, 640, 350},
        {Adapter::vga_mono, 16, 0, 0}, {Adapter::hercules, 6, 0, 0},      {Adapter::mda, 15, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(adapter_name(c.adapter)) + " mode " + std::to_string(c.mode));
        video_install(c.adapter);
        bios_set_mode(c.mode);
        EXPECT_EQ(video_frame_width(), c.width);
        EXPECT_EQ(video_frame_height(), c.height);
        EXPECT_EQ(video_in_graphics_mode(), c.width != 0);
        EXPECT_EQ(video_frame_mode(), c.width != 0 ? c.mode : 0);
        bios_set_mode(video_adapter() == Adapter::vga_mono || video_adapter() == Adapter::ega_mono ? 7 : 3);
        EXPECT_EQ(video_frame_width(), 0);
    }
}

TEST(VideoGraphics, EachModeStoresColoursByItsRule) {
    struct Case {
        Adapter adapter;
        int mode;  // 20: Hercules graphics
        uint8_t k, stored;
    };
    // The rows tell the rules apart. Hercules keeps the lowest bit, so 8 stores 0 and 255 stores
    // 1; mode 6 stores 1 for a non-zero colour, so 2 and 128 both give 1; the other modes keep the
    // low four bits, so 0x1C gives 12 and 0x17 gives 7.
    const Case cases[] = {
        {Adapter::hercules, 20, 7, 1}, {Adapter::hercules, 20, 8, 0}, {Adapter::hercules, 20, 255, 1},
        {Adapter::cga, 6, 2, 1},       {Adapter::cga, 6, 0, 0},       {Adapter::vga, 6, 128, 1},
        {Adapter::vga, 14, 0x1C, 12},  {Adapter::vga, 16, 9, 9},      {Adapter::ega_mono, 15, 0x17, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " k=" + std::to_string(c.k));
        video_install(c.adapter);
        if (c.mode == 20) video_set_hercules_graphics(true);
        else bios_set_mode(c.mode);
        video_write_pixel(5, 3, c.k);
        EXPECT_EQ(video_read_pixel(5, 3), c.stored);
        // Row 4, columns 1 to 2 with both ends included; the read at x = 3 shows that the span
        // stops there.
        video_write_span(4, 1, 2, c.k);
        EXPECT_EQ(video_read_pixel(1, 4), c.stored);
        EXPECT_EQ(video_read_pixel(2, 4), c.stored);
        EXPECT_EQ(video_read_pixel(3, 4), 0);
    }
}

TEST(VideoGraphics, WritesOutsideTheFrameAreCutOff) {
    video_install(Adapter::vga);
    bios_set_mode(16);
    // The first pair is spelt out because bare braces alone give the loop no element type to
    // deduce. 640 and 350 are the first column and row past the frame.
    for (auto [x, y] : {std::pair{-1, 0}, {640, 0}, {0, -1}, {0, 350}, {-32768, 32767}}) {
        video_write_pixel(x, y, 15);
        EXPECT_EQ(video_read_pixel(x, y), 0);
    }
    // A span runs in either direction and is cut at both edges; rows off the frame write nothing.
    video_write_span(10, 700, -50, 3);
    EXPECT_EQ(video_read_pixel(0, 10), 3);
    EXPECT_EQ(video_read_pixel(639, 10), 3);
    video_write_span(350, 0, 639, 3);
    video_write_span(-1, 0, 639, 3);
    // The row is valid but both ends lie past the right edge. Clamping each end separately would
    // wrongly light column 639.
    video_write_span(11, 640, 900, 3);
    const uint8_t* p = video_frame_pixels();
    int lit = 0;
    // The frame holds one byte per pixel, row after row. Exactly 640 lit pixels means row 10 alone
    // is filled, which also rules out stray writes from the pixel loop above.
    for (int i = 0; i < 640 * 350; ++i) lit += p[i] != 0;
    EXPECT_EQ(lit, 640);
    // A new mode set clears the frame.
    bios_set_mode(16);
    EXPECT_EQ(video_read_pixel(0, 10), 0);
}

TEST(VideoGraphics, PaletteRegistersHoldTheBiosDefaultsAndAcceptNewValues) {
    video_install(Adapter::vga);
    bios_set_mode(16);
    EXPECT_EQ(bios_get_palette_register(6), 0x14);  // brown
    EXPECT_EQ(bios_get_palette_register(15), 0x3F);
    bios_set_mode(14);
    EXPECT_EQ(bios_get_palette_register(8), 0x10);
    bios_set_mode(6);
    EXPECT_EQ(bios_get_palette_register(1), 0x17);
    bios_set_palette_register(1, 7);
    bios_set_palette_register(0, 0x41);  // only six bits are wired
    // Registers run from 0 to 15, so this write is dropped and reading 16 gives 0.
    bios_set_palette_register(16, 9);
    EXPECT_EQ(bios_get_palette_register(1), 7);
    EXPECT_EQ(bios_get_palette_register(0), 1);
    EXPECT_EQ(bios_get_palette_register(16), 0);
    // A CGA has no palette registers; its colour-select register colours lit pixels.
    video_install(Adapter::cga);
    bios_set_mode(6);
    bios_set_palette_register(1, 7);
    EXPECT_EQ(bios_get_palette_register(1), 0);
    EXPECT_EQ(video_cga_colour_select(), 0x3F);
    video_set_cga_colour_select(7);
    EXPECT_EQ(video_cga_colour_select(), 7);
}

TEST(VideoGraphics, HerculesModeControlSwitchesBetweenGraphicsAndBlankText) {
    video_install(Adapter::hercules);
    bios_set_cursor(0, 0, 0);
    // Puts non-zero bytes at the start of the page, so the zero found there after the switch
    // proves a clear.
    bios_write_string(0, "TEXT", 0x70);
    video_set_hercules_graphics(true);
    // The BIOS data area reports 6 while the frame reports 20, so the two mode numbers must not be
    // compared with each other.
    EXPECT_EQ(bda_video_mode(), 6);
    EXPECT_TRUE(video_in_graphics_mode());
    EXPECT_EQ(video_frame_mode(), 20);
    EXPECT_EQ(video_frame_width(), 720);
    EXPECT_EQ(video_frame_height(), 348);
    EXPECT_EQ(mem_read(0xB000, 0), 0);  // page 0 cleared
    EXPECT_EQ(mem_read(0xB000, 0x7FFF), 0);
    const uint64_t before = video_change_count();
    video_write_pixel(719, 347, 1);
    EXPECT_GT(video_change_count(), before);
    EXPECT_EQ(video_read_pixel(719, 347), 1);

    video_set_hercules_graphics(false);
    EXPECT_EQ(bda_video_mode(), 7);
    EXPECT_FALSE(video_in_graphics_mode());
    EXPECT_EQ(video_frame_width(), 0);
    // Text cells are a character byte followed by an attribute byte. With 80 x 25 cells the page
    // takes 4000 bytes, so 3998 is the last cell; offset 0 also shows that the earlier text does
    // not return.
    for (uint16_t at : {0, 2, 3998}) {
        EXPECT_EQ(mem_read(0xB000, at), 0x20);
        EXPECT_EQ(mem_read(0xB000, static_cast<uint16_t>(at + 1)), 0x07);
    }
    // Other cards have no such switch.
    video_install(Adapter::mda);
    video_set_hercules_graphics(true);
    EXPECT_EQ(bda_video_mode(), 7);
    EXPECT_EQ(video_frame_width(), 0);
}

}  // namespace
}  // namespace tw
