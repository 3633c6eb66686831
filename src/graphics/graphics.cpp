/*
 * Turns a board code into an adapter driver, a video mode and a font, then draws pixels, lines,
 * boxes and text through the platform's video calls. The shared graphics_state ties the steps
 * together: start_graphics fills in its driver and font slot 0, the drawing functions write pixels
 * just when a driver is installed, and draw_text reads its glyphs from a slot and leaves the pen
 * position behind. Level and upright lines are cut to the screen here as whole runs, while slanted
 * and dotted lines are stepped point by point.
 */
#include "graphics/graphics.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "graphics/rom_fonts.h"
#include "platform/video.h"
#include "tui/screen.h"

namespace tw {

GraphicsState graphics_state;

namespace {

// Tells whether a driver is installed, not whether a graphics mode is showing: set_video_mode
// leaves the driver in place when it goes back to text.
bool drawing_enabled() { return graphics_state.driver != AdapterDriver::none; }

// One row of pixels x1..x2 (x1 <= x2), cut to the screen.
void write_row(int y, int x1, int x2, uint8_t colour) {
    const int w = video_frame_width(), h = video_frame_height();
    // Rows wholly off the screen must leave before the clamping below, which would turn x2 = -5
    // into a span from 0 to -5.
    if (y < 0 || y >= h || x2 < 0 || x1 >= w) return;
    video_write_span(y, std::max(x1, 0), std::min(x2, w - 1), colour);
}

// One column of pixels y1..y2 (y1 <= y2), cut to the screen.
void write_column(int x, int y1, int y2, uint8_t colour) {
    const int h = video_frame_height();
    if (x < 0 || x >= video_frame_width()) return;
    for (int y = std::max(y1, 0); y <= std::min(y2, h - 1); ++y) video_write_pixel(x, y, colour);
}

// Visits the points of the line from the left end point on, in the stepping order of
// draw_line: the minor coordinate steps when the error exceeds half the major delta.
template <typename Visit>
int walk_line(int x1, int y1, int x2, int y2, Visit visit) {
    // Both coordinates swap together, so a slanted line covers the same pixels whichever end is
    // given first.
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int dx = x2 - x1, dy = std::abs(y2 - y1), ystep = y2 < y1 ? -1 : 1;
    int x = x1, y = y1, e = 0;
    // From (0,0) to (4,2) half is 2, and the error has to exceed it, not just reach it. The points
    // are (0,0), (1,0), (2,1), (3,1) and (4,2), and the result is 5.
    if (dx >= dy) {
        const int half = dx / 2;
        for (int i = 0; i <= dx; ++i) {
            visit(i, x, y);
            ++x;
            e += dy;
            if (e > half) {
                e -= dx;
                y += ystep;
            }
        }
        return dx + 1;
    }
    const int half = dy / 2;
    for (int i = 0; i <= dy; ++i) {
        visit(i, x, y);
        y += ystep;
        e += dx;
        if (e > half) {
            e -= dy;
            ++x;
        }
    }
    return dy + 1;
}

uint8_t pixel_colour(int16_t colour) { return static_cast<uint8_t>(colour & 0xFF); }

// Pairs the two accepted spellings of a font name with its character set and the slot contents.
// The glyph pointer in metrics stays null until load_font fills it in the slot.
struct FontDefinition {
    const char* capitals;
    const char* small;
    RomFont rom;
    FontSlot metrics;
};

// The metrics follow the field order of FontSlot, so reordering that struct would silently shift
// these numbers.
const FontDefinition FONTS[] = {
    {"IBMROM", "ibmrom", RomFont::set_8x8, {6, 127, 0, 0, 8, 8, 1, 8, 8, 0, 8, nullptr}},
    {"EGA8X14", "ega8x14", RomFont::set_8x14, {12, 255, 0, 0, 8, 14, 1, 14, 8, 0, 14, nullptr}},
};

struct BoardMode {
    AdapterDriver driver;
    int16_t mode;
    bool caller_background;
    const char* font;
    int16_t resolution;
};

// The graphics mode of a board code and colour flag; false for a code outside 1..5.
bool board_mode(int16_t board, int16_t colour, BoardMode& m) {
    const bool colour_display = colour != 0;
    // The colour flag matters for boards 3 and 5 alone. With it set, EGA gets mode 14 with 200
    // rows and VGA mode 16 with 350; without it both get mode 15.
    switch (board) {
        case GRAPHICS_HERCULES:
            m = {AdapterDriver::hercules, 20, false, "IBMROM", RESOLUTION_720X348};
            return true;
        case GRAPHICS_CGA:
        case GRAPHICS_MCGA: m = {AdapterDriver::cga, 6, false, "IBMROM", RESOLUTION_640X200}; return true;
        case GRAPHICS_EGA:
            m = colour_display ? BoardMode{AdapterDriver::ega, 14, true, "IBMROM", RESOLUTION_640X200}
                               : BoardMode{AdapterDriver::ega, 15, false, "EGA8X14", RESOLUTION_640X350};
            return true;
        case GRAPHICS_VGA:
            m = colour_display ? BoardMode{AdapterDriver::ega, 16, true, "EGA8X14", RESOLUTION_640X350}
                               : BoardMode{AdapterDriver::ega, 15, false, "EGA8X14", RESOLUTION_640X350};
            return true;
        default: return false;
    }
}

void install_driver(AdapterDriver driver) {
    graphics_state.driver = driver;
    graphics_state.display_memory_base = driver == AdapterDriver::hercules ? 0xB000
                                         : driver == AdapterDriver::cga    ? 0xB800
                                                                           : 0xA000;
    // One bit per pixel across a row: 720 / 8 = 90 bytes, 640 / 8 = 80.
    graphics_state.bytes_per_row = driver == AdapterDriver::hercules ? 90 : 80;
}

}  // namespace

int16_t install_hercules_driver(int16_t configuration) {
    // The configuration switch at port 3BF: bit 0 allows graphics, bit 1 the second page.
    static const uint8_t SWITCH[3] = {0, 1, 3};
    // Checked before anything changes, because the configuration indexes SWITCH. Configuration 2
    // sends 3, which sets both bits.
    if (configuration < 0 || configuration > 2) return -1;
    install_driver(AdapterDriver::hercules);
    graphics_state.hercules_configuration = configuration;
    port_out(0x3BF, SWITCH[configuration]);
    return 0;
}

int16_t set_video_mode(int16_t mode, int16_t lit, int16_t background) {
    if ((mode >= 0 && mode <= 3) || mode == 7) {
        // Mode 20 is entered without a BIOS mode call, so it is left by its own switch before the
        // BIOS sets the text mode.
        if (current_video_mode == 20) {
            video_set_hercules_graphics(false);
            current_video_mode = 7;
        }
        set_bios_mode(mode);
    } else if (mode == 6) {
        set_bios_mode(6);
        // A lit colour of 0 becomes 7; otherwise the low six bits count, so 15 stays 15.
        const uint8_t foreground = static_cast<uint8_t>(lit == 0 ? 7 : lit & 0x3F);
        video_set_cga_colour_select(foreground);
        bios_set_palette_register(1, foreground);
    } else if (mode >= 13 && mode <= 19) {
        set_bios_mode(mode);
        bios_set_palette_register(0, static_cast<uint8_t>(background & 0x3F));
    } else if (mode == 20) {
        video_set_hercules_graphics(true);
        current_video_mode = 20;
    }
    return 0;
}

int16_t set_palette_register(int16_t index, int16_t value) {
    if (index < 0 || index > 15 || value < 0 || value > 63) return -1;
    bios_set_palette_register(index, static_cast<uint8_t>(value));
    return 0;
}

// Slot 0 is freed first because load_font refuses an occupied slot, and a second start would
// otherwise fail with -1.
int16_t start_graphics(int16_t board, int16_t colour, int16_t background, int16_t& resolution) {
    (void)free_font(0);
    BoardMode m;
    if (!board_mode(board, colour, m)) return 0;
    // Configuration 2 opens the graphics switch before set_video_mode turns Hercules graphics on.
    if (m.driver == AdapterDriver::hercules) install_hercules_driver(2);
    else install_driver(m.driver);
    set_video_mode(m.mode, 0, m.caller_background ? background : 0);
    // Set before the font is loaded, so the caller has the class even when the result is -1.
    resolution = m.resolution;
    return load_font(0, m.font) == 0 ? 0 : -1;
}

void put_pixel(int16_t x, int16_t y, int16_t colour) {
    if (drawing_enabled()) video_write_pixel(x, y, pixel_colour(colour));
}

void draw_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
    if (!drawing_enabled()) return;
    const uint8_t k = pixel_colour(colour);
    // A single point also comes this way, as a row one pixel long.
    if (y1 == y2) {
        write_row(y1, std::min(x1, x2), std::max(x1, x2), k);
    } else if (x1 == x2) {
        write_column(x1, std::min(y1, y2), std::max(y1, y2), k);
    } else {
        walk_line(x1, y1, x2, y2, [k](int, int x, int y) { video_write_pixel(x, y, k); });
    }
}

