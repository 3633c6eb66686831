#pragma once
// The master security list report: every record of the security list, one line each in
// key order, straight to the printer (no screen display).
#include <string>

namespace tw {

// The page line counter (5 after a heading, one more per security) above which the
// next page starts.
constexpr int MASTER_LIST_PAGE_LINES = 54;

// The whole report: the "Printing...." box, the printer initialised, the list walked,
// the last page ended with a form feed, the list closed. Esc stops it after the current
// line. A list that is missing or cannot be opened prints the heading of page 1 only.
// Returns the number of securities printed.
int print_security_list(const std::string& data_path);

// The heading of page `page` (six lines: two titles with the page number, today's date,
// an empty line, the column titles, an empty line); the page's line counter becomes 5.
void print_security_list_heading(int page, int& line_count);

}  // namespace tw
