// Windows and boxes over the cell writers and video memory copies of screen.h.
#include "tui/windows.h"

#include <algorithm>
#include <cstring>

#include "tui/colours.h"
#include "tui/screen.h"

namespace tw {

// Draws the text interface's boxes, separators, prompt row and notices, and clears, scrolls, saves
// and restores rectangles of the screen. Two paths lead to the screen: text, borders and blanks
// place the cursor and write there, while window clears and region copies move cells directly at
// offset row * columns + column. Rectangles include all four edges, counted from 0. The state kept
// here is the text of the last notice, which show_notice_line stores and take_notice_line hands
// over once.
const uint8_t FRAME_STYLES[FRAME_STYLE_COUNT][6] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // NUL characters, shown blank
    {0xC4, 0xB3, 0xDA, 0xBF, 0xD9, 0xC0},  // single line
    {0xCD, 0xBA, 0xC9, 0xBB, 0xBC, 0xC8},  // double line
    {0xCD, 0xB3, 0xD5, 0xB8, 0xBE, 0xD4},  // double horizontal, single vertical
    {0x20, 0x20, 0x20, 0x20, 0x20, 0x20},  // all blanks
    {0x20, 0x20, 0xDA, 0xBF, 0xD9, 0xC0},  // blank edges, single-line corners
};

namespace {

constexpr int ROWS = 25;

// The width is asked for on each call, since a mode change can alter it; 80 stands in when the
// reported width is not positive.
int screen_columns() {
    int mode = 0, columns = 80, page = 0;
    read_video_state(mode, columns, page);
    return columns > 0 ? columns : 80;
}

bool cga_graphics_mode() {
    int mode = get_video_mode();
    return mode >= 4 && mode <= 6;
}

// The attribute of the window clear: background * 16 + foreground, the blink bit for
// foregrounds 16 to 31.
uint8_t clear_attribute(int fg, int bg) {
    // For example fg 20 on bg 1 gives 16 + 20 - 16 = 20, and with bit 7 set 0x94: blinking colour
    // 4 on background 1.
    if (fg < 16) return static_cast<uint8_t>(bg * 16 + fg);
    return static_cast<uint8_t>((bg * 16 + fg - 16) | 0x80);
}

}  // namespace

int clear_screen(int fg, int bg) {
    if (cga_graphics_mode()) {
        // Setting the current mode again stands in for the cell clear in graphics modes, where
        // memory holds pixels; fg and bg play no part here.
        set_bios_mode(get_video_mode());
    } else {
        clear_window(0, fg, bg, 0, 0, ROWS - 1, screen_columns() - 1, 0);
    }
    set_cursor(0, 0);
    return 0;
}

void clear_screen_to_grey() {
    clear_window(0, 7, 0, 0, 0, ROWS - 1, screen_columns() - 1, 0);
    set_cursor(0, 0);
}

void show_normal_cursor() {
    if (is_monochrome_display()) {
        // Cursor lines count from the top of the character cell: the last two of 14 on monochrome,
        // the last two of 8 otherwise.
        set_cursor_shape(0, 12, 13);
    } else {
        set_cursor_shape(0, 6, 7);
    }
}

int clear_window(int lines, int fg, int bg, int top, int left, int bottom, int right, int down) {
    const int columns = screen_columns();
    if (left > columns || right > columns) return -1;
    if (lines > bottom - top + 1 || lines < 0) return -1;
    if (top < 0 || left > 79 || bottom > 24 || right < 0) return -1;
    if (bottom < top || bottom < 0 || left < 0 || right < left) return -1;
    // A window of one row can only be cleared, not scrolled.
    if (top == bottom && lines != 0) return -1;
    // The scroll service clips a right edge on the screen's width (callers clear one
    // column past a box, which may be column 80).
    if (right >= columns) right = columns - 1;
    // Reached in a 40-column mode with left and right both 40: right becomes 39, leaving nothing
    // to clear.
    if (left > right) return 0;

    const int width = right - left + 1;
    const int height = bottom - top + 1;
    const uint16_t blank = static_cast<uint16_t>(clear_attribute(fg, bg) << 8 | 0x20);
    std::vector<uint16_t> row(width);
    // A shift by the full height keeps no row, so lines equal to the height has the same effect as
    // 0.
    const int shift = (lines == 0) ? height : lines;
    // Move the kept rows, then fill the freed ones.
    if (shift < height) {
        if (down == 0) {
            for (int r = top; r + shift <= bottom; ++r) {
                read_screen_cells(width, (r + shift) * columns + left, row.data());
                write_screen_cells(width, r * columns + left, row.data());
            }
        } else {
            // Moving down needs the opposite order, from the bottom, or a source row would be
            // overwritten before it was copied.
            for (int r = bottom; r - shift >= top; --r) {
                read_screen_cells(width, (r - shift) * columns + left, row.data());
                write_screen_cells(width, r * columns + left, row.data());
            }
        }
    }
    std::fill(row.begin(), row.end(), blank);
    for (int i = 0; i < shift; ++i) {
        const int r = (down == 0) ? bottom - i : top + i;
        write_screen_cells(width, r * columns + left, row.data());
    }
    return 0;
}

