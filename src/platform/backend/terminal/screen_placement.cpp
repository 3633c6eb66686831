/*
 * Works out where a screen of given size sits in the terminal, and builds the resize request and
 * the notice for a terminal that is too small. The functions share no state and write nothing
 * themselves; the caller gets numbers and strings.
 */
#include "platform/backend/terminal/screen_placement.h"

#include <algorithm>

namespace tw {

ScreenPlacement place_screen(int lines, int cols, int rows, int columns) {
    ScreenPlacement p;
    p.fits = lines >= rows && cols >= columns;
    if (p.fits) {
        p.top = (lines - rows) / 2;
        p.left = (cols - columns) / 2;
    }
    return p;
}

std::string grow_request(int lines, int cols, int rows, int columns) {
    // Taking the larger value on each side means the request never shrinks the terminal: 100
    // columns by 20 lines asks for 100 by 25 when 80 x 25 is needed. Height comes first in this
    // sequence.
    return "\x1b[8;" + std::to_string(std::max(lines, rows)) + ";" + std::to_string(std::max(cols, columns)) + "t";
}

std::vector<std::string> enlarge_notice_lines(int lines, int cols) {
    const std::string parts[] = {
        "Please enlarge the terminal",
        "to at least 80 x 25 characters",
        "(it is now " + std::to_string(cols) + " x " + std::to_string(lines) + ").",
        "",
        "Drag a corner of the window,",
        "or make the font smaller",
        "(Ctrl and - in most terminals).",
        "Keys wait until the screen shows.",
    };
    // At least 1, since a step of 0 would keep the splitting loop from ending.
    const size_t width = static_cast<size_t>(cols > 0 ? cols : 1);
    std::vector<std::string> out;
    for (const std::string& part : parts) {
        // The loop below does not run for an empty part, so its blank line is added here.
        if (part.empty()) out.emplace_back();
        for (size_t at = 0; at < part.size(); at += width) out.push_back(part.substr(at, width));
    }
    // A terminal too low for all of it keeps the size lines first.
    if (lines > 0 && out.size() > static_cast<size_t>(lines)) out.resize(static_cast<size_t>(lines));
    return out;
}

}  // namespace tw
