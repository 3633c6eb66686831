// Headless back end. Script keys go into the key queue when the program waits for a
// key, one at a time and in order; a key marked typed ahead goes in as soon as the
// program looks (key_waiting), so long runs that test for Esc see it. When the script
// is used up and the program waits for another key, the screen dump is written and
// the process ends with exit code 3 rather than hanging.
#include "platform/backend/headless.h"

#include <cstdlib>

#include "platform/keyboard.h"
#include "platform/platform.h"

namespace tw {
namespace {

std::vector<ScriptKey> g_script;
size_t g_next = 0;

void poll() {
    while (g_next < g_script.size() && g_script[g_next].ahead && !keyboard_full())
        keyboard_push(g_script[g_next++].key);
}

void wait_key() {
    poll();
    if (keyboard_queued() > 0) return;
    if (g_next >= g_script.size()) {
        platform_stop();
        std::exit(EXIT_SCRIPT_EXHAUSTED);
    }
    keyboard_push(g_script[g_next++].key);
}

void nothing() {}
void no_bell(int) {}

const Backend HEADLESS = {poll, wait_key, nothing, nothing, no_bell, nothing, nothing, nothing};

}  // namespace

const Backend* headless_backend(const std::vector<ScriptKey>& script) {
    g_script = script;
    g_next = 0;
    return &HEADLESS;
}

std::string headless_remaining_keys() {
    // Keys already in the BIOS queue but not read belong to the rest too: the queue
    // would survive a program replacement on the real machine.
    size_t queued = static_cast<size_t>(keyboard_queued());
    return key_script_text(g_script, g_next >= queued ? g_next - queued : 0);
}

}  // namespace tw
