/*
 * Decodes well-formed UTF-8 and opens a new line at each LF, so text ending in LF yields a last,
 * empty line.
 */
#include "support/screen_lines.h"

namespace tw::testing {

std::vector<std::u32string> screen_lines(const std::string& utf8) {
    std::vector<std::u32string> lines(1);
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        char32_t cp = c;
        int extra = 0;
        // Largest first, since 0xF0 also passes the lower tests. C3 A9 gives 3 << 6 | 0x29 = 0xE9.
        if (c >= 0xF0) cp = c & 0x07, extra = 3;
        else if (c >= 0xE0) cp = c & 0x0F, extra = 2;
        else if (c >= 0xC0) cp = c & 0x1F, extra = 1;
        for (int k = 1; k <= extra && i + k < utf8.size(); ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
        i += 1 + extra;
        if (cp == U'\n') lines.emplace_back();
        else lines.back() += cp;
    }
    return lines;
}

}  // namespace tw::testing
