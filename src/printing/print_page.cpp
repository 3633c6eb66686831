// The printed page of the reports.
#include "printing/print_page.h"

#include <cstdio>

#include "printing/printer.h"
#include "tui/colours.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace tw {

// Prints reports line by line through the printer layer's report line and draws the box shown
// meanwhile. Text placed with report_put reaches the printer only when report_end_line sends the
// line. print_report_pages drives the page loop: the caller's callbacks must end their own lines,
// since the loop only counts one line per entry.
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

void print_report_page_title(const char* title, int title_column, int page, const char* date) {
    report_put(32, "ORV Trendwright");
    report_end_line();
    report_put(title_column, title);
    report_put(71, "Page ");
    report_put_number(76, page);
    report_end_line();
    report_put(36, date);
    report_end_line();
    report_end_line();
}

bool print_report_pages(size_t count, const std::function<void(int page)>& heading,
                        const std::function<void(size_t index)>& print_line, int& page, int& lines) {
    page = 1;
    lines = 0;
    heading(page);
    for (size_t i = 0; i < count; ++i) {
        print_line(i);
        // The second test keeps a heading from starting a page without entries: 55 entries fill
        // one page, and the 56th opens page 2.
        if (++lines >= REPORT_PAGE_LINES && i + 1 < count) {
            printer_ff();
            heading(++page);
            lines = 0;
        }
        // Checked after the page break, so page and lines already describe the new page when Esc
        // follows a full one.
        if (esc_pressed() == 1) return false;
    }
    return true;
}

void hide_report_cursor() { set_cursor_shape(1, 6, 7); }

void restore_report_cursor() { show_normal_cursor(); }

void report_frame(int top, int bottom, int left, int right, const char* title) {
    const ColourScheme& c = colour_scheme;
    draw_box(top, bottom, left, right, 3, c.screen_box_border.fg, c.screen_box_border.bg, c.screen_box_title_fg,
             title);
}

void show_report_printing_box(const char* title) {
    clear_screen(colour_scheme.screen.fg, colour_scheme.screen.bg);
    report_frame(5, 10, 20, 60, title);
    write_at(8, 32, colour_scheme.screen.fg, colour_scheme.screen.bg, "Printing......");
}

}  // namespace tw
