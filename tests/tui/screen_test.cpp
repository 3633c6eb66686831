// The screen layer on the virtual PC: attributes, cell writers, cursor, region copies,
// keys, video mode, speaker, and adapter detection against every emulated card.
#include <gtest/gtest.h>

#include <string>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/video.h"
#include "support/screen_cells.h"
#include "tui/screen.h"

namespace tw {
namespace {

// Starts a headless machine with the given card. current_video_mode is a global that an earlier
// mode set may have left behind; at 0, get_video_mode falls back to the BIOS mode. A failed ASSERT
// returns from this helper only, so the calling test records the failure and goes on.
void boot(const char* adapter) {
    PlatformOptions o;
    o.backend = "headless";
    o.adapter = adapter;
    std::string error;
    ASSERT_EQ(platform_start(o, &error), 0) << error;
    current_video_mode = 0;
}

using testing::cell;

// The mode is both input and result: -1 means none was asked for, and detection replaces it with
// the one to use. A Hercules asked for mode 3 still comes back with 7.
TEST(Screen, DetectDisplayFindsWhatTheCardWouldReport) {
    struct Case {
        const char* adapter;
        int command_line_mode;
        int board, colour, mode;
    } cases[] = {
        {"vga", -1, BOARD_VGA, 1, 3},
        {"vga-mono", -1, BOARD_VGA, 0, 7},
        {"ega", -1, BOARD_EGA, 1, 3},
        {"ega-mono", -1, BOARD_EGA, 0, 7},
        {"cga", -1, BOARD_CGA, 1, 3},
        {"cga-bw", -1, BOARD_CGA, 0, 2},
        {"hercules", -1, BOARD_HERCULES, 0, 7},
        {"mda", -1, BOARD_MDA, 0, 7},
        {"hercules", 3, BOARD_HERCULES, 0, 7},
        // A CGA told to run in mode 7 has no monochrome memory: nothing is found and
        // the colour flag keeps its earlier value.
        {"cga", 7, BOARD_NONE, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.adapter) + " mode " + std::to_string(c.command_line_mode));
        boot(c.adapter);
        int mode = c.command_line_mode;
        // 99 would reveal a board that was never written. The colour flag starts at 1 because the
        // last row expects that value to survive.
        int16_t board = 99, colour = 1;
        detect_display(mode, board, colour);
        EXPECT_EQ(board, c.board);
        EXPECT_EQ(colour, c.colour);
        EXPECT_EQ(mode, c.mode);
    }
    // The probes restore what they overwrote.
    boot("vga");
    // A marked cell at the top left, where the cursor stands after the start, shows whether
    // detection left screen memory as it was. The attribute 0x1E is colour 14 on background 1.
    put_cells(1, 'Q', 14, 1);
    int mode = -1;
    int16_t board = 0, colour = 0;
    detect_display(mode, board, colour);
    EXPECT_EQ(cell(0, 0), 0x1E00 | 'Q');
}

// A foreground of 16 or more sets the blink bit: 20 is 16 + 4 and gives 0x80 | 0x04. The
// background goes into bits 4 to 6, so 9 is masked to 1. Together, 20 on 2 gives 0xA4.
TEST(Screen, AttributesFromColourPairs) {
    EXPECT_EQ(cell_attribute(20, 0), 0x84);  // blinking colour 4
    EXPECT_EQ(cell_attribute(15, 1), 0x1F);
    EXPECT_EQ(cell_attribute(7, 9), 0x17);  // background masked to three bits
    EXPECT_EQ(cell_attribute(31, 7), 0xFF);
    boot("vga");
    set_cursor(5, 10);
    // Fills columns 10 to 12 but leaves the cursor at 10, so the next writer starts on the same
    // cells.
    put_cells(3, 'x', 20, 2);
    int row = 0, column = 0;
    get_cursor(row, column);
    EXPECT_EQ(row, 5);
    EXPECT_EQ(column, 10);
    EXPECT_EQ(cell(5, 12), 0xA400 | 'x');
    // The cell just past the run must still be the blank in grey on black that the start left
    // there.
    EXPECT_EQ(cell(5, 13), 0x0720);
    put_char_only(2, 'y');  // keeps the attributes
    EXPECT_EQ(cell(5, 10), 0xA400 | 'y');
    EXPECT_EQ(cell(5, 12), 0xA400 | 'x');
    // Unlike put_cells, put_text moves the cursor: two characters from column 10 leave it at 12.
    put_text("Hi", 15, 1);
    get_cursor(row, column);
    EXPECT_EQ(column, 12);
    EXPECT_EQ(cell(5, 11), 0x1F00 | 'i');
}

TEST(Screen, CursorMovesAndShapes) {
    boot("vga");
    set_cursor(3, 0);
    // At column 0 the cursor stays put and -1 is returned; it does not wrap to the row above.
    EXPECT_EQ(cursor_left(), -1);
    int row = 0, column = 0;
    get_cursor(row, column);
    EXPECT_EQ(column, 0);
    cursor_right();
    cursor_right();
    EXPECT_EQ(cursor_left(), 0);
    get_cursor(row, column);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(column, 1);

    ASSERT_EQ(set_cursor_shape(0, 0, 7), 0);
    // Scan lines of 14 or a negative one are refused, and a refusal must leave the shape alone:
    // the read-back below still finds 0 to 7.
    EXPECT_EQ(set_cursor_shape(0, 14, 7), -1);
    EXPECT_EQ(set_cursor_shape(0, 6, 14), -1);
    EXPECT_EQ(set_cursor_shape(0, -1, 7), -1);
    uint8_t start = 0, end = 0;
    bios_get_cursor_shape(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 7);
    ASSERT_EQ(set_cursor_shape(1, 6, 7), 0);
    bios_get_cursor_shape(start, end);
    // A first argument of 1 adds 0x20 to the start line, so 6 is stored as 0x26.
    EXPECT_EQ(start, 0x26);
}

// The four cards counted as monochrome are those that detect_display runs in mode 7. cga-bw is not
// among them: it has no colour, but it runs in mode 2.
TEST(Screen, MonochromeFromTheEquipmentWord) {
    for (const char* a : {"vga-mono", "ega-mono", "hercules", "mda"}) {
        boot(a);
        EXPECT_TRUE(is_monochrome_display()) << a;
    }
    for (const char* a : {"vga", "ega", "cga", "cga-bw"}) {
        boot(a);
        EXPECT_FALSE(is_monochrome_display()) << a;
    }
}

TEST(Screen, RegionCopiesUseTheActivePageAndSegment) {
    // Plain copies on EGA/VGA and the monochrome segment; retrace-timed copies on a
    // CGA must give the same cells, for short and long runs.
    for (const char* a : {"vga", "cga", "mda"}) {
        SCOPED_TRACE(a);
        boot(a);
        std::vector<uint16_t> out(600), back(600);
        // The attribute repeats every 7 cells and the letter every 26, so the pair repeats only
        // after 182; a copy that is off by a few cells cannot match.
        for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint16_t>(0x1100 * (i % 7) + 'A' + i % 26);
        // The position is counted in cells, here row 3, column 5. In memory a cell takes two
        // bytes, the character first and the attribute after it, hence the doubled offsets below.
        write_screen_cells(600, 80 * 3 + 5, out.data());
        read_screen_cells(600, 80 * 3 + 5, back.data());
        EXPECT_EQ(back, out);
        uint16_t segment = is_monochrome_display() ? 0xB000 : 0xB800;
        EXPECT_EQ(mem_read(segment, 2 * (80 * 3 + 5)), 'A');
        EXPECT_EQ(mem_read(segment, 2 * (80 * 3 + 5) + 1), 0x00);
        EXPECT_EQ(mem_read(segment, 2 * (80 * 3 + 6) + 1), 0x11);
    }
    boot("vga");
    // In 80-column text mode page 1 starts 4096 bytes into the segment, so cell 2 lies at 4096 +
    // 4. The same cell on page 0 must stay blank.
    bios_set_active_page(1);
    uint16_t v = 0x4F00 | 'P';
    write_screen_cells(1, 2, &v);
    EXPECT_EQ(mem_read(0xB800, 4096 + 4), 'P');
    EXPECT_EQ(mem_read(0xB800, 4), ' ');
}

// A key with character 0 comes back as flag 1 with its scan code. Ctrl-C, Ctrl-Break and Ctrl-2
// arrive as different pairs but are all reported as one extended KEY_CTRL_C, so callers have a
// single value to test.
TEST(Screen, KeysAsExtendedFlagAndCode) {
    boot("vga");
    struct Case {
        BiosKey key;
        int flag, code;
    } cases[] = {
        {{'a', 0x1E}, 0, 'a'},      {{13, 0x1C}, 0, KEY_ENTER},    {{127, 0x0E}, 0, KEY_CTRL_BACKSPACE},
        {{0, 0x3B}, 1, KEY_F1},     {{0, 0x84}, 1, KEY_CTRL_PGUP}, {{3, 0x2E}, 1, KEY_CTRL_C},  // Ctrl-C
        {{0, 0x00}, 1, KEY_CTRL_C},                                                             // Ctrl-Break
        {{0, 0x03}, 1, KEY_CTRL_C},                                                             // Ctrl-2
    };
    // All keys are queued before the first is read, so the loop below also checks that they come
    // out in order.
    for (const Case& c : cases) keyboard_push(c.key);
    for (const Case& c : cases) {
        ASSERT_EQ(key_waiting(), 1);
        int code = -1;
        EXPECT_EQ(read_key(code), c.flag);
        EXPECT_EQ(code, c.code);
    }
    EXPECT_EQ(key_waiting(), 0);
    keyboard_push({'x', 0x2D});
    keyboard_push({'y', 0x15});
    flush_keys();
    EXPECT_EQ(key_waiting(), 0);
}

TEST(Screen, EveryScriptKeyNameReadsAsItsKey) {
    struct Case {
        const char* name;
        int flag, code;
    } cases[] = {
        {"<Enter>", 0, KEY_ENTER},
        {"<Esc>", 0, KEY_ESC},
        {"<F1>", 1, KEY_F1},
        {"<Up>", 1, KEY_UP},
        {"<Down>", 1, KEY_DOWN},
        {"<Left>", 1, KEY_LEFT},
        {"<Right>", 1, KEY_RIGHT},
        {"<Home>", 1, KEY_HOME},
        {"<End>", 1, KEY_END},
        {"<PgUp>", 1, KEY_PGUP},
        {"<PgDn>", 1, KEY_PGDN},
        {"<Ins>", 1, KEY_INS},
        {"<Del>", 1, KEY_DEL},
        {"<Bksp>", 0, KEY_BACKSPACE},
        {"<Tab>", 0, 9},
        {"<C-Left>", 1, KEY_CTRL_LEFT},
        {"<C-Right>", 1, KEY_CTRL_RIGHT},
        {"<C-Home>", 1, KEY_CTRL_HOME},
        {"<C-End>", 1, KEY_CTRL_END},
        {"<C-PgUp>", 1, KEY_CTRL_PGUP},
        {"<C-PgDn>", 1, KEY_CTRL_PGDN},
        {"<C-Enter>", 0, KEY_CTRL_ENTER},
        {"<C-Bksp>", 0, KEY_CTRL_BACKSPACE},
        {"<C-D>", 0, KEY_CTRL_D},
        {"<C-K>", 0, KEY_CTRL_K},
        {"<C-C>", 1, KEY_CTRL_C},
        {"<C-Break>", 1, KEY_CTRL_C},
        {"z", 0, 'z'},
    };
    PlatformOptions o;
    o.backend = "headless";
    // The names are joined into one script without separators. A name that was read too short or
    // too long would shift the keys after it, down to the plain z at the end.
    for (const Case& c : cases) o.keys += c.name;
    std::string error;
    ASSERT_EQ(platform_start(o, &error), 0) << error;
    for (const Case& c : cases) {
        int code = -1;
        EXPECT_EQ(read_key(code), c.flag) << c.name;
        EXPECT_EQ(code, c.code) << c.name;
    }
    platform_stop();
}

TEST(Screen, VideoModeAndSpeaker) {
    boot("mda");
    EXPECT_EQ(get_video_mode(), 7);  // nothing set yet: the BIOS mode
    boot("vga");
    EXPECT_EQ(get_video_mode(), 3);
    // Without a visible character here, the check that the mode set clears the screen would prove
    // nothing.
    put_cells(1, 'z', 7, 0);
    EXPECT_EQ(set_bios_mode(3), 0);
    EXPECT_EQ(get_video_mode(), 3);
    EXPECT_EQ(current_video_mode, 3);
    EXPECT_EQ(cell(0, 0), 0x0720);  // the mode set cleared the screen
    set_bios_mode(1);
    int mode = 0, columns = 0, page = 0;
    read_video_state(mode, columns, page);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(columns, 40);

    // The clock is set by hand so that the ticks counted below come from the tones and not from
    // the time the test takes to run.
    clock_set_today({2026, 12, 19});
    clock_set_time({10, 0, 0, 0});
    uint32_t before = clock_ticks();
    int beeps = platform_beep_count();
    beep();
    EXPECT_EQ(platform_beep_count(), beeps + 1);
    EXPECT_EQ(clock_ticks() - before, 4u);
    // Bits 0 and 1 of port 0x61 gate the timer and the speaker; both must be clear again after the
    // tone.
    EXPECT_EQ(port_in(0x61) & 3, 0);  // silenced again
    play_tone(0, 2);                  // silence: waits, no tone
    EXPECT_EQ(platform_beep_count(), beeps + 1);
    // Gives later tests the host clock back. The checks since the clock was set are EXPECTs, so a
    // failure among them does not skip this line.
    clock_use_host();
}

}  // namespace
}  // namespace tw
