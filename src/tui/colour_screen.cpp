// The Modify Colors screen: palette, samples of each kind of screen, area selection,
// colour picking and the two resets.
#include "tui/colour_screen.h"

#include <cstring>
#include <string>

#include "tui/colours.h"
#include "tui/menu.h"
#include "tui/messages.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace tw {

namespace {

constexpr int MSG_PLOTS_NEED_COLOUR = 16;
constexpr int MSG_CHOOSE_AREA_HELP = 123;
constexpr int MSG_PICK_COLOUR_HELP = 124;

// Sample area of the painters.
constexpr int SAMPLE_TOP = 4, SAMPLE_LEFT = 1, SAMPLE_BOTTOM = 16, SAMPLE_RIGHT = 48;

// The configuration pair: the screen pair in force when the screen started. The
// screen's own texts stay in it whatever is painted.
ColourPair cfg;

// Takes three screen cells, so in menu_help_lines the text after it starts at column 32 when the
// key is drawn at column 29.
const char ENTER_KEY[] = "\x11\xC4\xD9";

// Reads cfg and not the live scheme, so help lines and notices stay readable while
// colour_scheme.screen is being changed.
void text_at(int row, int column, const char* text) { write_at(row, column, cfg.fg, cfg.bg, text); }

// Covers rows 18 to 22 and columns 2 to 47, the inside of the box that modify_colours draws once
// at rows 17 to 23. A wider area would erase the box's frame.
void clear_help_lines() { clear_window(0, cfg.fg, cfg.bg, 18, 2, 22, 47, 0); }

void menu_help_lines() {
    clear_help_lines();
    text_at(18, 3, "To modify colors for a specific screen  use");
    text_at(19, 3, "the cursor keys to move the selector bar to");
    text_at(20, 3, "your selection and press [");
    text_at(20, 29, ENTER_KEY);
    text_at(20, 32, "] or enter the");
    text_at(21, 3, "first character of the selection.");
    text_at(22, 3, "Press [Esc] to exit from Modify Colors.");
}

void area_help_lines() {
    clear_help_lines();
    text_at(18, 3, "Area To Modify(Blinking):");
    text_at(20, 3, "Press [\x1B] and [\x1A] to select area to modify.");
    text_at(21, 3, (std::string("Press [") + ENTER_KEY + "] to modify selected area.").c_str());
    text_at(22, 3, "Press [Esc] to exit to menu selections.");
}

void pick_help_lines() {
    clear_help_lines();
    text_at(18, 3, "Area To Modify(Blinking):");
    text_at(19, 3, "Use the cursor keys to select new colors");
    text_at(20, 3, "from the palette.");
    text_at(21, 3, (std::string("Press [") + ENTER_KEY + "] to save the selected color.").c_str());
}

void clear_sample() { clear_window(0, cfg.fg, cfg.bg, SAMPLE_TOP, SAMPLE_LEFT, SAMPLE_BOTTOM, SAMPLE_RIGHT, 0); }

// Marks a foreground as blinking by adding 16 to its low four bits, so 7 becomes 23. The result is
// only for drawing: the colours in colour_scheme are left as they are.
int blink(int fg, bool on) { return on ? (fg & 15) + 16 : fg; }

// Lays out foregrounds as rows and backgrounds as columns, three cells to a pair: colour f on b
// sits at row 6 + f, columns 53 + 3b to 55 + 3b. Foreground 2 on background 4 is therefore at row
// 8, columns 65 to 67. pick_colour computes its frame from the same layout, so the two must change
// together.
void draw_palette() {
    const ColourScheme& s = colour_scheme;
    draw_box(4, 23, 51, 78, 3, s.menu_border.fg, s.menu_border.bg, s.menu_title_fg, " Color Palette ");
    for (int f = 0; f < 16; ++f) {
        for (int b = 0; b < 8; ++b) {
            set_cursor(6 + f, 53 + 3 * b);
            put_cells(1, ' ', f, b);
            set_cursor(6 + f, 54 + 3 * b);
            put_cells(1, 0x04, f, b);
            set_cursor(6 + f, 55 + 3 * b);
            put_cells(1, ' ', f, b);
        }
    }
}

// ---- Menus sample -------------------------------------------------------------------

const char* const MENU_ITEMS[4] = {" Selection One   ", " Selection Two   ", " Selection Three ",
                                   " Selection Four  "};

// Draws one area of the sample, blinking when on is true. run_painter draws the areas in ascending
// order, so the frame of areas 2 and 3 goes on after the items inside it and must leave those
// cells alone.
void menus_draw(int area, bool on) {
    ColourScheme& s = colour_scheme;
    switch (area) {
        case 0:
            for (int i = 1; i < 4; ++i)
                write_at(9 + i, 17, blink(s.menu_text.fg, on), s.menu_text.bg, MENU_ITEMS[i]);
            break;
        case 1: write_at(9, 17, blink(s.highlight.fg, on), s.highlight.bg, MENU_ITEMS[0]); break;
        // Border and title come from the same draw_box call, so areas 2 and 3 each redraw both and
        // differ only in which foreground goes through blink.
        case 2:
            draw_box(8, 13, 16, 34, 3, blink(s.menu_border.fg, on), s.menu_border.bg, s.menu_title_fg,
                     " Menu Title ");
            break;
        case 3:
            draw_box(8, 13, 16, 34, 3, s.menu_border.fg, s.menu_border.bg, blink(s.menu_title_fg, on),
                     " Menu Title ");
            break;
        default: break;
    }
}

// Also serves the Text Screens and Help Messages painters, whose areas follow the same order. An
// area outside 0 to 3 gives an empty text.
const char* menus_name(int area) {
    static const char* const names[4] = {"Text     ", "Bold Text", "Border   ", "Title    "};
    return area >= 0 && area < 4 ? names[area] : "";
}

// ---- Text Screens sample ------------------------------------------------------------

void text_screens_frame(int border_fg, int title_fg) {
    const ColourScheme& s = colour_scheme;
    draw_box(5, 14, 4, 44, 3, border_fg, s.screen_box_border.bg, title_fg, " Text Screen Title ");
    draw_separator(8, 4, 40, border_fg, s.screen_box_border.bg);
}

// Areas 0 and 1 are the field values beside the labels of text_screens_labels: rows 9 to 12 are
// display fields and row 13, the volume, is the edit field. Areas 2 and 3 share one frame call,
// with the blinking foreground passed in for the border or for the title.
void text_screens_draw(int area, bool on) {
    ColourScheme& s = colour_scheme;
    switch (area) {
        case 0: {
            int fg = blink(s.field_display.fg, on), bg = s.field_display.bg;
            write_at(6, 13, fg, bg, "XYZ     ");
            write_at(7, 13, fg, bg, "XYZ Security Corporation");
            write_at(9, 13, fg, bg, "08/31/87");
            write_at(10, 13, fg, bg, " 169 3/8");
            write_at(11, 13, fg, bg, " 166 5/8");
            write_at(12, 13, fg, bg, " 166 5/8");
            break;
        }
        case 1: {
            int fg = blink(s.field_edit.fg, on), bg = s.field_edit.bg;
            write_at(13, 13, fg, bg, "16320   ");
            write_at(15, 4, fg, bg, "   Enter ticker symbol or ESC to exit.   ");
            break;
        }
        case 2: text_screens_frame(blink(s.screen_box_border.fg, on), s.screen_box_title_fg); break;
        case 3: text_screens_frame(s.screen_box_border.fg, blink(s.screen_box_title_fg, on)); break;
        default: break;
    }
}

void text_screens_labels() {
    const ColourPair& p = colour_scheme.screen;
    write_at(6, 6, p.fg, p.bg, "ticker ");
    write_at(7, 6, p.fg, p.bg, "name");
    const char* const labels[5] = {"date", "high", "low", "close", "volume"};
    // Rows 9 to 13 must match the values that text_screens_draw writes from column 13.
    for (int i = 0; i < 5; ++i) write_at(9 + i, 6, p.fg, p.bg, labels[i]);
}

// ---- Help Messages sample -----------------------------------------------------------

void help_draw(int area, bool on) {
    // Three areas only: the message text inside the box, the prompt line below it and the border.
    // The box has no title, so the border foreground is simply passed again as its title colour.
    ColourScheme& s = colour_scheme;
    switch (area) {
        case 0:
            write_at(9, 5, blink(s.message_text.fg, on), s.message_text.bg,
                     " You may receive on-line help anywhere ");
            write_at(10, 5, blink(s.message_text.fg, on), s.message_text.bg,
                     " in the system by pressing the F1 key. ");
            break;
        case 1:
            write_at(13, 4, blink(s.message_prompt.fg, on), s.message_prompt.bg,
                     "          Press any key to exit.         ");
            break;
        case 2:
            draw_box(8, 11, 4, 44, 5, blink(s.message_border.fg, on), s.message_border.bg, s.message_border.fg,
                     "");
            break;
        default: break;
    }
}

const char* help_name(int area) { return menus_name(area); }

// ---- Screen Plots sample ------------------------------------------------------------

// Height of the zigzag (0..3) at a column of the price sample.
int zigzag(int column) {
    // The height rises for three columns and falls for three: remainders 0 to 5 give 0, 1, 2, 3,
    // 2, 1. Column 10 has remainder 4, so its height is 6 - 4 = 2.
    int p = column % 6;
    return p <= 3 ? p : 6 - p;
}

void plots_draw(int area, bool on) {
    ColourScheme& s = colour_scheme;
    // Every plot area is drawn on the main screen background, which is why plots_fg_only lets none
    // of them change it.
    const int bg = s.screen.bg;
    switch (area) {
        case 0: {
            int fg = blink(s.plot_data, on);
            write_at(4, 2, fg, bg, "XYZ   Security    08/31/87");
            const char* const values[7] = {"94 3/4", "94 7/8", "93 1/2", "106.10", "105.96", "104.56", "   592"};
            for (int i = 0; i < 7; ++i) write_at(4 + i, 42, fg, bg, values[i]);
            write_at(12, 42, fg, bg, " 72.24");
            write_at(15, 40, fg, bg, "42  37");
            break;
        }
        case 1:
            // Frames the RSI label and value, which lie on row 12 between the box's side edges at
            // columns 33 and 48.
            draw_box(11, 13, 33, 48, 1, blink(s.plot_selection, on), bg, blink(s.plot_selection, on), "");
            break;
        case 2:
        case 3:
        case 4: {
            // Pointers to members let one loop draw three curves: k = area - 2 picks the colour,
            // the glyph and the offset. The order must match areas 2 to 4 in plots_name and
            // plots_fg.
            static const int16_t ColourScheme::*const member[3] = {&ColourScheme::plot_price_data,
                                                                   &ColourScheme::plot_closing_price,
                                                                   &ColourScheme::plot_trading_ranges};
            static const char glyph[3] = {'\xB3', '.', '/'};
            int k = area - 2;
            int fg = blink(s.*member[k], on);
            for (int c = 2; c <= 31; ++c) {
                // Gives each curve its own third of the columns, so redrawing one never overwrites
                // another: k = 0 takes 2, 5, 8 and so on, k = 1 takes 3, 6, 9, and k = 2 takes 4,
                // 7, 10.
                if (c % 3 != (k + 2) % 3) continue;
                // The curves are also shifted down by k rows. For area 2 (k = 0), column 5 has
                // height 1 and lands on row 7; for area 3 (k = 1), column 3 has height 3 and lands
                // on row 10.
                set_cursor(6 + zigzag(c) + k, c);
                // The cast keeps a glyph above 127 from turning into a negative number where char
                // is signed.
                put_cells(1, static_cast<unsigned char>(glyph[k]), fg, bg);
            }
            break;
        }
        case 5: {
            int fg = blink(s.plot_indicator_bands, on);
            for (int row : {12, 15}) {
                for (int c = 2; c <= 31; ++c) {
                    // Leaves out the two cells that area 7 fills, so redrawing the bands while
                    // they are selected does not wipe out its markers.
                    if ((row == 12 && c == 9) || (row == 15 && c == 24)) continue;  // the outside markers
                    set_cursor(row, c);
                    put_cells(1, 0xC4, fg, bg);
                }
            }
            break;
        }
        case 6: {
            int fg = blink(s.plot_within_bands, on);
            for (int c = 4; c <= 30; c += 5) {
                // Alternates between the two rows that lie between the bands: column 4 gives 4 / 5
                // = 0 and row 13, column 9 gives 1 and row 14, column 14 gives 2 and row 13 again.
                set_cursor(13 + (c / 5) % 2, c);
                put_cells(1, '+', fg, bg);
            }
            break;
        }
        case 7: {
            int fg = blink(s.plot_outside_bands, on);
            set_cursor(12, 9);
            put_cells(1, '*', fg, bg);
            set_cursor(15, 24);
            put_cells(1, '*', fg, bg);
            break;
        }
        default: break;
    }
}

const char* plots_name(int area) {
    static const char* const names[8] = {"Data               ", "Selection Indicator", "Price Data         ",
                                         "Closing Price      ", "Trading Ranges     ", "Indicator Bands    ",
                                         "Within Bands       ", "Outside Bands   "};
    return area >= 0 && area < 8 ? names[area] : "";
}

void plots_labels() {
    const ColourPair& p = colour_scheme.screen;
    const char* const labels[7] = {"Close", "High", "Low", "High %", "Close %", "Low %", "Volume"};
    for (int i = 0; i < 7; ++i) write_at(4 + i, 34, p.fg, p.bg, labels[i]);
    write_at(12, 34, p.fg, p.bg, "RSI");
    draw_box(14, 16, 37, 48, 2, p.fg, p.bg, p.fg, "  ER ");
}

// ---- Painters -----------------------------------------------------------------------

struct Painter {
    // The highest area number, not the count: the areas run from 0 to last.
    int last;
    AreaDrawer draw;
    AreaName name;
    // Null when the sample has no fixed texts; run_painter checks before calling it.
    void (*labels)();
    // The pair each area edits, and whether only its foreground may change.
    int16_t* (*fg)(int area);
    // Like fg, returns a pointer straight into colour_scheme, so a picked colour takes effect at
    // once. Neither checks its argument, which must lie between 0 and last. Several areas may
    // share one background.
    int16_t* (*bg)(int area);
    bool (*foreground_only)(int area);
};

int16_t* menus_fg(int a) {
    ColourScheme& s = colour_scheme;
    int16_t* p[4] = {&s.menu_text.fg, &s.highlight.fg, &s.menu_border.fg, &s.menu_title_fg};
    return p[a];
}
int16_t* menus_bg(int a) {
    ColourScheme& s = colour_scheme;
    int16_t* p[4] = {&s.menu_text.bg, &s.highlight.bg, &s.menu_border.bg, &s.menu_border.bg};
    return p[a];
}
// The title is drawn on the border's background, so that background can be changed only through
// the border area.
bool menus_fg_only(int a) { return a == 3; }

int16_t* text_fg(int a) {
    ColourScheme& s = colour_scheme;
    int16_t* p[4] = {&s.field_display.fg, &s.field_edit.fg, &s.screen_box_border.fg, &s.screen_box_title_fg};
    return p[a];
}
int16_t* text_bg(int a) {
    ColourScheme& s = colour_scheme;
    int16_t* p[4] = {&s.field_display.bg, &s.field_edit.bg, &s.screen_box_border.bg, &s.screen_box_border.bg};
    return p[a];
}
// Area 0 has to keep the main screen background, and the title in area 3 shares the background of
// its box border.
bool text_fg_only(int a) { return a == 0 || a == 3; }

int16_t* help_fg(int a) {
    ColourScheme& s = colour_scheme;
    int16_t* p[3] = {&s.message_text.fg, &s.message_prompt.fg, &s.message_border.fg};
    return p[a];
}
int16_t* help_bg(int a) {
    ColourScheme& s = colour_scheme;
    int16_t* p[3] = {&s.message_text.bg, &s.message_prompt.bg, &s.message_border.bg};
    return p[a];
}
bool help_fg_only(int) { return false; }

int16_t* plots_fg(int a) {
    ColourScheme& s = colour_scheme;
    int16_t* p[8] = {&s.plot_data,           &s.plot_selection,       &s.plot_price_data,   &s.plot_closing_price,
                     &s.plot_trading_ranges, &s.plot_indicator_bands, &s.plot_within_bands, &s.plot_outside_bands};
    return p[a];
}
// The shared background still goes to pick_colour by reference, although the painter bars the keys
// that would change it.
int16_t* plots_bg(int) { return &colour_scheme.screen.bg; }
bool plots_fg_only(int) { return true; }

// The order follows the menu: modify_colours passes choice - 1 as the index. run_painter also
// relies on index 1 being the Text Screens painter.
const Painter PAINTERS[4] = {
    {3, menus_draw, menus_name, nullptr, menus_fg, menus_bg, menus_fg_only},
    {3, text_screens_draw, menus_name, text_screens_labels, text_fg, text_bg, text_fg_only},
    {2, help_draw, help_name, nullptr, help_fg, help_bg, help_fg_only},
    {7, plots_draw, plots_name, plots_labels, plots_fg, plots_bg, plots_fg_only},
};

void show_area_name(const char* name) {
    // Names differ in length, so the 19 cells from column 29 to 47 are blanked first; 19 is the
    // length of the longest name, "Selection Indicator".
    blank_cells(18, 29, 19);
    text_at(18, 29, name);
}

// Draws the whole sample without blinking, then alternates between choosing an area and picking
// its colour until choose_area returns -1. Picks go straight into colour_scheme, so leaving needs
// no saving step.
void run_painter(int index) {
    const Painter& p = PAINTERS[index];
    // The screen background may have been changed by paint_screen or a reset since the last visit,
    // so the display pair is brought into line before anything is drawn.
    if (index == 1) colour_scheme.field_display.bg = colour_scheme.screen.bg;
    clear_window(0, colour_scheme.screen.fg, colour_scheme.screen.bg, SAMPLE_TOP, SAMPLE_LEFT, SAMPLE_BOTTOM,
                 SAMPLE_RIGHT, 0);
    if (p.labels) p.labels();
    for (int a = 0; a <= p.last; ++a) p.draw(a, false);
    area_help_lines();
    int area = 0;
    // The first area is marked and named here because choose_area draws only when the selection
    // moves or is given up.
    p.draw(area, true);
    show_area_name(p.name(area));
    for (;;) {
        area = choose_area(area, p.last, p.draw, p.name);
        if (area < 0) return;
        pick_help_lines();
        show_area_name(p.name(area));
        // The field display pair keeps the screen background.
        int16_t* fg = p.fg(area);
        int16_t* bg = p.bg(area);
        while (pick_colour(*fg, *bg, p.foreground_only(area)) == 1) p.draw(area, true);
        // The area stays blinking after the pick, since it is still the selected one when
        // choose_area is entered again.
        p.draw(area, true);
        area_help_lines();
        show_area_name(p.name(area));
    }
}

void paint_screen() {
    ColourScheme& s = colour_scheme;
    auto sample = [&] {
        draw_box(SAMPLE_TOP, SAMPLE_BOTTOM, SAMPLE_LEFT, SAMPLE_RIGHT, 1, s.screen.fg, s.screen.bg, s.screen.fg,
                 "");
        write_at(13, 13, s.screen.fg, s.screen.bg, "This is the main screen color.");
        // Both lines end inside the frame (its right edge is column SAMPLE_RIGHT).
        write_at(14, 13, s.screen.fg, s.screen.bg, "Pick a new color from the palette.");
    };
    clear_window(0, s.screen.fg, s.screen.bg, SAMPLE_TOP, SAMPLE_LEFT, SAMPLE_BOTTOM, SAMPLE_RIGHT, 0);
    sample();
    pick_help_lines();
    // pick_colour returns after each single move, so the sample follows every key. Recolouring
    // changes only the colours of the cells, so the frame and both text lines need not be written
    // again.
    while (pick_colour(s.screen.fg, s.screen.bg, false) == 1)
        recolour_area(SAMPLE_TOP, SAMPLE_LEFT, SAMPLE_BOTTOM, SAMPLE_RIGHT, s.screen.fg, s.screen.bg);
}

// Each of the seven items has two lines, and the list holds all first lines before all second
// lines: item i uses entries i and i + 7. Item 0 is thus " Paint  " over " Screen ". The item
// order fixes the choice numbers in modify_colours.
MenuRecord colour_menu() {
    MenuRecord m;
    m.row = 1;
    m.vertical = 0;
    m.frame_style = 3;
    m.row_margin = 0;
    m.column_margin = 0;
    m.lines_per_item = 2;
    m.item_count = 7;
    m.title = " Modify Colors ";
    // One number per item, in item order; 123 and 124 are passed over because they are the help
    // messages for choosing an area and picking a colour.
    m.help = {117, 118, 119, 120, 121, 122, 125};
    m.items = {" Paint  ", " Menus ", "  Text   ", "   Help   ", " Screen ", " Color ", " Black/White ",
               " Screen ", "       ", " Screens ", " Messages ", " Plots  ", " Reset ", "    Reset    "};
    return m;
}

}  // namespace