int16_t draw_dotted_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
    if (!drawing_enabled()) return 0;
    const uint8_t k = pixel_colour(colour);
    const int points = walk_line(x1, y1, x2, y2, [k](int i, int x, int y) {
        // Points count from 0, so 0 to 3 are drawn, 4 is left out, 5 to 7 are drawn and 8 is left
        // out. The returned count includes the gaps: columns 0 to 8 give 9.
        if (i == 0 || i % 4 != 0) video_write_pixel(x, y, k);
    });
    return static_cast<int16_t>(points);
}

int16_t fill_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
    // The int counter lets the loop end when y2 is 32767, where a 16-bit one would wrap. Reversed
    // x values still work, since draw_line orders them.
    for (int y = y1; y <= y2; ++y) draw_line(x1, static_cast<int16_t>(y), x2, static_cast<int16_t>(y), colour);
    return 0;
}

int16_t fill_box(int16_t x, int16_t y, int16_t width, int16_t height, int16_t colour) {
    // Both edges are included: x 20, y 100, width 10 and height 5 fill columns 20 to 30 and rows
    // 95 to 100.
    return fill_rect(x, static_cast<int16_t>(y - height), static_cast<int16_t>(x + width), y, colour);
}

int16_t load_font(int16_t slot, const char* name) {
    if (slot < 0 || slot >= FONT_SLOTS) return -1;
    FontSlot& s = graphics_state.font_slots[slot];
    if (s.glyph_source) return -2;
    if (!name) return -3;
    for (const FontDefinition& f : FONTS) {
        if (std::strcmp(name, f.capitals) != 0 && std::strcmp(name, f.small) != 0) continue;
        const uint8_t* glyphs = rom_font_glyphs(f.rom);
        if (!glyphs) return -3;
        // Copying the metrics also sets the glyph pointer to null, so the pointer must be stored
        // afterwards. Failures return earlier and leave the slot empty.
        s = f.metrics;
        s.glyph_source = glyphs;
        return 0;
    }
    return -3;
}

