#pragma once
// The terminal back end (ncursesw): the active text page in a terminal of at least
// 80 x 25, keys translated into keyboard BIOS pairs by the key decoder.
#include <string>

#include "platform/backend/backend.h"

namespace tw {

// Takes over the terminal; nullptr with a reason when there is none. Of the request it
// reads `ascii` (ASCII glyphs instead of Unicode, also chosen when the terminal's
// character set is not UTF-8) and `graphics` (the protocol for graphics modes).
const Backend* open_terminal_backend(const BackendRequest& request, std::string* error);

}  // namespace tw
