#pragma once
// ASCII case: only the letters a to z become A to Z, whatever the host's locale says, so a
// DOS name, a ticker or a menu letter never changes in its other bytes (code page 437
// letters included).
#include <string>
#include <string_view>

namespace tw {

constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ascii_upper(c);
    return out;
}

}  // namespace tw
