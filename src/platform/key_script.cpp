// The key script parser.
#include "platform/key_script.h"

#include <cctype>

#include "platform/cp437.h"
#include "platform/key_decoder.h"

namespace tw {
namespace {

using namespace bios_keys;

// A script name paired with the key it stands for. Names are stored in lower case because lookup
// folds its input before comparing; an entry with a capital letter would never match.
struct Named {
    const char* name;
    BiosKey key;
};

// Searched from the top before lookup tries its two patterns. "c-2" has to be an entry here, since
// the Ctrl pattern takes letters only.
const Named NAMES[] = {
    {"enter", ENTER},
    {"esc", ESC},
    {"tab", TAB},
    {"s-tab", SHIFT_TAB},
    {"bksp", BACKSPACE},
    {"backspace", BACKSPACE},
    {"space", SPACE},
    {"lt", BiosKey{'<', 0x33}},
    {"up", UP},
    {"down", DOWN},
    {"left", LEFT},
    {"right", RIGHT},
    {"home", HOME},
    {"end", END},
    {"pgup", PGUP},
    {"pgdn", PGDN},
    {"ins", INS},
    {"del", DEL},
    {"c-left", CTRL_LEFT},
    {"c-right", CTRL_RIGHT},
    {"c-up", CTRL_UP},
    {"c-down", CTRL_DOWN},
    {"c-home", CTRL_HOME},
    {"c-end", CTRL_END},
    {"c-pgup", CTRL_PGUP},
    {"c-pgdn", CTRL_PGDN},
    {"c-ins", CTRL_INS},
    {"c-del", CTRL_DEL},
    {"c-enter", CTRL_ENTER},
    {"c-bksp", CTRL_BACKSPACE},
    {"c-break", CTRL_BREAK},
    {"c-2", CTRL_2},
};

// Works on its own copy of the name, so the caller keeps the original spelling. `key` is written
// only when the result is true.
bool lookup(std::string name, BiosKey& key) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const Named& n : NAMES) {
        if (name == n.name) {
            key = n.key;
            return true;
        }
    }
    // Ctrl-letters map to 1-26, the range key_of_char reads as Ctrl: "c-c" gives 'c' - 'a' + 1 =
    // 3.
    if (name.size() == 3 && name[0] == 'c' && name[1] == '-' && name[2] >= 'a' && name[2] <= 'z') {
        key = key_of_char(static_cast<uint8_t>(name[2] - 'a' + 1));
        return true;
    }
    // At most one prefix is taken off, so "s-c-f1" leaves "c-f1" and is refused below.
    bool shift = name.rfind("s-", 0) == 0, ctrl = name.rfind("c-", 0) == 0;
    std::string f = shift || ctrl ? name.substr(2) : name;
    // One or two digits after the "f": "f12" runs n through 1 to 12, "f0" and "f13" fail the range
    // check, and "f1x" fails on the x.
    if (f.size() >= 2 && f.size() <= 3 && f[0] == 'f' && std::isdigit(static_cast<unsigned char>(f[1]))) {
        int n = 0;
        for (size_t i = 1; i < f.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(f[i]))) return false;
            n = n * 10 + (f[i] - '0');
        }
        if (n < 1 || n > 12) return false;
        key = function_key(n, shift, ctrl, false);
        return true;
    }
    return false;
}

bool name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; }

}  // namespace

// Returns at the first error with the keys before it still in `keys`, so callers must go by the
// result. `error` may be null.
int parse_key_script(const std::string& script, std::vector<ScriptKey>& keys, std::string* error) {
    keys.clear();
    // Set by <ahead> and used up by the next key. Line breaks in between do not clear it.
    bool ahead = false;
    size_t i = 0;
    while (i < script.size()) {
        char c = script[i];
        if (c == '\n' || c == '\r') {
            ++i;
            continue;
        }
        ScriptKey k;
        if (c == '<') {
            size_t j = i + 1;
            while (j < script.size() && name_char(script[j])) ++j;
            // "<>" and "<Up" without its ">" fall to the else branch as a literal "<", but a
            // well-formed unknown name such as "<foo>" is an error.
            if (j > i + 1 && j < script.size() && script[j] == '>') {
                std::string name = script.substr(i + 1, j - i - 1);
                std::string lower;
                for (char ch : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                if (lower == "ahead") {
                    ahead = true;
                    i = j + 1;
                    continue;
                }
                if (!lookup(name, k.key)) {
                    // Positions count bytes from 1: in "ab<foo>" the "<" is at i = 2 and is
                    // reported as 3.
                    if (error)
                        *error = "unknown key <" + name + "> at position " + std::to_string(i + 1) +
                                 " of the key script";
                    return -1;
                }
                k.text = "<" + name + ">";
                i = j + 1;
            } else {
                k.key = key_of_char('<');
                // Written as "<lt>" so that joined texts parse back: "<", a line break and "Up>"
                // are four keys, which with a bare "<" would join into the one key "<Up>".
                k.text = "<lt>";
                ++i;
            }
        } else {
            char32_t ch = 0;
            int used = decode_utf8(script.data() + i, script.size() - i, ch);
            // ASCII is its own code; other characters go through the code page table, where a
            // negative result means no key.
            int cp = used > 0 ? (ch < 0x80 ? static_cast<int>(ch) : unicode_to_cp437(ch)) : -1;
            if (used <= 0 || cp < 0) {
                if (error)
                    *error = "a character at position " + std::to_string(i + 1) + " of the key script has no key";
                return -1;
            }
            k.key = key_of_char(static_cast<uint8_t>(cp));
            // Keeps the UTF-8 bytes of the script, not the code page byte, so the text can be
            // parsed again.
            k.text = script.substr(i, static_cast<size_t>(used));
            i += static_cast<size_t>(used);
        }
        k.ahead = ahead;
        if (ahead) k.text = "<ahead>" + k.text;
        ahead = false;
        keys.push_back(k);
    }
    return 0;
}

// Gives an empty string when `from` is at or past the end.
std::string key_script_text(const std::vector<ScriptKey>& keys, size_t from) {
    std::string out;
    for (size_t i = from; i < keys.size(); ++i) out += keys[i].text;
    return out;
}

}  // namespace tw
