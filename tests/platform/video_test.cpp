// The emulated adapters: memory probes, ports, BIOS data area and video BIOS services;
// the headless back end's key delivery, dump and exit code.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/speaker.h"
#include "platform/video.h"

namespace tw {
namespace {

// One row per adapter name, giving what a program probing the hardware would find right after the
// install, before any mode is set.
struct Probe {
    const char* adapter;
    bool b800, b000, b000_7ffe;
    int equipment_video_bits;
    int mode;
    int crt_port;
    bool ega_info_byte;
};

TEST(Video, EachAdapterAnswersLikeTheRealCard) {
    const Probe probes[] = {
        {"vga", true, false, false, 2, 3, 0x3D4, true},
        {"vga-mono", false, true, true, 3, 7, 0x3B4, true},
        {"ega", true, false, false, 2, 3, 0x3D4, true},
        {"ega-mono", false, true, true, 3, 7, 0x3B4, true},
        {"cga", true, false, false, 2, 3, 0x3D4, false},
        {"cga-bw", true, false, false, 2, 2, 0x3D4, false},
        {"hercules", false, true, true, 3, 7, 0x3B4, false},
        {"mda", false, true, true, 3, 7, 0x3B4, false},  // 4 KB, mirrored
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.adapter);
        Adapter a{};
        ASSERT_TRUE(adapter_from_name(p.adapter, a));
        video_install(a);
        EXPECT_EQ(mem_present(0xB800, 0), p.b800);
        EXPECT_EQ(mem_present(0xB000, 0), p.b000);
        EXPECT_EQ(mem_present(0xB000, 0x7FFE), p.b000_7ffe);
        // Bits 4 and 5 of the equipment word give the initial video mode: 3 is monochrome, 2 is
        // colour with 80 columns.
        EXPECT_EQ((bda_equipment_word() >> 4) & 3, p.equipment_video_bits);
        EXPECT_EQ(bda_video_mode(), p.mode);
        EXPECT_EQ(bda_crt_port(), p.crt_port);
        // Only the EGA and VGA rows expect a non-zero byte; this is how a program tells them from
        // a CGA, Hercules or MDA.
        EXPECT_EQ(bda_ega_info() != 0, p.ega_info_byte);
        EXPECT_FALSE(mem_present(0xA000, 0));
    }
    Adapter a{};
    EXPECT_FALSE(adapter_from_name("svga", a));
}

TEST(Video, MemoryThatIsNotThereReadsFFAndKeepsNoWrite) {
    video_install(Adapter::vga);
    mem_write(0xB000, 0x10, 0x41);
    EXPECT_EQ(mem_read(0xB000, 0x10), 0xFF);
    // A CGA's 16 KB show twice in the 32 KB window; an MDA's 4 KB eight times.
    video_install(Adapter::cga);
    mem_write(0xB800, 0x0002, 0x5A);
    // Segment BC00 starts 16 KB above B800, so offset 2 there falls on the second copy of the byte
    // just written.
    EXPECT_EQ(mem_read(0xBC00, 0x0002), 0x5A);
    video_install(Adapter::mda);
    mem_write(0xB000, 0x0FFE, 0x33);
    // 0x0FFE plus seven times 4 KB is 0x7FFE, the same byte in the eighth copy.
    EXPECT_EQ(mem_read(0xB000, 0x7FFE), 0x33);
}

TEST(Video, HerculesStatusShowsRetraceAndConfigurationOpensPageOne) {
    video_install(Adapter::hercules);
    bool bit7 = false;
    // Bit 7 is not set on every read, so the port is polled until it shows. The MDA below must
    // keep it clear through the same 4096 reads, which is what separates the two cards.
    for (int i = 0; i < 4096 && !bit7; ++i) bit7 = port_in(0x3BA) & 0x80;
    EXPECT_TRUE(bit7);
    EXPECT_FALSE(mem_present(0xB800, 0));
    port_out(0x3BF, 3);
    EXPECT_TRUE(mem_present(0xB800, 0));
    video_install(Adapter::mda);
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(port_in(0x3BA) & 0x80, 0);
}

TEST(Video, ScrollWritesAndModeSet) {
    video_install(Adapter::vga);
    bios_set_cursor(0, 2, 78);
    // Starting at row 2, column 78, the three characters fill columns 78 and 79 and then column 0
    // of row 3. A cell lies at 2 * (row * 80 + column), with its attribute in the next byte.
    bios_write_char_attr(0, 'X', 0x1F, 3);  // runs on into the next row
    uint32_t size = 0;
    const uint8_t* m = video_memory(0xB800, &size);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m[2 * (2 * 80 + 78)], 'X');
    EXPECT_EQ(m[2 * (3 * 80 + 0)], 'X');
    EXPECT_EQ(m[2 * (3 * 80 + 0) + 1], 0x1F);
    // The write above left the cursor at column 78, so this lands on the first 'X'.
    bios_write_char(0, 'Y', 1);  // keeps the attribute
    EXPECT_EQ(m[2 * (2 * 80 + 78)], 'Y');
    EXPECT_EQ(m[2 * (2 * 80 + 78) + 1], 0x1F);
    // Scroll rows 2-3 of columns 78-79 up by one: row 2 takes row 3, row 3 is blank.
    bios_set_cursor(0, 3, 79);
    bios_write_char_attr(0, 'W', 0x2A, 1);
    // The arguments are the line count, the attribute for the blank rows, then top, left, bottom
    // and right, both ends included.
    bios_scroll_up(1, 0x4E, 2, 78, 3, 79);
    EXPECT_EQ(m[2 * (2 * 80 + 79)], 'W');
    EXPECT_EQ(m[2 * (2 * 80 + 79) + 1], 0x2A);
    EXPECT_EQ(m[2 * (3 * 80 + 79)], ' ');
    EXPECT_EQ(m[2 * (3 * 80 + 79) + 1], 0x4E);
    EXPECT_EQ(m[2 * (3 * 80 + 0)], 'X');  // outside the window
    // Lines 0 clears the window.
    bios_scroll_up(0, 0x07, 0, 0, 24, 79);
    EXPECT_EQ(m[2 * (3 * 80 + 0)], ' ');
    // The page ends the write.
    bios_set_cursor(0, 24, 79);
    bios_write_char_attr(0, 'Z', 0x07, 5);
    // Page one begins at byte 4096. Only the first 'Z' has a cell left on page zero; the other
    // four must not appear here.
    EXPECT_EQ(m[4096], ' ');
    // A mode the card lacks is ignored; one it has clears the screen.
    bios_set_mode(7);
    EXPECT_EQ(bda_video_mode(), 3);
    bios_set_mode(1);
    int mode = 0, columns = 0, page = 0;
    bios_read_state(mode, columns, page);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(columns, 40);
}

