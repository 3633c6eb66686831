// The graphics frame buffers of the emulated adapters and their colour registers.
//
// One colour index per pixel, row after row, as the mode's memory would hold it:
//   mode 20  Hercules 720 x 348   1 bit: k odd is lit
//   mode 6   640 x 200            1 bit: k != 0 is lit
//   mode 14  640 x 200            4 bits (k & 15), through the palette registers
//   mode 15  640 x 350 mono       4 bits (k & 15); planes 0 and 2 reach the display
//   mode 16  640 x 350            4 bits (k & 15), through the palette registers
// The banked and planar layouts of the real cards bind only a driver for real display
// memory; everything above the virtual PC draws through these calls.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/display_frame.h"
#include "platform/video.h"
#include "platform/video_frame_store.h"

namespace tw {
namespace {

enum class PixelRule { none, odd_lit, nonzero_lit, four_bits };

// A glyph of the graphics text, as noted for its cell of the text grid (code 0: none).
struct GlyphNote {
    uint8_t code = 0, k = 0, height = 0;
    int x = 0, top = 0;
    uint8_t rows[16] = {};
};

struct FrameState {
    int width = 0, height = 0;
    int mode = 3;
    PixelRule rule = PixelRule::none;
    std::vector<uint8_t> pixels;
    std::vector<GlyphNote> text;  // GRAPHICS_TEXT_ROWS x GRAPHICS_TEXT_COLUMNS
    uint8_t palette[16] = {};
    uint8_t colour_select = 0x30;  // CGA port 3D9
};

FrameState& frame() {
    static FrameState f;
    return f;
}

bool has_palette_registers(Adapter a) {
    return a == Adapter::vga || a == Adapter::vga_mono || a == Adapter::ega || a == Adapter::ega_mono;
}

bool monochrome(Adapter a) {
    return a == Adapter::vga_mono || a == Adapter::ega_mono || a == Adapter::hercules || a == Adapter::mda;
}

// The palette the BIOS loads with a mode (register values: bits 0-2 blue, green, red,
// bits 3-5 their low-intensity halves; in 200-line modes bit 4 is the intensity; on a
// monochrome display bit 3 is video and bit 4 intensity).
void load_default_palette(FrameState& f, Adapter a, int mode) {
    static const uint8_t COLOUR_350[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                           0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
    static const uint8_t COLOUR_200[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                           0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
    static const uint8_t MONO_GRAPHICS[16] = {0x00, 0x08, 0x00, 0x00, 0x18, 0x18, 0x00, 0x00,
                                              0x00, 0x08, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00};
    static const uint8_t MONO_TEXT[16] = {0x00, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08,
                                          0x10, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18};
    const uint8_t* p = COLOUR_350;
    if (mode == 15) p = MONO_GRAPHICS;
    else if (monochrome(a)) p = MONO_TEXT;
    else if (mode == 14 || (mode >= 0 && mode <= 5)) p = COLOUR_200;
    std::memcpy(f.palette, p, 16);
    if (mode == 6) {
        f.palette[0] = 0x00;
        std::fill(f.palette + 1, f.palette + 16, uint8_t{0x17});
    }
    f.colour_select = mode == 6 ? 0x3F : 0x30;
}

uint8_t stored(const FrameState& f, uint8_t k) {
    switch (f.rule) {
        case PixelRule::odd_lit: return k & 1;
        case PixelRule::nonzero_lit: return k != 0 ? 1 : 0;
        case PixelRule::four_bits: return k & 15;
        case PixelRule::none: break;
    }
    return 0;
}

}  // namespace

void video_frame_reset(Adapter adapter, int frame_mode) {
    FrameState& f = frame();
    f.mode = frame_mode;
    switch (frame_mode) {
        case 20: f.width = 720, f.height = 348, f.rule = PixelRule::odd_lit; break;
        case 6: f.width = 640, f.height = 200, f.rule = PixelRule::nonzero_lit; break;
        case 14: f.width = 640, f.height = 200, f.rule = PixelRule::four_bits; break;
        case 15:
        case 16: f.width = 640, f.height = 350, f.rule = PixelRule::four_bits; break;
        default: f.width = 0, f.height = 0, f.rule = PixelRule::none; break;
    }
    f.pixels.assign(static_cast<size_t>(f.width) * static_cast<size_t>(f.height), 0);
    f.text.assign(f.rule == PixelRule::none ? 0 : GRAPHICS_TEXT_ROWS * GRAPHICS_TEXT_COLUMNS, GlyphNote{});
    load_default_palette(f, adapter, frame_mode);
}

int video_frame_width() { return frame().width; }
int video_frame_height() { return frame().height; }
int video_frame_mode() { return frame().rule == PixelRule::none ? 0 : frame().mode; }
const uint8_t* video_frame_pixels() { return frame().pixels.data(); }

void video_write_pixel(int x, int y, uint8_t k) {
    FrameState& f = frame();
    if (x < 0 || y < 0 || x >= f.width || y >= f.height) return;
    f.pixels[static_cast<size_t>(y) * static_cast<size_t>(f.width) + static_cast<size_t>(x)] = stored(f, k);
    video_note_change();
}

uint8_t video_read_pixel(int x, int y) {
    const FrameState& f = frame();
    if (x < 0 || y < 0 || x >= f.width || y >= f.height) return 0;
    return f.pixels[static_cast<size_t>(y) * static_cast<size_t>(f.width) + static_cast<size_t>(x)];
}

void video_write_span(int y, int x1, int x2, uint8_t k) {
    FrameState& f = frame();
    if (x1 > x2) std::swap(x1, x2);
    if (y < 0 || y >= f.height || x2 < 0 || x1 >= f.width) return;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, f.width - 1);
    uint8_t* row = f.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(f.width);
    std::fill(row + x1, row + x2 + 1, stored(f, k));
    video_note_change();
}

void video_note_graphics_glyph(const GraphicsGlyph& g) {
    FrameState& f = frame();
    const bool blank = g.code == ' ';
    if (f.text.empty() || (!blank && !g.rows) || g.code == 0 || g.height <= 0 || g.height > 16 || g.index < 0)
        return;
    // The row the glyph box mostly lies in; the column where its text began, plus its
    // place in the text (the text's pen steps are the grid's columns).
    const int middle = g.top + g.height / 2;
    if (middle < 0 || middle >= f.height) return;
    const int row = middle * GRAPHICS_TEXT_ROWS / f.height;
    const int column = (2 * g.run_x * GRAPHICS_TEXT_COLUMNS + f.width) / (2 * f.width) + g.index;
    if (g.run_x < 0 || column >= GRAPHICS_TEXT_COLUMNS) return;
    GlyphNote& n = f.text[static_cast<size_t>(row * GRAPHICS_TEXT_COLUMNS + column)];
    // A blank draws nothing, so a glyph under it still shows.
    if (blank) {
        if (n.code == 0) n.code = ' ';
        return;
    }
    n.code = g.code;
    n.k = stored(f, g.k);
    n.height = static_cast<uint8_t>(g.height);
    n.x = g.x;
    n.top = g.top;
    std::copy(g.rows, g.rows + g.height, n.rows);
}

void video_graphics_text_into(std::vector<GraphicsTextCell>& cells) {
    const FrameState& f = frame();
    cells.assign(f.text.size(), GraphicsTextCell{});
    for (size_t i = 0; i < f.text.size(); ++i) {
        const GlyphNote& n = f.text[i];
        if (n.code == 0 || n.code == ' ') continue;
        // Drawing since may have covered the glyph: it counts only while every dot of it
        // on the screen still has its colour.
        int counts[16] = {};
        bool intact = true;
        int dots = 0;
        for (int r = 0; r < n.height && intact; ++r) {
            const int y = n.top + r;
            if (y < 0 || y >= f.height) continue;
            for (int d = 0; d < 8; ++d) {
                const int x = n.x + d;
                if (x < 0 || x >= f.width) continue;
                const uint8_t k =
                    f.pixels[static_cast<size_t>(y) * static_cast<size_t>(f.width) + static_cast<size_t>(x)];
                if (n.rows[r] & (0x80 >> d)) {
                    intact = intact && k == n.k;
                    ++dots;
                } else {
                    ++counts[k & 15];
                }
            }
        }
        if (!intact || dots == 0) continue;
        int ground = 0;
        for (int k = 1; k < 16; ++k)
            if (counts[k] > counts[ground]) ground = k;
        cells[i] = GraphicsTextCell{n.code, n.k, static_cast<uint8_t>(ground)};
    }
    // The blanks between shown characters of a line are text too (word gaps), in the
    // colours of the character before them.
    for (int row = 0; row < GRAPHICS_TEXT_ROWS && !cells.empty(); ++row) {
        const size_t first = static_cast<size_t>(row * GRAPHICS_TEXT_COLUMNS);
        for (int column = 1; column < GRAPHICS_TEXT_COLUMNS; ++column) {
            if (cells[first + column - 1].code == 0 || f.text[first + column].code != ' ') continue;
            int end = column;
            while (end < GRAPHICS_TEXT_COLUMNS && f.text[first + end].code == ' ') ++end;
            if (end == GRAPHICS_TEXT_COLUMNS || cells[first + end].code == 0) continue;
            for (int blank = column; blank < end; ++blank) {
                cells[first + blank] = cells[first + column - 1];
                cells[first + blank].code = ' ';
            }
        }
    }
}

void bios_set_palette_register(int index, uint8_t value) {
    if (!has_palette_registers(video_adapter()) || index < 0 || index > 15) return;
    frame().palette[index] = value & 0x3F;
    video_note_change();
}

uint8_t bios_get_palette_register(int index) {
    if (!has_palette_registers(video_adapter()) || index < 0 || index > 15) return 0;
    return frame().palette[index];
}

void video_set_cga_colour_select(uint8_t value) {
    frame().colour_select = value & 0x3F;
    video_note_change();
}

uint8_t video_cga_colour_select() { return frame().colour_select; }

}  // namespace tw