// Changes the colours of a rectangle and keeps its characters. Corners are inclusive and must lie
// on the 25 by 80 screen; a bad or empty rectangle returns -1 before any cell is touched.
int recolour_area(int top, int left, int bottom, int right, int fg, int bg) {
    if (top < 0 || top > 24 || left < 0 || left > 79) return -1;
    int height = bottom - top + 1, width = right - left + 1;
    if (height < 1 || width < 1 || bottom > 24 || right > 79) return -1;
    // A cell holds its character in the low byte and its colours in the high byte, so the new
    // attribute is shifted up once and merged into each cell.
    const uint16_t attribute = static_cast<uint16_t>(cell_attribute(fg, bg)) << 8;
    // One full row is enough, because the checks above limit the width to 80.
    uint16_t cells[80];
    for (int r = top; r <= bottom; ++r) {
        read_screen_cells(width, r * 80 + left, cells);
        for (int i = 0; i < width; ++i) cells[i] = static_cast<uint16_t>((cells[i] & 0xFF) | attribute);
        write_screen_cells(width, r * 80 + left, cells);
    }
    return 0;
}

// The caller must already have drawn the starting area blinking. Left and Right wrap round, so
// with last = 7 Left from area 0 goes to 7. Enter returns the area still blinking; Esc redraws it
// plain and returns -1.
int choose_area(int area, int last, AreaDrawer draw, AreaName name) {
    if (last < 0) return -1;
    if (area < 0 || area > last) area = 0;
    for (;;) {
        int code = 0;
        int extended = read_key(code);
        if (extended && code == KEY_F1) {
            show_message(MSG_CHOOSE_AREA_HELP);
        } else if (extended && (code == KEY_LEFT || code == KEY_RIGHT)) {
            // The old area must be redrawn plain before area changes, or two areas would blink.
            draw(area, false);
            if (code == KEY_LEFT) area = area == 0 ? last : area - 1;
            else area = area == last ? 0 : area + 1;
            draw(area, true);
            show_area_name(name(area));
        } else if (!extended && code == KEY_ENTER) {
            return area;
        } else if (!extended && code == KEY_ESC) {
            draw(area, false);
            return -1;
        } else {
            beep();
        }
    }
}