int16_t free_font(int16_t slot) {
    if (slot < 0 || slot >= FONT_SLOTS) return -1;
    FontSlot& s = graphics_state.font_slots[slot];
    if (!s.glyph_source) return -2;
    s = FontSlot{};  // the glyphs lie in the character-set tables; nothing to release
    return 0;
}

int16_t any_font_loaded() {
    for (const FontSlot& s : graphics_state.font_slots)
        if (s.glyph_source) return -1;
    return 0;
}

void draw_text(int16_t slot, const char* text, int16_t colour, int16_t x, int16_t y) {
    if (slot < 0 || slot >= FONT_SLOTS || !text) return;
    const FontSlot& f = graphics_state.font_slots[slot];
    if (!f.glyph_source) return;
    // Hercules and CGA glyph dots are set by an odd colour and cleared by an even one;
    // on the EGA family they take the colour.
    const uint8_t k = graphics_state.driver == AdapterDriver::ega ? pixel_colour(colour)
                                                                  : static_cast<uint8_t>(colour & 1);
    // Without a driver the pen still advances and is stored at the end.
    const bool draw = drawing_enabled();
    int pen = x;
    // Read as unsigned so that codes 128 to 255 stay positive for the range check and the glyph
    // index.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
        if (*c == ' ') {
            // The cell number is the distance from x divided by the step, which works only when a
            // space is as wide as a glyph.
            if (draw && f.space_advance == f.glyph_width + f.extra_spacing)
                video_note_graphics_glyph(
                    {x, (pen - x) / f.space_advance, pen, y - f.ascent, f.glyph_height, nullptr, ' ', 0});
            pen += f.space_advance;
            continue;
        }
        // A code the font lacks takes no room; with IBMROM that is every code above 127.
        if (*c < f.first_code || *c > f.first_code + f.last_code_offset) continue;
        if (draw) {
            const uint8_t* glyph = f.glyph_source + (*c - f.first_code) * f.bytes_per_glyph;
            // With IBMROM's ascent of 6, a baseline at y = 100 puts the eight rows at 94 to 101,
            // one of them below the baseline.
            const int top = y - f.ascent;
            for (int row = 0; row < f.glyph_height; ++row)
                for (int dot = 0; dot < f.glyph_width; ++dot)
                    if (glyph[row * f.bytes_per_row + dot / 8] & (0x80 >> (dot % 8)))
                        video_write_pixel(pen + dot, top + row, k);
            // The virtual PC keeps which character this is, for screens that show text.
            const int step = f.glyph_width + f.extra_spacing;
            if (f.glyph_width == 8 && f.bytes_per_row == 1 && step > 0)
                video_note_graphics_glyph({x, (pen - x) / step, pen, top, f.glyph_height, glyph, *c, k});
        }
        pen += f.glyph_width + f.extra_spacing;
    }
    graphics_state.pen_x = static_cast<int16_t>(pen);
    graphics_state.pen_y = y;
}

// Empties the font slots and removes the driver, but does not switch the video mode.
void reset_graphics_state() { graphics_state = GraphicsState{}; }

}  // namespace tw
