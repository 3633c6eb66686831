// Pieces shared by the analysis reports.
#include "reports/report_common.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "analysis/history.h"
#include "platform/dos.h"
#include "printing/printer.h"
#include "storage/keyed_file.h"
#include "storage/price_file.h"
#include "storage/security_list.h"
#include "tui/colours.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace tw {

// Only the first character of each field is compared; anything after it is ignored.
bool is_analysed_security(const SecurityRecord& record) {
    return record.status[0] == 'A' && (record.type[0] == 'S' || record.type[0] == 'P');
}

// The dates start at 0 before the load. The name load_history fills in is dropped, and every
// result other than LOAD_OK becomes false, so a caller that needs the reason has to call
// load_history itself, as rate_security does.
bool load_report_history(History& h, const std::string& data_path, const char* ticker, DayNumber market,
                         DayNumber& first, DayNumber& last) {
    first = 0;
    last = 0;
    char name[PRICE_NAME_WIDTH + 1] = {};
    return load_history(h, data_path, ticker, market, first, last, name, ANALYSIS_DAYS, report_price_height()) ==
           LOAD_OK;
}

// The height goes into each history load, and the ratings store keeps it in its context, so a
// different height empties the store.
int report_price_height() {
    // Class 1 (640 x 200) on the CGA, 18 grid units on the taller screens.
    return board_code == BOARD_CGA ? PLOT_PRICE_HEIGHT_CLASS_1 : PLOT_PRICE_HEIGHT;
}

// The colours are looked up at each call, so a changed scheme shows from the next text on.
void report_text(int row, int column, const char* text) {
    write_at(row, column, colour_scheme.screen.fg, colour_scheme.screen.bg, text);
}

void report_text(int row, int column, const std::string& text) { report_text(row, column, text.c_str()); }

void report_separator(int row) {
    draw_separator(row, 0, 79, colour_scheme.screen_box_border.fg, colour_scheme.screen_box_border.bg);
}

// put_cells takes no position and writes at the cursor, so the cursor has to be set first.
void report_frame_char(int row, int column, int character) {
    set_cursor(row, column);
    put_cells(1, character, colour_scheme.screen_box_border.fg, colour_scheme.screen_box_border.bg);
}

void report_blank(int row, int first, int last) {
    // Both ends are included, hence the + 1; a range with last below first blanks nothing.
    if (last >= first) blank_cells(row, first, last - first + 1);
}

void report_prompt(const char* text) { show_prompt_line(text, colour_scheme.screen.fg, colour_scheme.screen.bg); }

// The order matters: the frame and the separator are drawn first, then the column lines overwrite
// single cells of them with junctions on rows 0, 2 and 23.
void draw_report_progress_frame(const char* title, int column_a, int column_b) {
    clear_screen(colour_scheme.screen.fg, colour_scheme.screen.bg);
    report_frame(0, 23, 0, 79, title);
    report_separator(2);
    for (int column : {column_a, column_b}) {
        report_frame_char(0, column, 0xD1);
        report_frame_char(1, column, 0xB3);
        report_frame_char(2, column, 0xC5);
        for (int row = 3; row <= 22; ++row) report_frame_char(row, column, 0xB3);
        report_frame_char(23, column, 0xCF);
    }
}

