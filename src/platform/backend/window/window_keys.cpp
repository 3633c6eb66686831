/*
 * Turns SDL key presses and typed text into BIOS keys by way of terminal byte sequences. For a key
 * press, window_key gets the bytes from window_key_bytes and passes them to decode_all, which runs
 * the terminal's key decoder over them; text input goes straight to decode_all. Nothing is kept
 * here between calls, so a sequence has to arrive whole in one string.
 */
#include "platform/backend/window/window_keys.h"

#include <SDL_keyboard.h>

#include "platform/key_decoder.h"

namespace tw {
namespace {

// Decodes the bytes as the terminal back end would, appending each key.
void decode_all(const std::string& bytes, std::vector<BiosKey>& out) {
    KeyDecoderOptions options;
    options.erase = WINDOW_ERASE_BYTE;
    std::string_view rest = bytes;
    while (!rest.empty()) {
        const DecodedKey d = decode_terminal_key(rest, true, options);
        // Without progress the loop would never end, so whatever is left is dropped.
        if (d.consumed == 0) break;
        if (d.status == DecodeStatus::key) out.push_back(d.key);
        rest.remove_prefix(d.consumed);
    }
}

// The xterm modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4.
int modifier_parameter(uint16_t m) {
    // Each mask covers the left and right key, so holding both counts once. Ctrl+Shift gives 1 + 1
    // + 4 = 6.
    return 1 + ((m & KMOD_SHIFT) ? 1 : 0) + ((m & KMOD_ALT) ? 2 : 0) + ((m & KMOD_CTRL) ? 4 : 0);
}

// CSI forms: "ESC [ final" (or "ESC [ 1 ; m final") and "ESC [ n ~" (or "ESC [ n ; m ~").
std::string csi_letter(char final, int m) {
    // Up alone is "ESC [ A"; with Ctrl, m is 5 and it becomes "ESC [ 1 ; 5 A".
    return m == 1 ? std::string("\x1b[") + final : "\x1b[1;" + std::to_string(m) + final;
}
std::string csi_tilde(int n, int m) {
    return "\x1b[" + std::to_string(n) + (m == 1 ? "" : ";" + std::to_string(m)) + "~";
}

// The keypad without Num Lock is the PC's second cursor block.
SDL_Keycode keypad_as_cursor_key(SDL_Keycode key) {
    switch (key) {
        case SDLK_KP_8: return SDLK_UP;
        case SDLK_KP_2: return SDLK_DOWN;
        case SDLK_KP_4: return SDLK_LEFT;
        case SDLK_KP_6: return SDLK_RIGHT;
        case SDLK_KP_7: return SDLK_HOME;
        case SDLK_KP_1: return SDLK_END;
        case SDLK_KP_9: return SDLK_PAGEUP;
        case SDLK_KP_3: return SDLK_PAGEDOWN;
        case SDLK_KP_0: return SDLK_INSERT;
        case SDLK_KP_PERIOD: return SDLK_DELETE;
        default: return key;
    }
}

}  // namespace

std::string window_key_bytes(SDL_Keycode key, uint16_t mods) {
    // Has to come before the switch, so that keypad keys share the cursor cases. With Num Lock on,
    // the keypad digits match no case and give an empty string.
    if ((mods & KMOD_NUM) == 0) key = keypad_as_cursor_key(key);
    const bool ctrl = (mods & KMOD_CTRL) != 0;
    const int m = modifier_parameter(mods);
    switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return ctrl ? "\n" : "\r";
        case SDLK_ESCAPE: return "\x1b";
        case SDLK_BACKSPACE: return ctrl ? "\x08" : std::string(1, static_cast<char>(WINDOW_ERASE_BYTE));
        case SDLK_TAB: return (mods & KMOD_SHIFT) ? "\x1b[Z" : "\t";
        case SDLK_UP: return csi_letter('A', m);
        case SDLK_DOWN: return csi_letter('B', m);
        case SDLK_RIGHT: return csi_letter('C', m);
        case SDLK_LEFT: return csi_letter('D', m);
        case SDLK_HOME: return csi_letter('H', m);
        case SDLK_END: return csi_letter('F', m);
        case SDLK_INSERT: return csi_tilde(2, m);
        case SDLK_DELETE: return csi_tilde(3, m);
        case SDLK_PAGEUP: return csi_tilde(5, m);
        case SDLK_PAGEDOWN: return csi_tilde(6, m);
        default: break;
    }
    if (key >= SDLK_F1 && key <= SDLK_F4) {
        // F1 to F4 take consecutive letters: F3 is 'P' + 2 = 'R'.
        const char final = static_cast<char>('P' + (key - SDLK_F1));
        return m == 1 ? std::string("\x1bO") + final : "\x1b[1;" + std::to_string(m) + final;
    }
    if (key >= SDLK_F5 && key <= SDLK_F12) {
        // The numbers skip 16 and 22, hence a table: F6 has index 1 and sends 17.
        static constexpr int CODES[8] = {15, 17, 18, 19, 20, 21, 23, 24};
        return csi_tilde(CODES[key - SDLK_F5], m);
    }
    if (ctrl) {
        // Ctrl with a letter is its control character; Ctrl-2 is NUL.
        if (key >= SDLK_a && key <= SDLK_z) return std::string(1, static_cast<char>(key - SDLK_a + 1));
        // The length is given explicitly because a "\0" literal would make an empty string, which
        // means no key.
        if (key == SDLK_2) return std::string(1, '\0');
    }
    return "";
}

bool window_key(SDL_Keycode key, uint16_t mods, BiosKey& out) {
    if (key == SDLK_PAUSE && (mods & KMOD_CTRL)) {
        out = bios_keys::CTRL_BREAK;
        return true;
    }
    std::vector<BiosKey> keys;
    decode_all(window_key_bytes(key, mods), keys);
    // An empty sequence decodes to no keys and ends here, with `out` left untouched.
    if (keys.size() != 1) return false;
    out = keys.front();
    return true;
}

void window_text_keys(const std::string& text, std::vector<BiosKey>& out) { decode_all(text, out); }

}  // namespace tw
