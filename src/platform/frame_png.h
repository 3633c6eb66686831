#pragma once
// A graphics frame as a PNG picture in memory, pixel for pixel in the colours it shows,
// for terminals that take pictures as PNG (the files of the headless dump are written
// through screen_raster.h).
#include <string>

#include "platform/display_frame.h"

namespace tw {

// The PNG bytes of the frame's pixels (16 colours, indexed); false without a frame or when libpng fails.
[[nodiscard]] bool encode_frame_png(const DisplayFrame& frame, std::string& png);

}  // namespace tw
