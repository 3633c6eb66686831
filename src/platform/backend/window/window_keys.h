#pragma once
// The keys of the window back end in the terminal's terms: an SDL key with its
// modifiers becomes the bytes an xterm sends for it, which the terminal's key decoder
// turns into the BIOS pair. Backspace is sent as DEL (the erase byte the decoder is
// given) and Ctrl-Backspace as BS; Ctrl-Enter as LF. Ctrl-Break, which no terminal can
// send, is the real key here (Ctrl+Pause). Printable characters come as text input.
#include <SDL_keycode.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/keyboard.h"

namespace tw {

constexpr uint8_t WINDOW_ERASE_BYTE = 0x7F;

// The byte sequence of a key press; empty for keys that arrive as text (letters,
// digits, punctuation without Ctrl) or that the system does not use.
std::string window_key_bytes(SDL_Keycode key, uint16_t modifiers);
// The BIOS pair of a key press; false for keys that arrive as text or are not used.
bool window_key(SDL_Keycode key, uint16_t modifiers, BiosKey& out);
// The BIOS pairs of text input (UTF-8), appended to `out`.
void window_text_keys(const std::string& text, std::vector<BiosKey>& out);

}  // namespace tw
