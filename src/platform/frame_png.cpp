// PNG pictures in memory, through libpng's simplified interface.
#include "platform/frame_png.h"

#include <png.h>

namespace tw {
namespace {

// The frame as a 16-colour indexed picture: one byte a pixel and the frame's colours as
// the colour map, a third of the RGB data to compress.
struct IndexedImage {
    png_image image{};
    uint8_t colour_map[16 * 3] = {};
    const uint8_t* pixels = nullptr;
};

bool fill_image(const DisplayFrame& frame, IndexedImage& out) {
    const size_t count = static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height);
    if (!frame.graphics || frame.width <= 0 || frame.height <= 0 || frame.pixels.size() < count) return false;
    for (int i = 0; i < 16; ++i) {
        out.colour_map[3 * i] = frame.colours[i].r;
        out.colour_map[3 * i + 1] = frame.colours[i].g;
        out.colour_map[3 * i + 2] = frame.colours[i].b;
    }
    out.image = png_image{};
    out.image.version = PNG_IMAGE_VERSION;
    out.image.width = static_cast<png_uint_32>(frame.width);
    out.image.height = static_cast<png_uint_32>(frame.height);
    out.image.format = PNG_FORMAT_RGB_COLORMAP;
    out.image.colormap_entries = 16;
    out.pixels = frame.pixels.data();  // colour indices 0-15, as the frame stores them
    return true;
}

// The image's bytes: the size asked first, then the picture written into a buffer of it.
bool write_to_memory(png_image& image, const void* pixels, const void* colour_map, std::string& png) {
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, colour_map)) {
        png_image_free(&image);
        png.clear();
        return false;
    }
    png.resize(size);
    const bool ok = png_image_write_to_memory(&image, png.data(), &size, 0, pixels, 0, colour_map) != 0;
    png_image_free(&image);
    png.resize(ok ? size : 0);
    return ok;
}

}  // namespace

bool encode_frame_png(const DisplayFrame& frame, std::string& png) {
    IndexedImage in;
    if (!fill_image(frame, in)) return false;
    return write_to_memory(in.image, in.pixels, in.colour_map, png);
}

bool encode_rgb_png(int width, int height, const uint8_t* rgb, std::string& png) {
    if (width <= 0 || height <= 0 || !rgb) return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    return write_to_memory(image, rgb, nullptr, png);
}

}  // namespace tw
