/*
 * Picks rows out of the platform's screen text, fetched afresh on each call. Rows and columns
 * count from 0, and a column is a byte offset.
 */
#include "support/headless_screen.h"

#include <sstream>

namespace tw::testing {

std::string screen_row(int row) {
    std::istringstream lines(platform_screen_text());
    std::string line;
    for (int r = 0; r <= row && std::getline(lines, line); ++r) {}
    return line;
}

std::string screen_from(int row, int column) {
    std::string line = screen_row(row);
    return static_cast<int>(line.size()) > column ? line.substr(column) : "";
}

}  // namespace tw::testing
