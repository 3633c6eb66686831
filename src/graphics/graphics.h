#pragma once
// The graphics layer: switching between the program's text mode and the graphics mode of
// one adapter family (Hercules, CGA/MCGA, EGA/VGA), device-pixel drawing (pixels, lines,
// dotted lines, filled rectangles) and bitmap text through eight font slots. Everything
// is drawn into the virtual PC's frame buffer; coordinates are signed 16-bit device
// pixels, (0, 0) top left, and whatever falls outside the screen is not written.
//
// The calling order of a graphics screen: start_graphics, any drawing, then on a Hercules
// board install_hercules_driver(0), and set_video_mode(the program's text mode, 0, bg).
#include <cstdint>

namespace tw {

// Board codes of the graphics board setting.
constexpr int16_t GRAPHICS_HERCULES = 1;
constexpr int16_t GRAPHICS_CGA = 2;
constexpr int16_t GRAPHICS_EGA = 3;
constexpr int16_t GRAPHICS_MCGA = 4;
constexpr int16_t GRAPHICS_VGA = 5;

// The screen geometry a graphics screen works in.
enum ResolutionClass : int16_t {
    RESOLUTION_720X348 = 0,
    RESOLUTION_640X200 = 1,
    RESOLUTION_640X350 = 2,
};

// The routines of one adapter family, installed as a whole. All three write the frame
// buffer through the virtual PC; the family decides the glyph colour rule.
enum class AdapterDriver { none, hercules, cga, ega };

constexpr int FONT_SLOTS = 8;

struct FontSlot {
    uint8_t ascent = 0;            // rows above the baseline row, less one
    uint8_t last_code_offset = 0;  // highest code minus first code
    uint8_t first_code = 0;
    uint8_t proportional = 0;
    uint8_t glyph_width = 0;
    uint8_t glyph_height = 0;
    uint16_t bytes_per_row = 0;
    uint16_t bytes_per_glyph = 0;
    uint8_t space_advance = 0;
    uint8_t extra_spacing = 0;
    uint8_t line_height = 0;
    const uint8_t* glyph_source = nullptr;  // nullptr: the slot is empty
};

struct GraphicsState {
    AdapterDriver driver = AdapterDriver::none;
    uint16_t display_memory_base = 0;  // B000 Hercules, B800 CGA, A000 EGA/VGA
    int16_t bytes_per_row = 0;         // 90 Hercules, 80 the others
    int16_t pen_x = 0, pen_y = 0;
    int16_t hercules_configuration = 0;
    FontSlot font_slots[FONT_SLOTS];
};

extern GraphicsState graphics_state;

// Frees slot 0, installs the board's driver, sets its graphics mode and loads the mode's
// font into slot 0; `resolution` receives the class. Board codes outside 1..5 do nothing
// (and leave `resolution` alone). Result 0, or -1 when the mode's font cannot be loaded
// (the mode is then set, slot 0 empty).
int16_t start_graphics(int16_t board, int16_t colour, int16_t background, int16_t& resolution);
// Text modes 0-3 and 7 (leaving Hercules graphics first), 6 (with its lit colour, 0 = 7),
// 13-19 (palette register 0 = background) and 20 (Hercules graphics). Other numbers change
// nothing. Result 0.
int16_t set_video_mode(int16_t mode, int16_t lit, int16_t background);
// Installs the Hercules driver and sets its configuration switch: 0 text only, 1 graphics
// with page 0, 2 graphics with both pages. Result 0, -1 for another configuration.
int16_t install_hercules_driver(int16_t configuration);
// Result 0, or -1 (nothing written) for an index outside 0..15 or a value outside 0..63.
int16_t set_palette_register(int16_t index, int16_t value);

void put_pixel(int16_t x, int16_t y, int16_t colour);
// Both end points included; the minor coordinate steps when the error passes half the
// major delta.
void draw_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour);
// The points of draw_line without every fourth (numbers 4, 8, ...); result: points stepped.
int16_t draw_dotted_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour);
// Rows y1..y2, columns x1..x2, inclusive; nothing when y1 > y2. Result 0.
int16_t fill_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour);
// fill_rect(x, y - height, x + width, y): y is the bottom row. Result 0.
int16_t fill_box(int16_t x, int16_t y, int16_t width, int16_t height, int16_t colour);

// Font slots. load_font: 0; -1 slot outside 0..7; -2 slot in use; -3 unknown name (or
// the font's file cannot be had). free_font: 0; -1 slot outside; -2 slot empty.
int16_t load_font(int16_t slot, const char* name);
int16_t free_font(int16_t slot);
// -1 when any slot holds a font, else 0.
int16_t any_font_loaded();
// Draws the text with its first glyph's left edge at x and its baseline row at y; only
// the glyph dots are written. The pen (graphics_state) ends after the last glyph.
void draw_text(int16_t slot, const char* text, int16_t colour, int16_t x, int16_t y);

// Back to the state before the first start_graphics (tests).
void reset_graphics_state();

}  // namespace tw
