#pragma once
// Code page 437 (the PC character set) and Unicode.
#include <cstdint>
#include <string>

namespace tw {

// The Unicode character a CP437 byte shows (0 shows as a blank).
char32_t cp437_to_unicode(uint8_t byte);
// An ASCII stand-in for a CP437 byte (box lines become + - | =, shades # : .).
char cp437_to_ascii(uint8_t byte);
// The CP437 byte of a Unicode character, or -1 when the code page has none.
int unicode_to_cp437(char32_t ch);
// Appends the UTF-8 form of a character.
void append_utf8(std::string& out, char32_t ch);
// Decodes one UTF-8 character from the front of `text` (length `size`): the number of
// bytes it takes, 0 when more bytes are needed, -1 for a malformed sequence.
int decode_utf8(const char* text, size_t size, char32_t& ch);

}  // namespace tw
