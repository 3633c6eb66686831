#pragma once
// A back end that hands out scripted keys one at a time and notes the screen each time
// the program waits for a key, so a test can look at what was shown in between.
// Header-only, like screen_cells.h, since reading the screen belongs to tw_tui.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/keyboard.h"
#include "support/screen_cells.h"

namespace tw::testing {

struct ScriptedKeys {
    std::deque<BiosKey> keys;          // what the program will read, in order
    std::vector<std::string> screens;  // the screen each time a key was asked for
    void (*on_wait)() = nullptr;       // also called at each wait (to note more of the screen)
};

inline ScriptedKeys& scripted_keys() {
    static ScriptedKeys state;
    return state;
}

inline void scripted_wait() {
    ScriptedKeys& s = scripted_keys();
    s.screens.push_back(screen_text());
    if (s.on_wait) s.on_wait();
    if (s.keys.empty()) {
        ADD_FAILURE() << "the program asked for more keys than the script holds";
        keyboard_push({27, 1});
        return;
    }
    keyboard_push(s.keys.front());
    s.keys.pop_front();
}

inline void scripted_nothing() {}
inline void scripted_no_bell(int) {}

inline const Backend SCRIPTED_BACKEND = {scripted_nothing, scripted_wait,    scripted_nothing,
                                         scripted_nothing, scripted_no_bell, scripted_nothing,
                                         scripted_nothing, scripted_nothing, scripted_nothing};

}  // namespace tw::testing
