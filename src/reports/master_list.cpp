// The master security list report.
#include "reports/master_list.h"

#include "printing/printer.h"
#include "reports/report_common.h"
#include "storage/records.h"
#include "storage/security_list.h"
#include "tui/colours.h"
#include "tui/date_time_text.h"
#include "tui/windows.h"

namespace tw {
namespace {

// Prints the security list as a paged report: a box goes on the screen, then one pass over the
// list sends a line per record to the printer. The line counter is shared between the walk, which
// raises it, and the heading, which resets it at each page start.
void show_printing_box() {
    const ColourScheme& c = colour_scheme;
    clear_screen(c.screen.fg, c.screen.bg);
    draw_box(5, 10, 22, 58, 3, c.screen_box_border.fg, c.screen_box_border.bg, c.screen_box_title_fg,
             " Master Security List Report ");
    write_at(7, 34, c.field_display.fg, c.field_display.bg, "Printing....");
}

void print_record_line(const SecurityRecord& r) {
    report_put(7, r.ticker);
    report_put(16, r.name);
    report_put(54, r.type);
    report_put(57, r.market);
    report_put(60, r.group);
    report_put(63, r.options);
    report_put(66, r.status);
    report_put(70, r.first_date);
    report_end_line();
}

}  // namespace

void print_security_list_heading(int page, int& line_count) {
    char date[16] = {};
    today_text(date, DATE_LAYOUT_NUMERIC);  // the computer's date, not the market date
    print_report_page_title("Master Security List", 30, page, date);
    report_put(7, "symbol   name");
    report_put(54, "tp mk gp op sc  1st date");
    report_end_line();
    report_end_line();
    line_count = 5;
}

// The count includes the line after which Esc was noticed.
int print_security_list(const std::string& data_path) {
    show_printing_box();
    bool opened = open_existing_security_list(data_path);
    initialise_report_printer();
    int page = 1;
    int lines = 0;
    int printed = 0;
    print_security_list_heading(page, lines);
    if (opened) {
        SecurityRecord record;
        bool found = walk_security_list('F', record);
        while (found) {
            print_record_line(record);
            ++printed;
            // The counter starts at 5, so the 50th record of a page makes it 55 and starts the
            // next page.
            if (++lines > MASTER_LIST_PAGE_LINES) {
                printer_ff();
                print_security_list_heading(++page, lines);
            }
            if (esc_pressed()) break;
            found = walk_security_list('N', record);
        }
        // Also reached after Esc, so an opened list is closed on both ways out.
        close_keyed_list();
    }
    printer_ff();
    return printed;
}

}  // namespace tw
