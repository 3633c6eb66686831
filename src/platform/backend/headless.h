#pragma once
// The headless back end: keys come from a key script, the screen goes to a dump.
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/key_script.h"

namespace tw {

// Installs the script (replacing any earlier one) and returns the back end.
const Backend* headless_backend(const std::vector<ScriptKey>& script);
// Script text of the keys not yet delivered to the key queue.
std::string headless_remaining_keys();

}  // namespace tw
