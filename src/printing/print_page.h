#pragma once
// The printed page of the reports: the printer started for a report, the end of a report
// line, numbers as report text, the head of a page and the page breaks, and the
// "Printing" box the screen shows while a printout runs. Every printed report (the
// analysis reports, the master list, the communication log, the Profit Manager reports)
// goes through these.
#include <cstddef>
#include <functional>
#include <string>

namespace tw {

// printer_init(0) then printer_reset.
void initialise_report_printer();
// report_put at column 81: the line is printed.
void report_end_line();
// report_put of a decimal integer without leading blanks or zeros.
void report_put_number(int column, long value);
std::string decimal_text(long value);

// Entry lines on a printed page of the action list and the signal review.
constexpr int REPORT_PAGE_LINES = 55;
// The head of a printed page: the system's name, the title at its column with "Page n"
// at column 71, the date, and an empty line.
void print_report_page_title(const char* title, int title_column, int page, const char* date);
// Prints `count` entry lines after `heading(1)`: after every REPORT_PAGE_LINES lines, when
// more follow, a form feed and the heading of the next page. Esc after a line ends the
// printout. false when Esc ended it; `page` and `lines` (of that page) tell where it
// stands. The closing form feed is the caller's.
bool print_report_pages(size_t count, const std::function<void(int page)>& heading,
                        const std::function<void(size_t index)>& print_line, int& page, int& lines);

// Cursor hidden during a run, back to the display's normal shape after it.
void hide_report_cursor();
void restore_report_cursor();
// A frame in style 3 in the frame colours with its title.
void report_frame(int top, int bottom, int left, int right, const char* title);
// Clears the screen and shows the frame over rows 5..10, columns 20..60 with the title
// and "Printing......" at row 8, column 32.
void show_report_printing_box(const char* title);

}  // namespace tw
