/*
 * Reads through libpng's simplified interface, which converts the stored format to 8-bit RGB.
 */
#include "support/rgb_png.h"

#include <png.h>

namespace tw::testing {

RgbPicture read_rgb_png(const std::string& path) {
    RgbPicture p;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
    // Must precede PNG_IMAGE_SIZE, which computes the buffer size from the format.
    image.format = PNG_FORMAT_RGB;
    p.width = static_cast<int>(image.width);
    p.height = static_cast<int>(image.height);
    p.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) p = RgbPicture{};
    return p;
}

}  // namespace tw::testing
