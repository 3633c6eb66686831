// The one filter for text from outside.
#include "storage/printable_text.h"

#include <cstring>

namespace tw {

std::string printable_text(std::string_view text, size_t width) {
    std::string out;
    const size_t shown = text.size() < width ? text.size() : width;
    out.reserve(shown);
    for (size_t i = 0; i < shown; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The test runs on an unsigned value, so bytes from 128 up become "?" whether plain char
        // is signed or not.
        out += c >= 32 && c < 127 ? static_cast<char>(c) : '?';
    }
    // The mark replaces the last kept character, so the result stays within the width: "ABCDE" at
    // width 3 gives "AB~". Width 0 leaves nothing to mark.
    if (text.size() > width && !out.empty()) out.back() = '~';
    return out;
}

std::string printable_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += c >= 32 && c < 127 ? static_cast<char>(c) : '?';
            ++i;
            continue;
        }
        // The length and the smallest code point of a sequence with this lead byte.
        const size_t length = c >= 0xC2 && c <= 0xDF   ? 2
                              : c >= 0xE0 && c <= 0xEF ? 3
                              : c >= 0xF0 && c <= 0xF4 ? 4
                                                       : 0;
        // Keeps the lead byte's payload bits. For length 0 the value is meaningless, but ok is
        // then false and it is not used.
        char32_t point = length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
        // Checked before the loop below, which would otherwise read past the end of a text cut
        // inside a sequence.
        bool ok = length > 0 && i + length <= text.size();
        for (size_t k = 1; ok && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            ok = (next & 0xC0) == 0x80;
            point = point << 6 | (next & 0x3F);
        }
        static const char32_t SMALLEST[5] = {0, 0, 0x80, 0x800, 0x10000};
        // The minimum per length rejects overlong forms: E0 80 80 decodes to 0, below 0x800. C2 85
        // is well formed but gives 0x85, a C1 control, and fails the 0xA0 limit.
        ok = ok && point >= SMALLEST[length] && point >= 0xA0 && point <= 0x10FFFF &&
             !(point >= 0xD800 && point <= 0xDFFF);
        if (ok) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            out += '?';
            // Only the lead byte is given up, so the next byte is judged afresh: E2 followed by
            // "A" gives "?A".
            ++i;
        }
    }
    return out;
}

std::string printable_field(const char* field, size_t width) {
    // The search stops at the width, so a completely filled field needs no NUL.
    const void* end = std::memchr(field, '\0', width);
    const size_t length = end ? static_cast<size_t>(static_cast<const char*>(end) - field) : width;
    return printable_text(std::string_view(field, length), width);
}

std::string printable_field_text(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 32 && u != 127) out += c;
    }
    return out;
}

}  // namespace tw