// Handles one move: an arrow key that changes a colour returns 1, so the caller can redraw its
// sample and call again, while Enter or Esc returns 0. Both of those keep the colours reached so
// far. The new values are written directly through the references.
int pick_colour(int16_t& fg, int16_t& bg, bool foreground_only) {
    // Brings both values into the palette's range and stores them back even if no colour is then
    // chosen; a blinking 23 becomes 7.
    fg = static_cast<int16_t>(fg & 15);
    bg = static_cast<int16_t>(bg & 7);
    // The frame of 3 rows by 5 columns surrounds the three cells of the current pair. Foreground 2
    // on background 4 gives top 7 and left 64, with the pair itself at row 8, columns 65 to 67.
    const int top = fg + 5, left = 3 * bg + 52;
    // Must be saved before the frame is drawn: the frame covers parts of the neighbouring palette
    // cells, which are put back before returning.
    SavedRegion under = save_region(top, left, top + 2, left + 4);
    // The frame: white on the colours of the palette cells under it.
    static const uint8_t frame[3][5] = {
        {0xC9, 0xCD, 0xCD, 0xCD, 0xBB}, {0xBA, 0, 0, 0, 0xBA}, {0xC8, 0xCD, 0xCD, 0xCD, 0xBC}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 5; ++c) {
            // Zero marks the inside of the frame, where the chosen pair stays visible.
            if (frame[r][c] == 0) continue;
            uint16_t cell = 0;
            read_screen_cells(1, (top + r) * 80 + left + c, &cell);
            // Bits 12 to 14 of a cell are its background, so the frame seems to lie over the
            // palette without changing its colours.
            int cell_bg = (cell >> 12) & 7;
            set_cursor(top + r, left + c);
            put_cells(1, frame[r][c], 15, cell_bg);
        }
    }
    if (foreground_only) text_at(22, 3, "Background color can not be changed.");
    int result = -1;
    while (result < 0) {
        int code = 0;
        int extended = read_key(code);
        if (extended && code == KEY_F1) {
            show_message(MSG_PICK_COLOUR_HELP);
        } else if (extended && (code == KEY_UP || code == KEY_DOWN)) {
            int step = code == KEY_UP ? 15 : 1;  // minus one or plus one, modulo 16
            // Skips the foreground equal to the background, which would make text invisible. With
            // background 1, Up from 2 first gives (2 + 15) % 16 = 1 and then 0. One extra step is
            // enough, as only one value can match.
            do fg = static_cast<int16_t>((fg + step) % 16);
            while (fg == bg);
            result = 1;
        } else if (extended && (code == KEY_LEFT || code == KEY_RIGHT)) {
            if (foreground_only) {
                beep();
                continue;
            }
            int step = code == KEY_LEFT ? 7 : 1;
            // Adding 7 modulo 8 is one step back. With foreground 3, Left from background 4 gives
            // 3, is refused and goes on to 2. Foregrounds 8 to 15 match no background.
            do bg = static_cast<int16_t>((bg + step) % 8);
            while (fg == bg);
            result = 1;
        } else if (!extended && (code == KEY_ENTER || code == KEY_ESC)) {
            result = 0;
        } else {
            beep();
        }
    }
    restore_region(under);
    return result;
}