namespace {

// Rows first..last move up by one over columns 1..78 and the last is blanked: what the
// scroll service does, with one read and one write of the rows' cells for the move
// instead of a read and a write for every row, as a run scrolls once for each security
// of the list. The cells of the span outside those columns go back as they were read.
void scroll_progress_rows(int first, int last) {
    constexpr int LEFT = 1, RIGHT = 78, WIDTH = RIGHT - LEFT + 1, MAX_ROWS = 25, MAX_COLUMNS = 80;
    int mode = 0, columns = 0, page = 0;
    read_video_state(mode, columns, page);
    const int fg = colour_scheme.screen.fg, bg = colour_scheme.screen.bg;
    // The block move relies on 80 columns and on at least two rows inside the buffer. Anything
    // else, a single row included, is left to the scroll service.
    if (columns != MAX_COLUMNS || first < 0 || last >= MAX_ROWS || first >= last) {
        clear_window(1, fg, bg, first, LEFT, last, RIGHT, 0);
        return;
    }
    uint16_t cells[MAX_ROWS * MAX_COLUMNS];
    // Cell offset of column 1 of the first row. For rows 3 to 22 it is 3 x 80 + 1 = 241, and the
    // read takes 19 x 80 + 78 = 1598 cells, ending at column 78 of row 22.
    const int start = first * columns + LEFT;
    read_screen_cells((last - first) * columns + WIDTH, start, cells);
    // Going from the top down, each row is copied before it is overwritten. Only 78 of every 80
    // cells are copied, which leaves columns 79 and 0 between the rows as read.
    for (int r = 0; r < last - first; ++r)
        std::memcpy(cells + r * columns, cells + (r + 1) * columns, WIDTH * sizeof cells[0]);
    // One row fewer than was read: the last row is not written back here but blanked by the call
    // that follows.
    write_screen_cells((last - 1 - first) * columns + WIDTH, start, cells);
    clear_window(0, fg, bg, last, LEFT, last, RIGHT, 0);
}

}  // namespace

// Call it between two progress lines and write the next one on rows.row. With the default rows 3
// to 22, the first 19 calls only step down; from the 20th on the row stays at 22 and the contents
// scroll.
void advance_progress_row(ProgressRows& rows) {
    if (rows.row < rows.last) {
        ++rows.row;
        return;
    }
    scroll_progress_rows(rows.first, rows.last);
    // The rows that moved up took their vertical lines with them; only the blanked last row has
    // lost its own.
    for (int column : rows.line_columns)
        if (column >= 0) report_frame_char(rows.last, column, 0xB3);
}

int read_report_key(bool accept_s, bool accept_pages) {
    for (;;) {
        int code = 0;
        int extended = read_key(code);
        // Plain and extended keys are told apart before the code is compared, because an extended
        // key's code can equal that of a letter. Typing U or D is therefore ignored, and those
        // results come from the page keys alone.
        if (extended == 0) {
            if (code == KEY_ESC) return KEY_ESC;
            if (code == 'P' || code == 'p') return 'P';
            if (accept_s && (code == 'S' || code == 's')) return 'S';
        } else if (accept_pages) {
            if (code == KEY_PGUP) return 'U';
            if (code == KEY_PGDN) return 'D';
        }
    }
}

// These const pointers are visible to other sources only because the included header declares them
// extern; without that they would be local to this one.
const char* const REPORT_SHORT_PROMPT = "Press P key to print or ESC key to exit action list.";
const char* const REPORT_CHOICE_PROMPT =
    "Press P key to send report to printer or S key to display report on screen.";
const char* const REPORT_FIRST_PAGE_PROMPT =
    "Press PgDn key to go to next page, P key to print, or ESC key to exit.";
const char* const REPORT_MIDDLE_PAGE_PROMPT =
    "Press PgDn key to go to next page, PgUp to go to previous page, or P to print.";
const char* const REPORT_LAST_PAGE_PROMPT =
    "Press PgUp key to go to previous page,P key to print, or ESC key to exit.";

// Pages count from 1. A page is drawn again only after the number changed, so PgUp on the first
// page and PgDn on the last just wait for another key.
int page_report_screen(int pages, const char* last_prompt, const std::function<bool(int page)>& draw) {
    int page = 1;
    bool redraw = true;
    for (;;) {
        if (redraw) {
            if (!draw(page)) return KEY_ESC;
            // Written after draw has returned, so a page that clears the screen does not wipe its
            // prompt. Page 1 is tested before the last page, which is why a single page would get
            // the first-page prompt.
            report_prompt(page == 1       ? REPORT_FIRST_PAGE_PROMPT
                          : page == pages ? last_prompt
                                          : REPORT_MIDDLE_PAGE_PROMPT);
            redraw = false;
        }
        const int key = read_report_key(false, true);
        if (key == KEY_ESC || key == 'P') return key;
        if (key == 'D' && page < pages) {
            ++page;
            redraw = true;
        } else if (key == 'U' && page > 1) {
            --page;
            redraw = true;
        }
    }
}

}  // namespace tw
