#pragma once
// The display seam: what the screen of the virtual PC shows, in one value that every
// back end reads (headless dumps, the tests' screen text, the terminal, a window).
// Back ends never decode video memory themselves. Beside the value live the cell look
// (attribute to colours, blink, intensity, the monochrome attributes) and the change
// tracking, once for every back end.
#include <cstdint>
#include <string>
#include <vector>

namespace tw {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

struct DisplayCursor {
    int row = 0, column = 0;
    uint8_t start = 6, end = 7;  // scan lines of the cursor shape
    bool visible = true;
};

// The character cells of the screen's text grid in graphics modes (80 x 25 whatever the
// resolution), where a back end that shows characters places the graphics text.
constexpr int GRAPHICS_TEXT_COLUMNS = 80;
constexpr int GRAPHICS_TEXT_ROWS = 25;

// A cell of that grid that holds a character drawn through the graphics text service and
// still shows it: the code page 437 code (0 for none) and the colour indices of its dots
// and of the ground around them.
struct GraphicsTextCell {
    uint8_t code = 0, foreground = 0, background = 0;
    bool operator==(const GraphicsTextCell&) const = default;
};

struct DisplayFrame {
    int mode = 3;           // BIOS mode; 20 for Hercules graphics
    bool graphics = false;  // pixels (below) instead of cells
    // Text: the active page, rows x columns cells of character | attribute << 8.
    int rows = 0, columns = 0;
    std::vector<uint16_t> cells;
    // Graphics: width x height colour indices, row after row.
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    // Graphics: the text grid, row after row (empty in text modes).
    std::vector<GraphicsTextCell> text;
    // The 16 palette registers as the adapter holds them (CGA and Hercules: the values
    // that would give their fixed colours), and what each colour index shows: in text
    // the 16 CGA colours of the cell look, in graphics the pixel colours of the mode.
    uint8_t palette[16] = {};
    Rgb colours[16] = {};
    DisplayCursor cursor;
    bool blink = true;        // attribute bit 7 blinks (false: bright backgrounds)
    bool monochrome = false;  // a monochrome display (mode 7, 15 or Hercules graphics)
    uint64_t change_count = 0;

    uint16_t cell(int row, int column) const {
        if (row < 0 || column < 0 || row >= rows || column >= columns) return 0x0720;
        return cells[static_cast<size_t>(row * columns + column)];
    }
};

// Describes the screen now. The _into form reuses the frame's buffers.
DisplayFrame display_frame();
void display_frame_into(DisplayFrame& frame);
// Whether the screen shows a graphics frame now (without describing it).
bool display_shows_pixels();

// How a cell's attribute shows. Colour displays: foreground 0-15 on background 0-15 (a
// set bit 7 blinks, or brightens the background when blinking is off). Monochrome
// displays: normal, intense, underlined, reverse or invisible, with the colours a
// monochrome monitor gives them (7 or 15 on 0, 0 on 7, 0 on 0).
struct CellLook {
    uint8_t foreground = 7, background = 0;
    bool blink = false;
    bool intense = false;    // monochrome: bright text
    bool underline = false;  // monochrome: underlined
    bool reverse = false;    // monochrome: dark text on a lit cell
    bool invisible = false;  // monochrome: nothing shows
};
CellLook cell_look(uint8_t attribute, bool blink, bool monochrome);

// The 16 CGA colours of the text modes (0 black, 1 blue, ..., 6 brown, 7 grey, 8-15 bright).
Rgb cga_colour(int colour);

// The screen text of a frame: its rows as UTF-8 lines with trailing blanks removed, each
// ending in '\n' (25 empty lines in graphics); with `attributes`, instead each row's
// attributes in hex, two digits a cell.
std::string display_text(const DisplayFrame& frame);
std::string display_attributes(const DisplayFrame& frame);

// Change tracking for a back end: take() describes the screen and marks what differs
// from the frame taken before (everything after restart()).
class DisplayChanges {
public:
    // True when the screen may have changed since the last take().
    bool pending() const;
    const DisplayFrame& take();
    const DisplayFrame& current() const { return now_; }
    // Whether everything is to be drawn afresh, a cell or any pixel differs.
    bool repaint() const { return repaint_; }
    bool cell_changed(int row, int column) const;
    bool pixels_changed() const { return pixels_changed_; }
    // The next take() marks everything changed (a repaint, a resized terminal).
    void restart() { fresh_ = true; }

private:
    DisplayFrame now_, before_;
    bool fresh_ = true;    // the next take repaints everything
    bool repaint_ = true;  // the last take repaints everything
    bool taken_ = false;
    bool pixels_changed_ = true;
};

}  // namespace tw