// Runs the menu loop until a negative choice. The painters and resets change colour_scheme
// directly, while cfg and the two entry pairs hold the starting colours for this screen's own
// texts and menu.
void modify_colours(int board, int colour) {
    ColourScheme& s = colour_scheme;
    cfg = s.screen;
    // Copies, not references, because the Menus painter and the resets may change these pairs
    // while the screen is open.
    const ColourPair entry_menu_text = s.menu_text;
    const ColourPair entry_highlight = s.highlight;

    clear_screen(cfg.fg, cfg.bg);
    draw_palette();
    draw_box(17, 23, 1, 48, 3, s.menu_border.fg, s.menu_border.bg, s.menu_title_fg, "");

    MenuRecord menu = colour_menu();
    MenuArea area;
    int mode = 1;
    for (;;) {
        menu_help_lines();
        // The screen's own menu keeps the colours it started with.
        ColourPair painted_text = s.menu_text, painted_highlight = s.highlight;
        s.menu_text = entry_menu_text;
        s.highlight = entry_highlight;
        int choice = run_menu(mode, menu, area);
        // Puts back the pairs as last painted or reset; without this, running the menu would undo
        // the user's choices.
        s.menu_text = painted_text;
        s.highlight = painted_highlight;
        mode = 2;
        set_cursor_shape(1, 6, 7);
        set_cursor(10, 6);
        // Erases the notice of an earlier reset. The 41 cells from column 6 hold the longer
        // black/white notice exactly and also cover the colour one, which starts at column 9.
        put_cells(41, ' ', cfg.fg, cfg.bg);
        if (choice < 0) {
            menu.selection = 0;
            break;
        }
        switch (choice) {
            case 0: paint_screen(); break;
            case 1:
            case 2:
            case 3: run_painter(choice - 1); break;
            case 4:
                // The plots sample needs both a colour display and an EGA or VGA board; otherwise
                // only the message is shown and the scheme stays unchanged.
                if (colour == 1 && (board == BOARD_EGA || board == BOARD_VGA)) {
                    run_painter(3);
                } else {
                    // The area help is up before the refusal, as for the other painters.
                    area_help_lines();
                    show_message(MSG_PLOTS_NEED_COLOUR);
                }
                break;
            case 5:
                reset_colours();
                text_at(10, 9, "** Default Colors Have Been Reset **");
                break;
            case 6:
                reset_black_white();
                text_at(10, 6, "** Default Black/White Have Been Reset **");
                break;
            default: break;
        }
        // The two resets are left out so that their notice on row 10, inside the sample area,
        // stays up until the next menu choice.
        if (choice <= 4) clear_sample();
    }
    show_normal_cursor();
}

}  // namespace tw
