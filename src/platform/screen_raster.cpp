#include "platform/screen_raster.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "platform/frame_png.h"
#include "platform/screen_font.h"

namespace tw {
namespace {

// The cursor's scan lines in a cell of `height` rows. Shapes are kept in the 8-line
// terms of the colour adapters' BIOS; a taller cell scales them, as the EGA and VGA
// cursor emulation does. A start line with bit 5 set, or after the end, hides it.
bool cursor_lines(const DisplayCursor& c, int height, int& first, int& last) {
    if (!c.visible || (c.start & 0x20) != 0) return false;
    int start = c.start & 0x1F, end = c.end & 0x1F;
    if (start > end) return false;
    if (end < 8 && height > 8) {
        start = start * height / 8;
        end = (end + 1) * height / 8 - 1;
    }
    first = start < height ? start : height - 1;
    last = end < height ? end : height - 1;
    return true;
}

void draw_text(const DisplayFrame& f, const uint8_t* glyphs, int height, bool blink_on, RasterImage& image) {
    image.width = f.columns * 8;
    image.height = f.rows * height;
    image.pixels.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height), Rgb{});
    int cursor_first = 0, cursor_last = -1;
    const bool cursor = blink_on && cursor_lines(f.cursor, height, cursor_first, cursor_last);
    for (int row = 0; row < f.rows; ++row) {
        for (int column = 0; column < f.columns; ++column) {
            const uint16_t cell = f.cell(row, column);
            const uint8_t code = static_cast<uint8_t>(cell & 0xFF);
            const CellLook look = cell_look(static_cast<uint8_t>(cell >> 8), f.blink, f.monochrome);
            const Rgb fg = f.colours[look.foreground & 15];
            const Rgb bg = f.colours[look.background & 15];
            const bool hidden = look.invisible || (look.blink && !blink_on);
            const bool here = cursor && row == f.cursor.row && column == f.cursor.column;
            for (int y = 0; y < height; ++y) {
                uint8_t bits = hidden ? 0 : glyphs[code * height + y];
                // The monochrome underline is the cell's last but one line.
                if (look.underline && !hidden && y == height - 2) bits = 0xFF;
                if (here && y >= cursor_first && y <= cursor_last) bits = 0xFF;
                Rgb* out = &image.pixels[static_cast<size_t>((row * height + y) * image.width + column * 8)];
                for (int x = 0; x < 8; ++x) out[x] = (bits & (0x80 >> x)) ? fg : bg;
            }
        }
    }
    image.line_scale = height == 8 ? 2 : 1;
}

}  // namespace

bool raster_display(const DisplayFrame& f, Adapter adapter, bool blink_on, RasterImage& image,
                    std::string* error) {
    image = RasterImage{};
    if (f.graphics) {
        image.width = f.width;
        image.height = f.height;
        image.line_scale = f.height <= 200 ? 2 : 1;
        image.pixels.resize(f.pixels.size());
        for (size_t i = 0; i < f.pixels.size(); ++i) image.pixels[i] = f.colours[f.pixels[i] & 15];
        return true;
    }
    const int height = text_cell_height(adapter);
    const uint8_t* glyphs = screen_font_glyphs(height, error);
    if (!glyphs) return false;
    draw_text(f, glyphs, height, blink_on, image);
    return true;
}

void raster_row_rgb(const RasterImage& image, int y, uint8_t* out) {
    const size_t width = static_cast<size_t>(image.width);
    const Rgb* in = &image.pixels[static_cast<size_t>(y) * width];
    for (size_t x = 0; x < width; ++x) {
        out[3 * x] = in[x].r;
        out[3 * x + 1] = in[x].g;
        out[3 * x + 2] = in[x].b;
    }
}

bool write_raster_png(const RasterImage& image, const std::string& path, bool scale_lines) {
    if (image.width <= 0 || image.height <= 0) return false;
    const int scale = scale_lines ? image.line_scale : 1;
    const size_t width = static_cast<size_t>(image.width);
    std::vector<uint8_t> rgb(width * static_cast<size_t>(image.height * scale) * 3);
    for (int y = 0; y < image.height * scale; ++y)
        raster_row_rgb(image, y / scale, &rgb[static_cast<size_t>(y) * width * 3]);
    std::string png;
    if (!encode_rgb_png(image.width, image.height * scale, rgb.data(), png)) return false;
    // Into a file beside it first, so a failed write leaves no broken picture. The part
    // file is always made new (whatever stood under its name goes first), so a link
    // planted there is replaced, never written through.
    const std::string part = path + ".part";
    std::remove(part.c_str());
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    std::FILE* file = fd < 0 ? nullptr : ::fdopen(fd, "wb");
    if (!file && fd >= 0) ::close(fd);
    bool ok = file && std::fwrite(png.data(), 1, png.size(), file) == png.size();
    if (file) ok = std::fclose(file) == 0 && ok;
    ok = ok && std::rename(part.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(part.c_str());
    return ok;
}

}  // namespace tw
