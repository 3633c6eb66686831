#pragma once
// 24-bit colour in a terminal: whether the terminal offers it (COLORTERM), the terminfo
// entry that drives it (the "-direct" form of the terminal's type, whose colour numbers
// are red << 16 | green << 8 | blue), and the colour number of a PC colour.
#include <string>

#include "platform/display_frame.h"

namespace tw {

// COLORTERM "truecolor" or "24bit".
bool offers_direct_colour(const char* colorterm);
// "xterm-256color" -> "xterm-direct", "tmux-256color" -> "tmux-direct", "xterm" ->
// "xterm-direct"; a type that already ends in "-direct" stays; empty for no type.
std::string direct_terminal_type(const std::string& term);
// The direct colour number of an RGB value.
int direct_colour_number(Rgb colour);

}  // namespace tw
