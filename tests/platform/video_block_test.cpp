// Block moves of display memory land byte for byte where single-byte moves land: across
// a card's mirror boundary, the end of its address range, memory that is not there and
// the offset's wrap at 64 KB; the string writer leaves what per-character writes leave.
#include <gtest/gtest.h>

#include <vector>

#include "platform/video.h"

namespace tw {
namespace {

struct BlockCase {
    Adapter adapter;
    bool hercules_page_one;
    uint16_t segment;
    uint16_t offset;
    uint32_t bytes;
};

constexpr BlockCase CASES[] = {
    {Adapter::cga, false, 0xB800, 0x3FF0, 64},       // 16 KB mirrored: wraps to the start
    {Adapter::mda, false, 0xB000, 0x0FF0, 0x1020},   // longer than the 4 KB card: overwrites itself
    {Adapter::vga_mono, false, 0xB000, 0x7FF0, 48},  // monochrome range ends, colour has nothing
    {Adapter::hercules, true, 0xB000, 0x7FF0, 48},   // runs on into page one
    {Adapter::vga, false, 0xAF00, 0xFFF0, 40},       // offset wraps from BEFF0 to AF000
    {Adapter::vga, false, 0xB000, 0x7FF8, 0x8010},   // nothing at B000, then colour memory
    {Adapter::ega_mono, false, 0xB7FF, 0x0005, 30},  // another segment spelling of B7FF5
};

void install(const BlockCase& c) {
    video_install(c.adapter);
    if (c.hercules_page_one) port_out(0x3BF, 3);
}

// Every byte of both display windows as the single-byte reads see them.
std::vector<uint8_t> snapshot() {
    std::vector<uint8_t> out;
    for (uint16_t segment : {uint16_t{0xB000}, uint16_t{0xB800}})
        for (uint32_t offset = 0; offset < 0x8000; ++offset)
            out.push_back(mem_read(segment, static_cast<uint16_t>(offset)));
    return out;
}

std::vector<uint8_t> pattern(uint32_t bytes) {
    std::vector<uint8_t> p(bytes);
    for (uint32_t i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(i * 7 + 1);
    return p;
}

TEST(VideoBlocks, WriteAndReadMatchSingleByteMoves) {
    for (const BlockCase& c : CASES) {
        SCOPED_TRACE(adapter_name(c.adapter));
        SCOPED_TRACE(c.offset);
        const std::vector<uint8_t> data = pattern(c.bytes);

        install(c);
        for (uint32_t i = 0; i < c.bytes; ++i) mem_write(c.segment, static_cast<uint16_t>(c.offset + i), data[i]);
        const std::vector<uint8_t> expected = snapshot();
        std::vector<uint8_t> expected_read(c.bytes);
        for (uint32_t i = 0; i < c.bytes; ++i)
            expected_read[i] = mem_read(c.segment, static_cast<uint16_t>(c.offset + i));

        install(c);
        const uint64_t changes = video_change_count();
        mem_write_block(c.segment, c.offset, data.data(), c.bytes);
        EXPECT_GT(video_change_count(), changes);
        EXPECT_EQ(snapshot(), expected);
        std::vector<uint8_t> read(c.bytes);
        mem_read_block(c.segment, c.offset, read.data(), c.bytes);
        EXPECT_EQ(read, expected_read);
    }
}

TEST(VideoBlocks, WriteWhereNoMemoryAnswersChangesNothing) {
    video_install(Adapter::vga);
    const std::vector<uint8_t> before = snapshot();
    const uint64_t changes = video_change_count();
    const std::vector<uint8_t> data = pattern(64);
    mem_write_block(0xB000, 0x100, data.data(), 64);
    EXPECT_EQ(video_change_count(), changes);
    EXPECT_EQ(snapshot(), before);
    std::vector<uint8_t> read(64);
    mem_read_block(0xB000, 0x100, read.data(), 64);
    EXPECT_EQ(read, std::vector<uint8_t>(64, 0xFF));
}

// The string writer leaves cells and cursor as a character write and a cursor move per
// byte do: past the row's end into the next row, past the page's end, in 40 columns, in
// a graphics mode (the cursor moves, no cell is written).
TEST(VideoBlocks, StringWriterMatchesCharacterWrites) {
    struct StringCase {
        int mode, row, column;
        const char* text;
    };
    const StringCase cases[] = {
        {3, 5, 10, "ticker"},
        {3, 2, 76, "runs over the edge"},
        {3, 24, 70, "past the last row of the page"},
        {1, 3, 35, "forty columns wide"},
        {7, 0, 0, "\xB3\xC4 box"},
        {6, 4, 4, "graphics"},
    };
    for (const StringCase& c : cases) {
        SCOPED_TRACE(c.text);
        const Adapter adapter = c.mode == 7 ? Adapter::vga_mono : Adapter::vga;
        const uint8_t attr = 0x1E;
        video_install(adapter);
        bios_set_mode(c.mode);
        bios_set_cursor(0, c.row, c.column);
        int column = c.column;
        for (const char* p = c.text; *p; ++p) {
            bios_write_char_attr(0, static_cast<uint8_t>(*p), attr, 1);
            bios_set_cursor(0, c.row, ++column);
        }
        const std::vector<uint8_t> expected = snapshot();
        int expected_row = 0, expected_column = 0;
        bios_get_cursor(0, expected_row, expected_column);

        video_install(adapter);
        bios_set_mode(c.mode);
        bios_set_cursor(0, c.row, c.column);
        bios_write_string(0, c.text, attr);
        EXPECT_EQ(snapshot(), expected);
        int row = 0;
        bios_get_cursor(0, row, column);
        EXPECT_EQ(row, expected_row);
        EXPECT_EQ(column, expected_column);
    }
}

}  // namespace
}  // namespace tw