TEST(Speaker, CountsTonesAndTheirFrequency) {
    speaker_reset(true);
    port_out(0x43, 0xB6);
    // The divisor is 1193180 / 500 = 2386, or 0x0952. The control byte 0xB6 sets channel 2 to take
    // the low byte first, so 0x52 goes out before 0x09; swapped, they would give another tone.
    port_out(0x42, 1193180 / 500 & 0xFF);
    port_out(0x42, (1193180 / 500) >> 8);
    port_out(0x61, 0x03);
    port_out(0x61, 0x03);  // already on: not a new tone
    // Clearing the two low bits of port 61h silences the speaker. The count stays at 1 and the
    // frequency remains readable.
    port_out(0x61, 0x00);
    EXPECT_EQ(speaker_tone_count(), 1);
    EXPECT_EQ(speaker_last_frequency(), 500);
}

// Reads in binary so that lengths and line ends compare exactly. A file that cannot be opened
// gives an empty string, which then fails the caller's comparison.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Headless, TypedAheadKeysAreWaitingOthersOnlyWhenRead) {
    PlatformOptions o;
    o.backend = "headless";
    o.keys = "a<ahead>b<ahead><Esc>c";
    ASSERT_EQ(platform_start(o), 0);
    EXPECT_FALSE(bios_key_waiting());  // 'a' is not typed ahead
    EXPECT_EQ(bios_read_key().character, 'a');
    EXPECT_TRUE(bios_key_waiting());  // 'b' and Esc are
    EXPECT_EQ(keyboard_queued(), 2);
    // Keys already moved to the keyboard queue but not yet read still belong to the remaining
    // script, marks included.
    EXPECT_EQ(platform_remaining_keys(), "<ahead>b<ahead><Esc>c");
    EXPECT_EQ(bios_read_key().character, 'b');
    EXPECT_EQ(bios_read_key().character, 27);
    EXPECT_FALSE(bios_key_waiting());
    EXPECT_EQ(platform_remaining_keys(), "c");
    EXPECT_EQ(bios_read_key().character, 'c');
    EXPECT_EQ(platform_remaining_keys(), "");
    platform_stop();
}