void write_at(int row, int column, int fg, int bg, const char* text) {
    set_cursor(row, column);
    put_text(text, fg, bg);
}

// The row is taken from the cursor, so the caller places it first; the column it had is ignored.
// The text must not be null, and should fit the screen width: 11 characters on 80 columns start at
// column 34. Empty text gives -1 and leaves the cursor alone.
int write_centred(const char* text, int fg, int bg) {
    const int length = static_cast<int>(std::strlen(text));
    if (length == 0) return -1;
    int row = 0, column = 0;
    get_cursor(row, column);
    set_cursor(row, (screen_columns() - length) / 2);
    put_text(text, fg, bg);
    return 0;
}

// Blanks cells from the given one onwards, or backwards for a negative count, the starting cell
// included; attributes stay. The result is the number blanked, less than asked when the screen's
// first or last cell is reached, or -1 for a bad row and -2 for a bad column.
int blank_cells(int row, int column, int count) {
    int mode = 0, columns = 80, page = 0;
    read_video_state(mode, columns, page);
    const int width = (mode == 0 || mode == 1) ? 40 : 80;
    if (row < 0 || row > 24) return -1;
    if (column < 0 || column >= width) return -2;
    int done = 0;
    if (count >= 0) {
        // One write for the cells up to the end of each row.
        while (done < count && row < ROWS) {
            // From column 78 of 80, a count of 5 makes a run of 2 and then one of 3 on the next
            // row.
            const int run = std::min(count - done, width - column);
            set_cursor(row, column);
            put_char_only(run, ' ');
            done += run;
            column += run;
            if (column >= width) {
                column = 0;
                ++row;
            }
        }
    } else {
        while (done < -count && row >= 0) {
            set_cursor(row, column);
            put_char_only(1, ' ');
            ++done;
            if (--column < 0) {
                column = width - 1;
                --row;
            }
        }
    }
    // The cursor ends on the cell after the last one blanked, in the direction of travel. Past
    // either end of the screen there is no such cell, and it stays where the last write began.
    if (row >= 0 && row < ROWS) set_cursor(row, column);
    return done;
}

void draw_box(int top, int bottom, int left, int right, int style, int fg, int bg, int title_fg,
              const char* title) {
    if (style < 0 || style >= FRAME_STYLE_COUNT) style = 0;
    // Order within a style: horizontal edge, vertical edge, then the corners clockwise from top
    // left.
    const uint8_t* c = FRAME_STYLES[style];
    set_cursor(top, left);
    put_cells(1, c[2], fg, bg);
    if (right - left - 1 > 0) {
        set_cursor(top, left + 1);
        put_cells(right - left - 1, c[0], fg, bg);
    }
    set_cursor(top, right);
    put_cells(1, c[3], fg, bg);
    for (int r = top + 1; r < bottom; ++r) {
        set_cursor(r, left);
        put_cells(1, c[1], fg, bg);
        set_cursor(r, right);
        put_cells(1, c[1], fg, bg);
    }
    set_cursor(bottom, left);
    put_cells(1, c[5], fg, bg);
    if (right - left - 1 > 0) {
        set_cursor(bottom, left + 1);
        put_cells(right - left - 1, c[0], fg, bg);
    }
    set_cursor(bottom, right);
    put_cells(1, c[4], fg, bg);

    // A title beginning with "&" is not drawn, just like a missing or empty one.
    if (title == nullptr || title[0] == '\0' || title[0] == '&') return;
    const int length = static_cast<int>(std::strlen(title));
    // The title overwrites part of the top edge: with left 10, right 50 and 6 characters it starts
    // at 10 + 20 - 3 = 27.
    write_at(top, left + (right - left) / 2 - length / 2, title_fg, bg, title);
}

