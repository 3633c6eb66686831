#pragma once
// The one PNG encoder of the program, into memory: a graphics frame pixel for pixel in
// the colours it shows, for terminals that take pictures as PNG, and an RGB picture, for
// the screen pictures of the headless dump (screen_raster.h writes them to files).
#include <cstdint>
#include <string>

#include "platform/display_frame.h"

namespace tw {

// The PNG bytes of the frame's pixels (16 colours, indexed); false without a frame or when libpng fails.
[[nodiscard]] bool encode_frame_png(const DisplayFrame& frame, std::string& png);

// The PNG bytes of an RGB picture (three bytes a pixel, rows top to bottom); false for an
// empty picture or when libpng fails.
[[nodiscard]] bool encode_rgb_png(int width, int height, const uint8_t* rgb, std::string& png);

}  // namespace tw
