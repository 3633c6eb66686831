#pragma once
// The DOS arguments of the start-up: "LOGO mode" and "TELE item mode status".
#include <string>
#include <vector>

namespace tw {

enum StartMode { START_NORMAL, START_LOGO, START_TELE };

// The DOS arguments after the program name: arguments[0] is argument 1.
struct StartArguments {
    std::vector<std::string> arguments;
    // The price notation of the command line (--prices, TW_PRICES), or empty: the home's.
    std::string prices = {};

    StartMode mode() const;
    // Whether argument n (1-based) was given.
    bool has(int n) const;
    // Argument n, empty when absent.
    std::string text(int n) const;
    // Argument n as a number, `absent` when it was not given.
    int number(int n, int absent) const;
    // The text video mode asked for: argument 2 after "LOGO", argument 3 after "TELE",
    // else (and when that argument is missing) `absent`.
    int video_mode(int absent) const;
};

// Decimal digits from the start of the text, stopping at the first other character; a
// text that does not begin with a digit, or a minus sign and a digit, reads as 0. The
// value saturates at the 16-bit range.
int argument_number(const std::string& text);

}  // namespace tw
