#pragma once
// The terminal back end (ncursesw): the active text page in a terminal of at least
// 80 x 25, keys translated into keyboard BIOS pairs by the key decoder.
#include <string>

#include "platform/backend/backend.h"

namespace tw {

struct TerminalOptions {
    bool ascii = false;     // ASCII glyphs instead of Unicode (also chosen when the
                            // terminal's character set is not UTF-8)
    std::string graphics;   // protocol for graphics modes: "", kitty, sixel, symbols
};

// Takes over the terminal; nullptr with a reason when there is none.
const Backend* terminal_backend(const TerminalOptions& options, std::string* error);

}  // namespace tw
