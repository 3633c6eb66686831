// Terminal byte sequences to keyboard BIOS pairs, one row per encoding.
#include <gtest/gtest.h>

#include <string>

#include "platform/key_decoder.h"

namespace tw {
namespace {

using namespace bios_keys;

struct Row {
    std::string bytes;
    BiosKey key;
    size_t consumed;
};

const Row ROWS[] = {
    // plain bytes
    {"a", {'a', 0x1E}, 1},
    {"Z", {'Z', 0x2C}, 1},
    {"7", {'7', 0x08}, 1},
    {" ", SPACE, 1},
    {"\r", ENTER, 1},
    {"\n", CTRL_ENTER, 1},
    {"\t", TAB, 1},
    {"\x03", CTRL_C, 1},
    {"\x04", {4, 0x20}, 1},
    {"\x0b", {11, 0x25}, 1},
    {std::string("\0", 1), CTRL_2, 1},
    // UTF-8 characters become their code page 437 byte
    {"\xc3\xa9", {0x82, 0}, 2},
    {"\xe2\x94\x80", {0xC4, 0}, 3},
    // cursor keys: CSI, SS3 (application mode)
    {"\x1b[A", UP, 3},
    {"\x1b[B", DOWN, 3},
    {"\x1b[C", RIGHT, 3},
    {"\x1b[D", LEFT, 3},
    {"\x1bOA", UP, 3},
    {"\x1bOD", LEFT, 3},
    {"\x1b[H", HOME, 3},
    {"\x1b[F", END, 3},
    {"\x1bOH", HOME, 3},
    {"\x1bOF", END, 3},
    // xterm CSI 1;5 (Ctrl) and other modifiers
    {"\x1b[1;5D", CTRL_LEFT, 6},
    {"\x1b[1;5C", CTRL_RIGHT, 6},
    {"\x1b[1;5H", CTRL_HOME, 6},
    {"\x1b[1;5F", CTRL_END, 6},
    {"\x1b[1;5A", CTRL_UP, 6},
    {"\x1b[1;2D", LEFT, 6},
    {"\x1b[1;3C", RIGHT, 6},
    {"\x1b[1;6D", CTRL_LEFT, 6},
    // SS3 with a modifier (older xterm and some emulators)
    {"\x1bO5D", CTRL_LEFT, 4},
    {"\x1bO1;5C", CTRL_RIGHT, 6},
    // the editing keypad: vt220 numbers, with Ctrl
    {"\x1b[1~", HOME, 4},
    {"\x1b[4~", END, 4},
    {"\x1b[2~", INS, 4},
    {"\x1b[3~", DEL, 4},
    {"\x1b[5~", PGUP, 4},
    {"\x1b[6~", PGDN, 4},
    {"\x1b[5;5~", CTRL_PGUP, 6},
    {"\x1b[6;5~", CTRL_PGDN, 6},
    {"\x1b[3;5~", CTRL_DEL, 6},
    // rxvt: Home/End as 7~/8~, Ctrl as ^, Shift as $, Ctrl-cursor as SS3 lower case
    {"\x1b[7~", HOME, 4},
    {"\x1b[8~", END, 4},
    {"\x1b[7^", CTRL_HOME, 4},
    {"\x1b[8^", CTRL_END, 4},
    {"\x1b[5^", CTRL_PGUP, 4},
    {"\x1b[6^", CTRL_PGDN, 4},
    {"\x1b[5$", PGUP, 4},
    {"\x1bOd", CTRL_LEFT, 3},
    {"\x1bOc", CTRL_RIGHT, 3},
    {"\x1b[d", LEFT, 3},
    // F1: SS3, vt220, Linux console, with Ctrl
    {"\x1bOP", F1, 3},
    {"\x1b[11~", F1, 5},
    {"\x1b[[A", F1, 4},
    {"\x1b[1;5P", {0, 0x5E}, 6},
    {"\x1b[12~", {0, 0x3C}, 5},
    {"\x1b[24~", {0, 0x86}, 5},
    // modified keys for what terminals cannot send plainly
    {"\x1b[13;5u", CTRL_ENTER, 7},
    {"\x1b[27;5;13~", CTRL_ENTER, 10},
    {"\x1b[127;5u", CTRL_BACKSPACE, 8},
    {"\x1b[27;5;127~", CTRL_BACKSPACE, 11},
    {"\x1b[99;5u", {3, 0x2E}, 7},
    {"\x1b[Z", SHIFT_TAB, 3},
    // Alt-Backspace stands in for Ctrl-Backspace
    {"\x1b\x7f", CTRL_BACKSPACE, 2},
    {"\x1b\x08", CTRL_BACKSPACE, 2},
    // Esc followed by a key: Esc first, the key after
    {"\x1bx", ESC, 1},
    {"\x1b\x1b[A", ESC, 1},
    // the rest of the input stays for the next call
    {"\x1b[Aabc", UP, 3},
};

TEST(KeyDecoder, TranslatesEveryEncoding) {
    KeyDecoderOptions options;
    for (const Row& row : ROWS) {
        DecodedKey d = decode_terminal_key(row.bytes, false, options);
        SCOPED_TRACE(testing::PrintToString(row.bytes));
        ASSERT_EQ(d.status, DecodeStatus::key);
        EXPECT_EQ(d.key.character, row.key.character);
        EXPECT_EQ(d.key.scan, row.key.scan);
        EXPECT_EQ(d.consumed, row.consumed);
    }
}

TEST(KeyDecoder, BackspaceFollowsTheEraseCharacter) {
    struct Case {
        uint8_t erase;
        char byte;
        BiosKey key;
    } cases[] = {
        {0x7F, '\x7f', BACKSPACE},
        {0x7F, '\x08', CTRL_BACKSPACE},
        {0x08, '\x08', BACKSPACE},
        {0x08, '\x7f', CTRL_BACKSPACE},
        // an erase character that is neither: never a Ctrl-Backspace by accident
        {0x00, '\x7f', BACKSPACE},
        {0x00, '\x08', BACKSPACE},
    };
    for (const Case& c : cases) {
        KeyDecoderOptions options;
        options.erase = c.erase;
        DecodedKey d = decode_terminal_key(std::string(1, c.byte), false, options);
        ASSERT_EQ(d.status, DecodeStatus::key);
        EXPECT_EQ(d.key, c.key) << "erase " << int(c.erase) << " byte " << int(c.byte);
    }
}

TEST(KeyDecoder, WaitsForTheRestOfASequenceUntilTheEscDelay) {
    KeyDecoderOptions options;
    for (const char* prefix : {"\x1b", "\x1b[", "\x1b[1;", "\x1b[1;5", "\x1bO", "\x1b[[", "\xe2\x94"}) {
        SCOPED_TRACE(prefix);
        EXPECT_EQ(decode_terminal_key(prefix, false, options).status, DecodeStatus::incomplete);
    }
    // After the delay a lone ESC is the Esc key, and unfinished sequences are dropped.
    DecodedKey esc = decode_terminal_key("\x1b", true, options);
    EXPECT_EQ(esc.status, DecodeStatus::key);
    EXPECT_EQ(esc.key, ESC);
    DecodedKey broken = decode_terminal_key("\x1b[1;5", true, options);
    EXPECT_EQ(broken.status, DecodeStatus::ignored);
    EXPECT_EQ(broken.consumed, 5u);
}

TEST(KeyDecoder, DropsSequencesWithoutAKey) {
    KeyDecoderOptions options;
    for (const char* seq : {"\x1b[200~", "\x1b[?1;2c", "\x1b[I", "\x1b[99~", "\x1bOx"}) {
        DecodedKey d = decode_terminal_key(seq, false, options);
        SCOPED_TRACE(seq);
        EXPECT_EQ(d.status, DecodeStatus::ignored);
        EXPECT_EQ(d.consumed, std::string(seq).size());
    }
    // A malformed UTF-8 byte is dropped alone.
    DecodedKey d = decode_terminal_key(
        "\xff"
        "a",
        false, options);
    EXPECT_EQ(d.status, DecodeStatus::ignored);
    EXPECT_EQ(d.consumed, 1u);
}

TEST(KeyDecoder, OverlongSequenceIsDroppedAtTheSameLengthHoweverItWasRead) {
    KeyDecoderOptions options;
    for (const std::string& introducer : {std::string("\x1b["), std::string("\x1bO")}) {
        // A sequence whose parameters never end, then "x" typed after it.
        const std::string bytes = introducer + std::string(40, introducer[1] == '[' ? '\'' : '1') + "Dx";
        SCOPED_TRACE(introducer);
        DecodedKey whole = decode_terminal_key(bytes, false, options);
        DecodedKey first_read = decode_terminal_key(std::string_view(bytes).substr(0, 32), false, options);
        EXPECT_EQ(whole.status, DecodeStatus::ignored);
        EXPECT_EQ(first_read.status, DecodeStatus::ignored);
        EXPECT_EQ(whole.consumed, first_read.consumed);
        EXPECT_EQ(whole.consumed, 32u);
    }
}

}  // namespace
}  // namespace tw
