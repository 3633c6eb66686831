#pragma once
// A graphics frame as a PNG picture, pixel for pixel in the colours it shows: for the
// headless dump and for terminals that take pictures as PNG.
#include <string>

#include "platform/display_frame.h"

namespace tw {

// The PNG bytes of the frame's pixels (16 colours, indexed); false without a frame or when libpng fails.
[[nodiscard]] bool encode_frame_png(const DisplayFrame& frame, std::string& png);
// Writes them to `path` through a file beside it, so a failed write leaves no broken
// picture; false when it fails.
[[nodiscard]] bool write_frame_png(const DisplayFrame& frame, const std::string& path);

}  // namespace tw