// Covers width + 1 cells, so width is the distance between a box's left and right edges: column 10
// and width 40 put the end pieces at 10 and 50.
void draw_separator(int row, int column, int width, int fg, int bg) {
    set_cursor(row, column);
    put_cells(1, 0xC3, fg, bg);
    if (width - 1 > 0) {
        set_cursor(row, column + 1);
        put_cells(width - 1, 0xC4, fg, bg);
    }
    set_cursor(row, column + width);
    put_cells(1, 0xB4, fg, bg);
}

int region_cell_count(int top, int left, int bottom, int right) {
    if (bottom < top || right < left) return 0;
    return (bottom - top + 1) * (right - left + 1);
}

// The buffer must hold region_cell_count cells; they are stored row by row without gaps. The edges
// are not checked here.
int save_region(int top, int left, int bottom, int right, uint16_t* buffer) {
    if (cga_graphics_mode()) return -1;
    const int columns = screen_columns();
    // Full-width rows follow each other in video memory, so one copy takes them all, in the same
    // layout as the row loop.
    if (left == 0 && right == columns - 1) {
        read_screen_cells((bottom - top + 1) * columns, top * columns, buffer);
        return 0;
    }
    const int width = right - left + 1;
    for (int r = top; r <= bottom; ++r, buffer += width) {
        read_screen_cells(width, r * columns + left, buffer);
    }
    return 0;
}

int restore_region(int top, int left, int bottom, int right, const uint16_t* buffer) {
    if (cga_graphics_mode()) return -1;
    const int columns = screen_columns();
    if (left == 0 && right == columns - 1) {
        write_screen_cells((bottom - top + 1) * columns, top * columns, buffer);
        return 0;
    }
    const int width = right - left + 1;
    for (int r = top; r <= bottom; ++r, buffer += width) {
        write_screen_cells(width, r * columns + left, buffer);
    }
    return 0;
}

SavedRegion save_region(int top, int left, int bottom, int right) {
    SavedRegion region;
    region.top = top;
    region.left = left;
    region.bottom = bottom;
    region.right = right;
    const int count = region_cell_count(top, left, bottom, right);
    // An empty or off-screen region returns before any cells are read, and restore_region draws
    // only when `saved` is set.
    if (count <= 0 || top < 0 || left < 0 || bottom > 24 || right >= screen_columns()) {
        return region;
    }
    region.cells.resize(count);
    region.saved = save_region(top, left, bottom, right, region.cells.data()) == 0;
    return region;
}

void restore_region(const SavedRegion& region) {
    if (!region.saved) return;
    restore_region(region.top, region.left, region.bottom, region.right, region.cells.data());
}

void show_prompt_line(const char* text, int fg, int bg) {
    set_cursor(PROMPT_ROW, 0);
    put_cells(80, ' ', fg, bg);
    // put_cells left the cursor on the prompt row, which is where write_centred takes its row
    // from.
    write_centred(text, fg, bg);
}

void clear_prompt_line() {
    set_cursor(PROMPT_ROW, 0);
    put_cells(80, ' ', colour_scheme.screen.fg, colour_scheme.screen.bg);
}

namespace {
std::string& pending_notice() {
    static std::string text;
    return text;
}
}  // namespace

void show_notice_line(const std::string& text) {
    const std::string shown = text.substr(0, 80);
    show_prompt_line(shown.c_str(), colour_scheme.field_edit.fg, colour_scheme.field_edit.bg);
    // A newer notice replaces one not yet taken; the stored text is the one cut to 80 characters.
    pending_notice() = shown;
}

std::string take_notice_line() {
    std::string text;
    // The swap leaves the stored text empty, so a second call returns an empty string; the screen
    // is not touched.
    text.swap(pending_notice());
    return text;
}

std::string count_of(long n, const char* singular, const char* plural) {
    const std::string digits = std::to_string(n < 0 ? -n : n);
    std::string grouped = n < 0 ? "-" : "";
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three: 1234567 gets
        // them before the 2 and the 5, giving "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    // Only exactly 1 takes the singular; 0 and -1 take the plural.
    return grouped + " " + (n == 1 ? singular : plural);
}

void refuse_value(const std::string& why) {
    // The tone is waited out, so the notice appears after it ends.
    beep();
    show_notice_line(why);
}

}  // namespace tw
