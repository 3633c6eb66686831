// The DOS arguments of the start-up.
#include "shell/command_line.h"

namespace tw {

// Reads the start-up arguments by number, counted from 1. Lookups go through has(), so a number
// out of range yields an empty text or the caller's fallback. The first argument, matched exactly
// in capitals, decides where video_mode() looks.
StartMode StartArguments::mode() const {
    if (arguments.empty()) return START_NORMAL;
    if (arguments[0] == "LOGO") return START_LOGO;
    if (arguments[0] == "TELE") return START_TELE;
    return START_NORMAL;
}

bool StartArguments::has(int n) const { return n >= 1 && n <= static_cast<int>(arguments.size()); }

std::string StartArguments::text(int n) const { return has(n) ? arguments[n - 1] : std::string(); }

int StartArguments::number(int n, int absent) const { return has(n) ? argument_number(arguments[n - 1]) : absent; }

int StartArguments::video_mode(int absent) const {
    switch (mode()) {
        case START_LOGO: return number(2, absent);
        case START_TELE: return number(3, absent);
        default: return absent;
    }
}

int argument_number(const std::string& text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return 0;
    long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Capping at each digit keeps long input from overflowing. The cap is 32768 so that the
        // lowest negative value can be reached: "-40000" gives -32768, while "40000" is cut to
        // 32767 below.
        if (value > 32768) value = 32768;
    }
    if (negative) value = -value;
    if (value > 32767) value = 32767;
    return static_cast<int>(value);
}

}  // namespace tw