// Draws a line, reads the one script key, then asks for another.
void run_out_of_keys(const std::string& dump) {
    PlatformOptions o;
    o.backend = "headless";
    o.keys = "q";
    o.screen_dump = dump;
    o.dump_attributes = true;
    platform_start(o);
    bios_set_cursor(0, 1, 2);
    const char* text = "Box \xC9\xCD\xBB";
    for (const char* p = text; *p; ++p) {
        bios_write_char_attr(0, static_cast<uint8_t>(*p), 0x1F, 1);
        // Writing a character does not move the cursor, so it is read back and advanced by hand.
        int r = 0, c = 0;
        bios_get_cursor(0, r, c);
        bios_set_cursor(0, r, c + 1);
    }
    bios_read_key();
    // This read ends the process, so the function never returns and has to run inside an exit
    // test.
    bios_read_key();  // nothing left
}

TEST(Headless, UsedUpScriptWritesTheDumpAndExitsWith3) {
    std::string dump = testing::TempDir() + "/tw_headless_dump.txt";
    // Removes a dump from an earlier run, which could otherwise satisfy the checks below.
    std::remove(dump.c_str());
    // The exit happens in a child process; the files it wrote remain for this one to read.
    EXPECT_EXIT(run_out_of_keys(dump), testing::ExitedWithCode(EXIT_SCRIPT_EXHAUSTED), "");
    std::string text = read_file(dump);
    // Row 0 is empty, row 1 holds the text without its trailing blanks, and 23 empty rows make up
    // the 25. The box bytes come out as Unicode characters.
    EXPECT_EQ(text, "\n  Box \u2554\u2550\u2557\n" + std::string(23, '\n'));
    std::string attrs = read_file(dump + ".attr");
    // Each row has 80 cells of two hex digits and a line end, 161 bytes. Row 1 therefore starts at
    // 161, and its column 2 is 4 bytes further on.
    ASSERT_EQ(attrs.size(), 25u * 161u);
    EXPECT_EQ(attrs.substr(161 + 4, 4), "1F1F");
    EXPECT_EQ(attrs.substr(0, 4), "0707");
}

TEST(Headless, RefusesBadOptions) {
    PlatformOptions o;
    std::string error;
    o.backend = "headless";
    o.adapter = "tandy";
    EXPECT_EQ(platform_start(o, &error), -1);
    EXPECT_NE(error.find("tandy"), std::string::npos);
    // Each bad option is put right before the next one is tried, so every refusal has a single
    // cause.
    o.adapter = "vga";
    o.keys = "<Nope>";
    EXPECT_EQ(platform_start(o, &error), -1);
    o.keys = "";
    o.backend = "crt";
    EXPECT_EQ(platform_start(o, &error), -1);
    EXPECT_NE(error.find("unknown back end"), std::string::npos) << error;
#ifndef TW_HAVE_WINDOW_BACKEND
    o.backend = "window";
    EXPECT_EQ(platform_start(o, &error), -1);
    EXPECT_NE(error.find("not part of this build"), std::string::npos) << error;
#endif
}

}  // namespace
}  // namespace tw
