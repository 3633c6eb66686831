#pragma once
// Between the video BIOS (video.cpp) and the graphics frame buffers (video_graphics.cpp):
// the BIOS resets the frame when it sets a mode; both bump the one change counter.
#include <cstdint>

#include <vector>

#include "platform/display_frame.h"
#include "platform/video.h"

namespace tw {

// A new mode was set: `frame_mode` is 6, 14, 15, 16 or 20 for a graphics frame, any
// other number for none. Clears the frame and loads the mode's default palette.
void video_frame_reset(Adapter adapter, int frame_mode);
// Counts a change of anything the screen shows and tells the back end.
void video_note_change();

// The graphics text grid of the frame now: each noted glyph whose dots all still show
// its colour, with the colour most of the other dots of its box show as the ground;
// GRAPHICS_TEXT_ROWS x GRAPHICS_TEXT_COLUMNS cells (empty without a frame).
void video_graphics_text_into(std::vector<GraphicsTextCell>& cells);

}  // namespace tw
