// The installed back end, and the null back end used before platform_start: it has no
// keys, so a program waiting for one ends as a headless run with a used-up script does.
#include "platform/backend/backend.h"

#include <cstdlib>

#include "platform/keyboard.h"
#include "platform/platform.h"

namespace tw {
namespace {

void nothing() {}
void no_bell(int) {}
void no_keys() { backend_exit(EXIT_SCRIPT_EXHAUSTED); }
void (*g_exit_hook)(int) = nullptr;

const Backend NULL_BACKEND = {nothing, no_keys, nothing, nothing, no_bell, nothing, nothing, nothing, nothing};
const Backend* g_backend = &NULL_BACKEND;

}  // namespace

bool window_display_available(std::string* why) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    if (why) *why = "the window back end needs a desktop display, and neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
}

void backend_install(const Backend* backend) { g_backend = backend ? backend : &NULL_BACKEND; }

const Backend& backend_current() { return *g_backend; }

void backend_video_changed() { g_backend->changed(); }

bool KeyFeed::add_burst(const std::vector<BiosKey>& keys, bool continues) {
    if (used_up()) {
        // Nothing held: the consumed keys go, so a long session does not grow the feed.
        keys_.clear();
        next_ = 0;
        script_end_ = 0;
    }
    bool all = true;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (held() >= MAX_HELD) {
            all = false;
            break;
        }
        ScriptKey k;
        k.key = keys[i];
        k.ahead = i == 0 && !continues && used_up();
        keys_.push_back(k);
    }
    return all;
}

void KeyFeed::push_ahead() {
    while (next_ < keys_.size() && keys_[next_].ahead && !keyboard_full()) keyboard_push(keys_[next_++].key);
}

bool KeyFeed::push_next() {
    if (used_up()) return false;
    keyboard_push(keys_[next_++].key);
    return true;
}

void backend_set_exit_hook(void (*hook)(int exit_code)) { g_exit_hook = hook; }

void backend_exit(int exit_code) {
    if (g_exit_hook) g_exit_hook(exit_code);
    std::exit(exit_code);
}

}  // namespace tw
