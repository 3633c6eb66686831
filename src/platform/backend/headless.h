#pragma once
// The headless back end: keys come from a key script, the screen goes to a dump.
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/display_frame.h"
#include "platform/key_script.h"

namespace tw {

// Installs the request's script (replacing any earlier one) and returns the back end.
const Backend* open_headless_backend(const BackendRequest& request, std::string* error);
// Script text of the keys not yet delivered to the key queue.
std::string headless_remaining_keys();
// Writes the screen dump: the text page as UTF-8 lines at `path`, with `attributes`
// also <path>.attr, and in a graphics mode the frame as <path>.png (a text screen
// removes an older <path>.png). A `path` ending in ".png" instead gets the picture of
// the screen, text or graphics, as the adapter shows it. 0, or -1 when a file could not
// be written.
int headless_dump_screen(const std::string& path, bool attributes);

}  // namespace tw
