#pragma once
// Pictures the program wrote as PNG (screen dumps), read back as RGB pixels so a test can
// look at a pixel's colour or compare two pictures.
#include <cstdint>
#include <string>
#include <vector>

namespace tw::testing {

struct RgbPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // three bytes a pixel, row after row
    bool operator==(const RgbPicture&) const = default;
};

// The picture in the PNG file at `path`; empty (0 x 0) when it cannot be read.
RgbPicture read_rgb_png(const std::string& path);

}  // namespace tw::testing
