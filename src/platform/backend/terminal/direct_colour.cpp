/*
 * Decides from COLORTERM whether 24-bit colour is on offer, names the matching terminfo entry and
 * packs colours into its numbers.
 */
#include "platform/backend/terminal/direct_colour.h"

namespace tw {

bool offers_direct_colour(const char* colorterm) {
    if (!colorterm) return false;
    const std::string depth = colorterm;
    return depth == "truecolor" || depth == "24bit";
}

std::string direct_terminal_type(const std::string& term) {
    if (term.empty()) return {};
    const std::string suffix = "-direct";
    if (term.size() >= suffix.size() && term.compare(term.size() - suffix.size(), suffix.size(), suffix) == 0)
        return term;
    // Without a dash find gives npos, and substr then keeps the whole name.
    const size_t dash = term.find('-');
    return term.substr(0, dash) + suffix;
}

int direct_colour_number(Rgb colour) { return colour.r << 16 | colour.g << 8 | colour.b; }

}  // namespace tw
