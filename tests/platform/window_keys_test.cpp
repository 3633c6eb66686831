// The window's keys come out as the terminal's: every key the system uses, with its
// Ctrl form, gives the same BIOS pair as the terminal back end delivers for it.
#include <gtest/gtest.h>

#ifdef TW_HAVE_WINDOW_BACKEND
#include <vector>

#include <SDL_keyboard.h>

#include "platform/backend/window/window_keys.h"
#include "platform/key_decoder.h"

namespace tw {
namespace {

using namespace bios_keys;

struct Row {
    SDL_Keycode key;
    uint16_t mods;
    BiosKey want;
};

TEST(WindowKeys, TheTerminalsPairsForEveryKeyTheSystemUses) {
    const Row rows[] = {
        {SDLK_F1, KMOD_NONE, F1},
        {SDLK_F1, KMOD_LCTRL, function_key(1, false, true)},
        {SDLK_F10, KMOD_NONE, function_key(10)},
        {SDLK_UP, KMOD_NONE, UP},
        {SDLK_DOWN, KMOD_NONE, DOWN},
        {SDLK_LEFT, KMOD_NONE, LEFT},
        {SDLK_RIGHT, KMOD_NONE, RIGHT},
        {SDLK_LEFT, KMOD_LCTRL, CTRL_LEFT},
        {SDLK_RIGHT, KMOD_RCTRL, CTRL_RIGHT},
        {SDLK_HOME, KMOD_NONE, HOME},
        {SDLK_END, KMOD_NONE, END},
        {SDLK_HOME, KMOD_LCTRL, CTRL_HOME},
        {SDLK_END, KMOD_LCTRL, CTRL_END},
        {SDLK_PAGEUP, KMOD_NONE, PGUP},
        {SDLK_PAGEDOWN, KMOD_NONE, PGDN},
        {SDLK_PAGEUP, KMOD_LCTRL, CTRL_PGUP},
        {SDLK_PAGEDOWN, KMOD_LCTRL, CTRL_PGDN},
        {SDLK_INSERT, KMOD_NONE, INS},
        {SDLK_DELETE, KMOD_NONE, DEL},
        {SDLK_RETURN, KMOD_NONE, ENTER},
        {SDLK_KP_ENTER, KMOD_NONE, ENTER},
        {SDLK_RETURN, KMOD_LCTRL, CTRL_ENTER},
        {SDLK_ESCAPE, KMOD_NONE, ESC},
        {SDLK_TAB, KMOD_NONE, TAB},
        {SDLK_TAB, KMOD_LSHIFT, SHIFT_TAB},
        {SDLK_BACKSPACE, KMOD_NONE, BACKSPACE},
        {SDLK_BACKSPACE, KMOD_LCTRL, CTRL_BACKSPACE},
        {SDLK_PAUSE, KMOD_LCTRL, CTRL_BREAK},
        {SDLK_c, KMOD_LCTRL, CTRL_C},
        {SDLK_d, KMOD_LCTRL, key_of_char(4)},
        {SDLK_k, KMOD_LCTRL, key_of_char(11)},
        {SDLK_2, KMOD_LCTRL, CTRL_2},
        // The keypad without Num Lock is a cursor block, with its Ctrl forms.
        {SDLK_KP_8, KMOD_NONE, UP},
        {SDLK_KP_4, KMOD_LCTRL, CTRL_LEFT},
        {SDLK_KP_7, KMOD_NONE, HOME},
        {SDLK_KP_3, KMOD_LCTRL, CTRL_PGDN},
        {SDLK_KP_0, KMOD_NONE, INS},
        {SDLK_KP_PERIOD, KMOD_NONE, DEL},
    };
    for (const Row& r : rows) {
        BiosKey got;
        ASSERT_TRUE(window_key(r.key, r.mods, got)) << SDL_GetKeyName(r.key);
        EXPECT_EQ(got, r.want) << SDL_GetKeyName(r.key) << " mods " << r.mods;
    }
    // Plain characters arrive as text, in code page 437 where they are not ASCII.
    BiosKey none;
    EXPECT_FALSE(window_key(SDLK_a, KMOD_NONE, none));
    EXPECT_FALSE(window_key(SDLK_PAUSE, KMOD_NONE, none));
    EXPECT_FALSE(window_key(SDLK_KP_8, KMOD_NUM, none));  // with Num Lock the digit comes as text
    std::vector<BiosKey> text;
    window_text_keys("R\xc3\xa9 ", text);
    EXPECT_EQ(text, (std::vector<BiosKey>{key_of_char('R'), {0x82, 0}, SPACE}));
}

}  // namespace
}  // namespace tw
#endif
