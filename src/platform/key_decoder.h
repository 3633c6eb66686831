#pragma once
// Terminal key input to keyboard BIOS pairs. A pure function over the bytes a terminal
// sends, so every encoding can be tested as a table of byte strings.
//
// Recognised: plain bytes and UTF-8 characters (as their code page 437 byte); CSI forms
// of xterm and its descendants (ESC [ A, ESC [ 1;5D, ESC [ 5;5~, ESC [ 11~ ...), SS3
// forms (ESC O A, ESC O P, ESC O 5D), rxvt forms (ESC [ 5^, ESC O d, ESC [ 7~), the
// Linux console's ESC [ [ A for F1, and the modified-key forms CSI code;mod u and
// CSI 27;mod;code ~ that some terminals send for Ctrl-Enter and Ctrl-Backspace.
// Ctrl is modifier bit 4 (xterm parameter 5, 6, 7, 8); Shift and Alt alone give the
// plain key, as on the PC for the grey keys.
//
// Backspace versus Ctrl-Backspace follows the terminal's erase character (termios
// VERASE): that byte is Backspace, and the other of BS (8) / DEL (127) is
// Ctrl-Backspace. With an erase character that is neither, both are Backspace, and
// Ctrl-Backspace comes only from its alternatives: Alt-Backspace (ESC followed by BS or
// DEL) and the modified-key forms. Ctrl-Enter is Ctrl-J (LF) or a modified-key form.
// Ctrl-Break does not exist on a terminal; Ctrl-C and Ctrl-2 (NUL) stand for it.
// Bracketed paste: the start and end marks are reported, and the text between them is
// decoded as the keys it holds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/keyboard.h"

namespace tw {

struct KeyDecoderOptions {
    uint8_t erase = 0x7F;  // the terminal's erase character (VERASE)
};

enum class DecodeStatus {
    key,         // `key` holds a key; `consumed` bytes were used
    incomplete,  // the bytes begin a sequence; wait for more (or call with final)
    ignored,     // `consumed` bytes form a sequence without a key (drop them)
};

// The bracketed-paste marks (CSI 200 ~ and CSI 201 ~) a terminal puts around pasted
// text once the program asks for them; they carry no key (status ignored).
enum class PasteMark { none, start, end };

struct DecodedKey {
    DecodeStatus status = DecodeStatus::incomplete;
    size_t consumed = 0;
    BiosKey key{};
    PasteMark paste = PasteMark::none;
};

// Decodes the first key of `bytes`. `final` says no further bytes are coming soon
// (the Esc delay has run out): a lone ESC is then the Esc key and an unfinished
// sequence is dropped.
DecodedKey decode_terminal_key(std::string_view bytes, bool final, const KeyDecoderOptions& options);

// BIOS pairs of the keys the system uses (character, scan code).
namespace bios_keys {
constexpr BiosKey ENTER{13, 0x1C}, CTRL_ENTER{10, 0x1C}, ESC{27, 0x01}, TAB{9, 0x0F}, SHIFT_TAB{0, 0x0F},
    BACKSPACE{8, 0x0E}, CTRL_BACKSPACE{127, 0x0E}, CTRL_C{3, 0x2E}, CTRL_BREAK{0, 0x00}, CTRL_2{0, 0x03},
    SPACE{32, 0x39};
constexpr BiosKey F1{0, 0x3B};
constexpr BiosKey HOME{0, 0x47}, UP{0, 0x48}, PGUP{0, 0x49}, LEFT{0, 0x4B}, RIGHT{0, 0x4D}, END{0, 0x4F},
    DOWN{0, 0x50}, PGDN{0, 0x51}, INS{0, 0x52}, DEL{0, 0x53};
constexpr BiosKey CTRL_HOME{0, 0x77}, CTRL_UP{0, 0x8D}, CTRL_PGUP{0, 0x84}, CTRL_LEFT{0, 0x73},
    CTRL_RIGHT{0, 0x74}, CTRL_END{0, 0x75}, CTRL_DOWN{0, 0x91}, CTRL_PGDN{0, 0x76}, CTRL_INS{0, 0x92},
    CTRL_DEL{0, 0x93};
}  // namespace bios_keys

// The pair of a character typed on a US keyboard (scan code of its key; 0 for
// characters without a key of their own). Control characters 1-26 are Ctrl-letters.
BiosKey key_of_char(uint8_t character);
// Function key n (1-12), plain / shifted / with Ctrl / with Alt.
BiosKey function_key(int n, bool shift = false, bool ctrl = false, bool alt = false);

}  // namespace tw
