#pragma once
// Screen furniture: clearing the screen or a rectangle in a colour pair, text at a
// position or centred on a row, blanking runs of cells, framed boxes with a centred
// title, and saving and restoring the cells under a pop-up box. Positions are (row,
// column) with rows 0 to 24 and columns 0 to 79; colours are (foreground, background)
// pairs as the cell writers of screen.h take them.
#include <cstdint>
#include <string>
#include <vector>

namespace tw {

// The prompt and status line.
constexpr int PROMPT_ROW = 24;

// Frame characters (code page 437) by style 0 to 5, in the order: horizontal edge,
// vertical edge, top-left, top-right, bottom-right, bottom-left corner.
constexpr int FRAME_STYLE_COUNT = 6;
extern const uint8_t FRAME_STYLES[FRAME_STYLE_COUNT][6];

// Text modes: clears rows 0 to 24 to blanks in the pair. CGA graphics modes 4 to 6: sets
// the current mode again, which clears the graphics screen. Then cursor at (0, 0). 0.
int clear_screen(int fg, int bg);
// Blanks with attribute 7 (grey on black) everywhere, cursor at (0, 0).
void clear_screen_to_grey();
// The display's normal underline cursor, shown: lines 12-13 on a monochrome display,
// 6-7 on the others.
void show_normal_cursor();
// Scrolls the rectangle up (down 0) or down (down 1) by `lines` rows, filling the freed
// rows with blanks in the pair; lines 0 clears it. 0, or -1 and nothing done on bad
// arguments (a one-row rectangle can only be cleared).
int clear_window(int lines, int fg, int bg, int top, int left, int bottom, int right, int down);
// Cursor to (row, column), then the text; the cursor ends after it.
void write_at(int row, int column, int fg, int bg, const char* text);
// The text on the cursor's row from column (columns - length) / 2; -1 for an empty text.
int write_centred(const char* text, int fg, int bg);
// Blanks `count` cells from (row, column), keeping attributes, wrapping over rows;
// negative counts go backwards. Cells blanked, -1 for a bad row, -2 for a bad column.
int blank_cells(int row, int column, int count);
// Frame of the rectangle in the pair; the title (unless empty or starting with '&') is
// centred on the top edge in title_fg on bg. The inside is not touched.
void draw_box(int top, int bottom, int left, int right, int style, int fg, int bg, int title_fg,
              const char* title);
// C3 at (row, column), C4 in the next width - 1 cells, B4 at column + width.
void draw_separator(int row, int column, int width, int fg, int bg);

// Cells (character and attribute) a saved rectangle needs.
int region_cell_count(int top, int left, int bottom, int right);
// Copy the rectangle's cells into / out of a buffer of region_cell_count cells, row by
// row. -1 and nothing copied in the CGA graphics modes 4 to 6.
int save_region(int top, int left, int bottom, int right, uint16_t* buffer);
int restore_region(int top, int left, int bottom, int right, const uint16_t* buffer);

// A saved rectangle that owns its buffer, for pop-up boxes.
struct SavedRegion {
    int top = 0, left = 0, bottom = -1, right = -1;
    std::vector<uint16_t> cells;
    bool saved = false;
};
SavedRegion save_region(int top, int left, int bottom, int right);
void restore_region(const SavedRegion& region);

// Row 24: cleared to 80 blanks in the pair with the text centred on it in the same pair;
// clear_prompt_line clears it again in the screen pair of the colour scheme.
void show_prompt_line(const char* text, int fg, int bg);
void clear_prompt_line();

// A line on row 24 saying what an action did or why a typed value was refused, in the
// field-entry pair. It stays while the next field is edited: the next field editor shows
// it in place of its own prompt. An operation that ends with one leaves it on the
// menu's screen, and the menu takes it.
void show_notice_line(const std::string& text);
// The notice waiting for the next field editor, taken; empty when there is none.
std::string take_notice_line();
// A refused value: the beep, and the reason as a notice line.
void refuse_value(const std::string& why);
// A count as notices write it: digits grouped by commas and the noun in its number
// ("3,412 days", "1 day").
std::string count_of(long n, const char* singular, const char* plural);

}  // namespace tw
