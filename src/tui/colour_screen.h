#pragma once
// The Modify Colors screen: a palette of all foreground/background pairs, painters that
// show a sample of each kind of screen with its areas, and the colour and black/white
// resets. It changes the process-wide colour scheme in place; the caller (the System
// Parameters screen) saves it with the other parameters.
#include <cstdint>

namespace tw {

// Runs the screen. `board` and `colour` are the adapter and colour flag found at
// start-up: the plot colours can be painted only on a colour EGA or VGA.
void modify_colours(int board, int colour);

// Gives every cell of the rectangle the attribute of the pair, keeping the characters.
// -1 and nothing done when top is outside 0..24, left outside 0..79, or the height or
// width is below 1 or runs past the screen; else 0.
int recolour_area(int top, int left, int bottom, int right, int fg, int bg);

// The area key loop of a painter with `last` + 1 areas: Left/Right move (wrapping),
// F1 help. Calls `draw(area, blinking)` to redraw an area and `name(area)` for its
// name. Returns the chosen area on Enter, -1 on Esc.
using AreaDrawer = void (*)(int area, bool blinking);
using AreaName = const char* (*)(int area);
int choose_area(int area, int last, AreaDrawer draw, AreaName name);

// One move in the palette for the pair (fg, bg): a double-line selector around the
// pair's palette cell; Up/Down change the foreground, Left/Right the background
// (refused with a beep when `foreground_only`), a pair with equal colours is skipped.
// Returns 1 after a move (the caller redraws its sample and calls again), 0 when Enter
// or Esc ended the picking (both keep the pair chosen so far).
int pick_colour(int16_t& fg, int16_t& bg, bool foreground_only);

}  // namespace tw
