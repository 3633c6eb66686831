// The master security list report.
#include "reports/master_list.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "graphics/printer.h"
#include "platform/dos.h"
#include "storage/keyed_file.h"
#include "storage/records.h"
#include "storage/system_parameters.h"
#include "tui/colours.h"
#include "tui/date_time_text.h"
#include "tui/windows.h"

namespace tw {
namespace {

void end_of_line() { report_put(REPORT_LINE_END, ""); }

void show_printing_box() {
    const ColourScheme& c = colour_scheme;
    clear_screen(c.screen.fg, c.screen.bg);
    draw_box(5, 10, 22, 58, 3, c.screen_box_border.fg, c.screen_box_border.bg,
             c.screen_box_title_fg, " Master Security List Report ");
    write_at(7, 34, c.field_display.fg, c.field_display.bg, "Printing....");
}

// Opens the security list without creating it: a report must not leave an empty list
// behind in a data path that had none.
bool open_security_list() {
    std::string base = security_list_base_name(system_settings.data_path);
    if (!dos_file_exists(base + ".IDX") || !dos_file_exists(base + ".DAT")) return false;
    char key[KEYED_MAX_KEY + 1] = {};
    std::snprintf(key, sizeof key, "%s", base.c_str());
    if (base.size() >= sizeof key) return false;
    return keyed_file_command('O', key, sizeof key, 0, nullptr, nullptr, keyed_field_map, 0) >= 0;
}

void close_security_list() {
    char key[2] = {};
    keyed_file_command('C', key, sizeof key, 0, nullptr, nullptr, keyed_field_map, 0);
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
    end_of_line();
}

}  // namespace

void print_security_list_heading(int page, int& line_count) {
    report_put(32, "ORV Trendwright");
    end_of_line();
    report_put(30, "Master Security List");
    report_put(71, "Page ");
    char number[12];
    std::snprintf(number, sizeof number, "%d", page);
    report_put(76, number);
    end_of_line();
    char date[16] = {};
    today_text(date, DATE_LAYOUT_NUMERIC);  // the computer's date, not the market date
    report_put(36, date);
    end_of_line();
    end_of_line();
    report_put(7, "symbol   name");
    report_put(54, "tp mk gp op sc  1st date");
    end_of_line();
    end_of_line();
    line_count = 5;
}

int print_security_list() {
    show_printing_box();
    bool opened = open_security_list();
    printer_init(0);
    printer_reset();
    int page = 1;
    int lines = 0;
    int printed = 0;
    print_security_list_heading(page, lines);
    if (opened) {
        SecurityRecord record;
        char key[KEYED_MAX_KEY + 1] = {};
        int found = security_list_command('F', key, sizeof key, record);
        while (found > 0) {
            print_record_line(record);
            ++printed;
            if (++lines > MASTER_LIST_PAGE_LINES) {
                printer_ff();
                print_security_list_heading(++page, lines);
            }
            if (esc_pressed()) break;
            record = SecurityRecord{};
            found = security_list_command('N', key, sizeof key, record);
        }
        close_security_list();
    }
    printer_ff();
    return printed;
}

}  // namespace tw
