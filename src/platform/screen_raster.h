#pragma once
// The screen as the display adapter would put it on the monitor: a DisplayFrame turned
// into pixels. Text modes are drawn cell by cell with the adapter's character set (8
// dots wide, 8, 14 or 16 rows), in the colours of the cell look, with blinking text and
// the cursor shown in the given blink phase; graphics modes are their pixels in their
// colours. The window back end shows this picture, and the headless back end can write
// it as a PNG, so a test compares the two.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/display_frame.h"
#include "platform/video.h"

namespace tw {

struct RasterImage {
    int width = 0, height = 0;
    // How many monitor lines one picture row takes: 2 for the 200-line modes (text on
    // the CGA, modes 6 and 14), so that the screen keeps its 4:3 shape; else 1.
    int line_scale = 1;
    std::vector<Rgb> pixels;  // row after row
};

// Draws the frame. `blink_on` is the phase of the blink (blinking text and the cursor
// show while it is true). false, with the reason in *error, when a text mode's
// character set cannot be had; the picture is then left empty.
[[nodiscard]] bool raster_display(const DisplayFrame& frame, Adapter adapter, bool blink_on, RasterImage& image,
                                  std::string* error = nullptr);

// Row `y` of the picture as RGB bytes, three a pixel, into `out` (width x 3 bytes).
void raster_row_rgb(const RasterImage& image, int y, uint8_t* out);

// Writes the picture as an RGB PNG (doubled 200-line rows when `scale_lines`); false when
// it fails, leaving no half-written file.
[[nodiscard]] bool write_raster_png(const RasterImage& image, const std::string& path, bool scale_lines = false);

}  // namespace tw
