/*
 * Checks the byte-level encodings and numbered block access that stored files rest on. The codec
 * tests compare raw bytes as well as decoded values, so a change to the stored layout fails even
 * when writing and reading still agree. The last test works on a real file in a temporary home.
 */
#include "storage/block_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/dos.h"
#include "support/temp_home.h"

namespace tw {
namespace {

TEST(Codecs, SignedSixteen) {
    uint8_t b[2];
    put_s16(b, 0, 1000);
    EXPECT_EQ(b[0], 0xE8);
    EXPECT_EQ(b[1], 0x03);
    put_s16(b, 0, -300);
    EXPECT_EQ(b[0], 0xD4);
    // The high byte is 0xFF, where plain two's complement of -300 would give 0xFE. Reading returns
    // 212 - 512 = -300, while the unsigned view is 0xFFD4 = 65492.
    EXPECT_EQ(b[1], 0xFF);
    EXPECT_EQ(get_s16(b, 0), -300);
    EXPECT_EQ(get_u16(b, 0), 65492);
    put_s16(b, 0, -1);
    EXPECT_EQ(get_s16(b, 0), 255) << "magnitudes below 256 do not read back";
    put_s16(b, 0, -256);
    EXPECT_EQ(get_s16(b, 0), -512);
}

TEST(Codecs, TwentyFourBit) {
    uint8_t b[3];
    put_u24(b, 0, 16777215);
    // The AND is 0xFF only if all three bytes are.
    EXPECT_EQ(b[0] & b[1] & b[2], 0xFF);
    const uint8_t c[3] = {1, 0, 1};
    EXPECT_EQ(get_u24(c, 0), 65537u);
}

TEST(Codecs, FixedPoint) {
    uint8_t b[4];
    put_fixed4(b, 0, 5.5f);
    // The fraction is held in ten-thousandths, low byte first: 0x1388 is 5000, for .5.
    const uint8_t expect55[4] = {0x05, 0xFF, 0x88, 0x13};
    EXPECT_EQ(std::memcmp(b, expect55, 4), 0);
    EXPECT_FLOAT_EQ(get_fixed4(b, 0), 5.5f);
    put_fixed4(b, 0, 300.25f);
    const uint8_t expect300[4] = {0x2C, 0x01, 0xC4, 0x09};
    EXPECT_EQ(std::memcmp(b, expect300, 4), 0);
    put_fixed_plain(b, 0, 12.375f);
    EXPECT_EQ(get_u16(b, 0), 12);
    EXPECT_EQ(get_u16(b, 2), 3750);
    // The nearest ten-thousandth of the value, not the one below its float (12.6999998).
    put_fixed_plain(b, 0, 12.7f);
    EXPECT_EQ(get_u16(b, 2), 7000);
}

TEST(Codecs, Strings) {
    uint8_t b[8];
    std::memset(b, 'x', sizeof b);
    put_string_field(b, 0, "IBM", 8);
    EXPECT_EQ(std::memcmp(b, "IBM\0\0\0\0\0", 8), 0);
    std::memcpy(b, "ABCDEFGH", 8);
    // Eight characters fill the field without a terminator, so the output needs a ninth byte.
    char out[9];
    get_string_field(b, 0, 8, out);
    EXPECT_STREQ(out, "ABCDEFGH");
    char padded[22] = "42";
    pad_left(padded, 5);
    EXPECT_STREQ(padded, "   42");
}

TEST(BlockAccess, RecordNumbersBelowOneTransferNothing) {
    testing::TempHome home;
    home.write_file("F.DAT", std::string(1024, 'a'));
    int h = dos_open("F.DAT", DosAccess::read_write);
    ASSERT_GE(h, 0);
    Block block;
    std::memset(block, 'b', sizeof block);
    // From the end of the file, a rejected write that still reached the disk would lengthen it,
    // which the final comparison would show.
    ASSERT_EQ(read_block(h, 2, block), 512);  // leaves the position at the end
    std::memset(block, 'b', sizeof block);
    for (long n : {0L, -1L, -100L}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(write_block(h, n, block), -1);
        EXPECT_EQ(write_record(h, n, block, 15), -1);
        EXPECT_EQ(read_block(h, n, block), -1);
        EXPECT_EQ(read_record(h, n, block, 15), -1);
    }
    // The rejected reads left the buffer alone; a transfer would have put 'a' here.
    EXPECT_EQ(block[0], 'b');
    EXPECT_EQ(write_record(h, 1, block, 0), -1);
    EXPECT_EQ(dos_close(h), 0);
    EXPECT_EQ(home.read_file("F.DAT"), std::string(1024, 'a'));
}

}  // namespace
}  // namespace tw
