// Pieces shared by the analysis reports.
#include "reports/report_common.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "analysis/history.h"
#include "graphics/printer.h"
#include "platform/dos.h"
#include "storage/keyed_file.h"
#include "storage/system_parameters.h"
#include "tui/colours.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace tw {

bool open_report_security_list() {
    std::string base = security_list_base_name(system_settings.data_path);
    if (base.size() > static_cast<size_t>(KEYED_MAX_KEY)) return false;
    if (!dos_file_exists(base + ".IDX") || !dos_file_exists(base + ".DAT")) return false;
    char key[KEYED_MAX_KEY + 1] = {};
    std::snprintf(key, sizeof key, "%s", base.c_str());
    return keyed_file_command('O', key, sizeof key, 0, nullptr, nullptr, keyed_field_map, 0) >= 0;
}

void close_report_security_list() {
    char key[2] = {};
    keyed_file_command('C', key, sizeof key, 0, nullptr, nullptr, keyed_field_map, 0);
}

bool report_list_record(char command, SecurityRecord& record) {
    // The walk keeps its place in the keyed file's own cursor; the key buffer only
    // receives the key found.
    char key[KEYED_MAX_KEY + 1] = {};
    record = SecurityRecord{};
    return security_list_command(command, key, sizeof key, record) > 0;
}

bool report_list_lookup(const char* ticker, SecurityRecord& record) {
    char key[KEYED_MAX_KEY + 1] = {};
    std::snprintf(key, sizeof key, "%s", ticker);
    record = SecurityRecord{};
    if (key[0] == 0) return false;
    if (security_list_command('G', key, sizeof key, record) == 1) return true;
    record = SecurityRecord{};
    return false;
}

bool is_analysed_security(const SecurityRecord& record) {
    return record.status[0] == 'A' && (record.type[0] == 'S' || record.type[0] == 'P');
}

void set_report_plot_geometry() {
    // Class 1 (640 x 200) on the CGA, 18 grid units on the taller screens.
    plot_price_height = board_code == BOARD_CGA ? 10 : 18;
}

void hide_report_cursor() { set_cursor_shape(1, 6, 7); }

void restore_report_cursor() {
    if (is_monochrome_display()) {
        set_cursor_shape(0, 12, 13);
    } else {
        set_cursor_shape(0, 6, 7);
    }
}

void report_text(int row, int column, const char* text) {
    write_at(row, column, colour_scheme.screen.fg, colour_scheme.screen.bg, text);
}

void report_text(int row, int column, const std::string& text) {
    report_text(row, column, text.c_str());
}

void report_frame(int top, int bottom, int left, int right, const char* title) {
    const ColourScheme& c = colour_scheme;
    draw_box(top, bottom, left, right, 3, c.screen_box_border.fg, c.screen_box_border.bg,
             c.screen_box_title_fg, title);
}

void report_separator(int row) {
    draw_separator(row, 0, 79, colour_scheme.screen_box_border.fg,
                   colour_scheme.screen_box_border.bg);
}

void report_frame_char(int row, int column, int character) {
    set_cursor(row, column);
    put_cells(1, character, colour_scheme.screen_box_border.fg, colour_scheme.screen_box_border.bg);
}

void report_blank(int row, int first, int last) {
    if (last >= first) blank_cells(row, first, last - first + 1);
}

void report_prompt(const char* text) {
    show_prompt_line(text, colour_scheme.screen.fg, colour_scheme.screen.bg);
}

void show_report_printing_box(const char* title) {
    clear_screen(colour_scheme.screen.fg, colour_scheme.screen.bg);
    report_frame(5, 10, 20, 60, title);
    report_text(8, 32, "Printing......");
}

void initialise_report_printer() {
    printer_init(0);
    printer_reset();
}

void report_end_line() { report_put(REPORT_LINE_END, ""); }

std::string decimal_text(long value) {
    char text[24];
    std::snprintf(text, sizeof text, "%ld", value);
    return text;
}

void report_put_number(int column, long value) { report_put(column, decimal_text(value).c_str()); }

int truncate_int(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

void advance_progress_row(ProgressRows& rows) {
    if (rows.row < rows.last) {
        ++rows.row;
        return;
    }
    clear_window(1, colour_scheme.screen.fg, colour_scheme.screen.bg, rows.first, 1, rows.last,
                 78, 0);
    for (int column : rows.line_columns)
        if (column >= 0) report_frame_char(rows.last, column, 0xB3);
}

int read_report_key(bool accept_s, bool accept_pages) {
    for (;;) {
        int code = 0;
        int extended = read_key(code);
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

}  // namespace tw
