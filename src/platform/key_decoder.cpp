// Terminal byte sequences to keyboard BIOS pairs.
#include "platform/key_decoder.h"

#include <algorithm>
#include <cstring>

#include "platform/cp437.h"

namespace tw {
namespace {

using namespace bios_keys;

constexpr uint8_t ESC_BYTE = 0x1B;
// The longest escape sequence read as one. A sequence without its final byte by then is
// dropped at exactly this length, however many bytes one read delivered, so the keys do
// not depend on how the terminal's bytes were split into reads.
constexpr size_t MAX_SEQUENCE = 32;

// Scan codes of the US keyboard, for the printable ASCII characters (0x20-0x7E).
uint8_t scan_of_printable(uint8_t c) {
    static const char* const rows[] = {
        "1234567890-=",
        "qwertyuiop[]",
        "asdfghjkl;'`",
        "\\zxcvbnm,./",
    };
    static const char* const shifted[] = {
        "!@#$%^&*()_+",
        "QWERTYUIOP{}",
        "ASDFGHJKL:\"~",
        "|ZXCVBNM<>?",
    };
    static const uint8_t first_scan[] = {0x02, 0x10, 0x1E, 0x2B};
    if (c == ' ') return 0x39;
    for (int r = 0; r < 4; ++r) {
        const char* p = std::strchr(rows[r], c);
        if (c && p) return static_cast<uint8_t>(first_scan[r] + (p - rows[r]));
        p = std::strchr(shifted[r], c);
        if (c && p) return static_cast<uint8_t>(first_scan[r] + (p - shifted[r]));
    }
    return 0;
}

struct NavKey {
    BiosKey plain, ctrl;
};

const NavKey NAV_HOME{HOME, CTRL_HOME}, NAV_END{END, CTRL_END}, NAV_UP{UP, CTRL_UP}, NAV_DOWN{DOWN, CTRL_DOWN},
    NAV_LEFT{LEFT, CTRL_LEFT}, NAV_RIGHT{RIGHT, CTRL_RIGHT}, NAV_PGUP{PGUP, CTRL_PGUP}, NAV_PGDN{PGDN, CTRL_PGDN},
    NAV_INS{INS, CTRL_INS}, NAV_DEL{DEL, CTRL_DEL};

struct Modifiers {
    bool shift = false, alt = false, ctrl = false;
};

// xterm modifier parameter: 1 + (shift 1 | alt 2 | ctrl 4 | meta 8).
Modifiers modifiers_of(int parameter) {
    Modifiers m;
    if (parameter <= 1) return m;
    int bits = parameter - 1;
    m.shift = bits & 1;
    m.alt = bits & 2;
    m.ctrl = bits & 4;
    return m;
}

DecodedKey make(size_t consumed, BiosKey key) { return DecodedKey{DecodeStatus::key, consumed, key}; }
DecodedKey ignore(size_t consumed) { return DecodedKey{DecodeStatus::ignored, consumed, {}}; }
DecodedKey incomplete() { return DecodedKey{DecodeStatus::incomplete, 0, {}}; }

DecodedKey nav(size_t consumed, const NavKey& k, const Modifiers& m) {
    return make(consumed, m.ctrl ? k.ctrl : k.plain);
}

// Letter finals shared by CSI and SS3: cursor keys, Home/End, F1-F4.
bool letter_key(char final, const Modifiers& m, size_t consumed, DecodedKey& out) {
    switch (final) {
        case 'A': out = nav(consumed, NAV_UP, m); return true;
        case 'B': out = nav(consumed, NAV_DOWN, m); return true;
        case 'C': out = nav(consumed, NAV_RIGHT, m); return true;
        case 'D': out = nav(consumed, NAV_LEFT, m); return true;
        case 'H': out = nav(consumed, NAV_HOME, m); return true;
        case 'F': out = nav(consumed, NAV_END, m); return true;
        case 'P':
        case 'Q':
        case 'R':
        case 'S': out = make(consumed, function_key(final - 'P' + 1, m.shift, m.ctrl, m.alt)); return true;
        default: return false;
    }
}

// The key a "CSI n ~" number stands for (rxvt uses the same numbers with ^ $ @).
bool tilde_key(int n, const Modifiers& m, size_t consumed, DecodedKey& out) {
    switch (n) {
        case 1:
        case 7: out = nav(consumed, NAV_HOME, m); return true;
        case 2: out = nav(consumed, NAV_INS, m); return true;
        case 3: out = nav(consumed, NAV_DEL, m); return true;
        case 4:
        case 8: out = nav(consumed, NAV_END, m); return true;
        case 5: out = nav(consumed, NAV_PGUP, m); return true;
        case 6: out = nav(consumed, NAV_PGDN, m); return true;
        default: break;
    }
    static const int fkeys[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
    for (int i = 0; i < 12; ++i) {
        if (fkeys[i] == n) {
            out = make(consumed, function_key(i + 1, m.shift, m.ctrl, m.alt));
            return true;
        }
    }
    // rxvt: shifted F1-F10 are F11-F20 (numbers 23-34); taken as the plain keys.
    return false;
}

// A key given by its Unicode code and modifiers (CSI u, CSI 27;m;c ~).
DecodedKey coded_key(long code, const Modifiers& m, size_t consumed, const KeyDecoderOptions& options) {
    switch (code) {
        case 13: return make(consumed, m.ctrl ? CTRL_ENTER : ENTER);
        case 8:
        case 127:
            if (m.ctrl || m.alt) return make(consumed, CTRL_BACKSPACE);
            (void)options;
            return make(consumed, BACKSPACE);
        case 9: return make(consumed, m.shift ? SHIFT_TAB : TAB);
        case 27: return make(consumed, ESC);
        default: break;
    }
    if (code < 32 || code > 0x10FFFF) return ignore(consumed);
    if (m.ctrl) {
        if (code == '2' || code == '@' || code == ' ') return make(consumed, CTRL_2);
        if (code >= 'a' && code <= 'z') return make(consumed, key_of_char(static_cast<uint8_t>(code - 'a' + 1)));
        if (code >= 'A' && code <= 'Z') return make(consumed, key_of_char(static_cast<uint8_t>(code - 'A' + 1)));
    }
    if (code < 127) return make(consumed, key_of_char(static_cast<uint8_t>(code)));
    int b = unicode_to_cp437(static_cast<char32_t>(code));
    if (b < 0) return ignore(consumed);
    return make(consumed, BiosKey{static_cast<uint8_t>(b), 0});
}

// Parameters of a CSI or SS3 sequence: numbers separated by ';' (sub-parameters after
// ':' are skipped).
struct Params {
    long value[4] = {0, 0, 0, 0};
    int count = 0;
    bool odd = false;  // private markers (<=>?) or more parameters than we read
};

DecodedKey decode_csi(std::string_view b, bool final, const KeyDecoderOptions& options) {
    // b[0] = ESC, b[1] = '['.
    if (b.size() >= 3 && b[2] == '[') {  // Linux console F1-F5: ESC [ [ A..E
        if (b.size() < 4) return final ? ignore(b.size()) : incomplete();
        char c = b[3];
        if (c >= 'A' && c <= 'E') return make(4, function_key(c - 'A' + 1));
        return ignore(4);
    }
    Params p;
    bool in_sub = false;
    bool have_digit = false;
    const size_t scan = std::min(b.size(), MAX_SEQUENCE);
    for (size_t i = 2; i < scan; ++i) {
        auto c = static_cast<unsigned char>(b[i]);
        if (c >= '0' && c <= '9') {
            if (!in_sub && p.count < 4) {
                if (!have_digit) {
                    if (p.count == 0) p.count = 1;
                }
                long& v = p.value[p.count - 1];
                if (v < 100000) v = v * 10 + (c - '0');
            }
            have_digit = true;
            continue;
        }
        if (c == ';') {
            if (p.count == 0) p.count = 1;
            if (p.count < 4) ++p.count;
            else p.odd = true;
            in_sub = false;
            have_digit = false;
            continue;
        }
        if (c == ':') {
            in_sub = true;
            continue;
        }
        if (c >= 0x3C && c <= 0x3F) {
            p.odd = true;
            continue;
        }
        size_t used = i + 1;
        // rxvt finals: '$' (shift) in the intermediate range, '^' (ctrl), '@' (ctrl+shift).
        if (c == '$' || c == '^' || c == '@') {
            Modifiers m;
            m.ctrl = c != '$';
            m.shift = c != '^';
            DecodedKey out;
            if (!p.odd && p.count == 1 && tilde_key(static_cast<int>(p.value[0]), m, used, out)) return out;
            return ignore(used);
        }
        if (c >= 0x20 && c <= 0x2F) continue;        // other intermediates
        if (c < 0x40 || c > 0x7E) return ignore(i);  // broken sequence: drop what came before
        if (p.odd) return ignore(used);
        Modifiers m = modifiers_of(p.count >= 2 ? static_cast<int>(p.value[1]) : 1);
        DecodedKey out;
        if (c == '~') {
            if (p.count == 1 && (p.value[0] == 200 || p.value[0] == 201)) {
                DecodedKey mark = ignore(used);
                mark.paste = p.value[0] == 200 ? PasteMark::start : PasteMark::end;
                return mark;
            }
            if (p.count >= 3 && p.value[0] == 27)  // CSI 27;mod;code ~
                return coded_key(p.value[2], modifiers_of(static_cast<int>(p.value[1])), used, options);
            if (p.count >= 1 && tilde_key(static_cast<int>(p.value[0]), m, used, out)) return out;
            return ignore(used);
        }
        if (c == 'u') {
            if (p.count >= 1) return coded_key(p.value[0], m, used, options);
            return ignore(used);
        }
        if (c == 'Z') return make(used, SHIFT_TAB);
        if (c >= 'a' && c <= 'd') {  // rxvt shifted cursor keys
            Modifiers shift;
            shift.shift = true;
            return letter_key(static_cast<char>(c - 'a' + 'A'), shift, used, out) ? out : ignore(used);
        }
        if (letter_key(static_cast<char>(c), m, used, out)) return out;
        return ignore(used);
    }
    if (b.size() >= MAX_SEQUENCE) return ignore(MAX_SEQUENCE);
    return final ? ignore(b.size()) : incomplete();
}

DecodedKey decode_ss3(std::string_view b, bool final) {
    // b[0] = ESC, b[1] = 'O'.
    long number = -1;  // the last number of the parameters: the modifier
    const size_t scan = std::min(b.size(), MAX_SEQUENCE);
    for (size_t i = 2; i < scan; ++i) {
        auto c = static_cast<unsigned char>(b[i]);
        if (c >= '0' && c <= '9') {
            if (number < 0) number = 0;
            if (number < 1000) number = number * 10 + (c - '0');
            continue;
        }
        if (c == ';') {
            number = -1;
            continue;
        }
        long modifier = number < 0 ? 1 : number;
        size_t used = i + 1;
        DecodedKey out;
        if (c >= 'a' && c <= 'd') {  // rxvt: Ctrl with the cursor keys
            Modifiers ctrl;
            ctrl.ctrl = true;
            return letter_key(static_cast<char>(c - 'a' + 'A'), ctrl, used, out) ? out : ignore(used);
        }
        if (c == 'M') return make(used, ENTER);  // keypad Enter in application mode
        if (letter_key(static_cast<char>(c), modifiers_of(static_cast<int>(modifier)), used, out)) return out;
        return ignore(used);
    }
    if (b.size() == 2 && final) return make(1, ESC);  // ESC then O typed by hand
    if (b.size() >= MAX_SEQUENCE) return ignore(MAX_SEQUENCE);
    return final ? ignore(b.size()) : incomplete();
}

}  // namespace

BiosKey key_of_char(uint8_t c) {
    if (c == 0) return CTRL_2;
    if (c == 13) return ENTER;
    if (c == 10) return CTRL_ENTER;
    if (c == 9) return TAB;
    if (c == 8) return BACKSPACE;
    if (c == 27) return ESC;
    if (c == 127) return CTRL_BACKSPACE;
    if (c >= 1 && c <= 26) return BiosKey{c, scan_of_printable(static_cast<uint8_t>('a' + c - 1))};
    if (c == 0x1C) return BiosKey{c, 0x2B};
    if (c == 0x1D) return BiosKey{c, 0x1B};
    if (c == 0x1E) return BiosKey{c, 0x07};
    if (c == 0x1F) return BiosKey{c, 0x0C};
    if (c < 0x7F) return BiosKey{c, scan_of_printable(c)};
    return BiosKey{c, 0};
}

BiosKey function_key(int n, bool shift, bool ctrl, bool alt) {
    if (n < 1 || n > 12) return BiosKey{};
    if (n <= 10) {
        int base = alt ? 0x68 : ctrl ? 0x5E : shift ? 0x54 : 0x3B;
        return BiosKey{0, static_cast<uint8_t>(base + n - 1)};
    }
    int base = alt ? 0x8B : ctrl ? 0x89 : shift ? 0x87 : 0x85;
    return BiosKey{0, static_cast<uint8_t>(base + n - 11)};
}

DecodedKey decode_terminal_key(std::string_view b, bool final, const KeyDecoderOptions& options) {
    if (b.empty()) return incomplete();
    auto c = static_cast<uint8_t>(b[0]);
    if (c == ESC_BYTE) {
        if (b.size() == 1) return final ? make(1, ESC) : incomplete();
        auto n = static_cast<uint8_t>(b[1]);
        if (n == '[') return decode_csi(b, final, options);
        if (n == 'O') return decode_ss3(b, final);
        // Alt-Backspace: the documented alternative for Ctrl-Backspace.
        if (n == 0x08 || n == 0x7F) return make(2, CTRL_BACKSPACE);
        // Anything else after ESC (Alt with a key, or Esc typed just before a key) is
        // the Esc key; the next byte is read as a key of its own.
        return make(1, ESC);
    }
    if (c == 0x08 || c == 0x7F) {
        const bool erase_known = options.erase == 0x08 || options.erase == 0x7F;
        if (!erase_known || c == options.erase) return make(1, BACKSPACE);
        return make(1, CTRL_BACKSPACE);
    }
    if (c < 0x80) return make(1, key_of_char(c));
    char32_t ch = 0;
    int used = decode_utf8(b.data(), b.size(), ch);
    if (used == 0) return final ? ignore(b.size()) : incomplete();
    if (used < 0) return ignore(1);
    int cp = unicode_to_cp437(ch);
    if (cp <= 0) return ignore(static_cast<size_t>(used));
    return make(static_cast<size_t>(used), BiosKey{static_cast<uint8_t>(cp), 0});
}

}  // namespace tw
