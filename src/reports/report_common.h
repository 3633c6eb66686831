#pragma once
// Pieces shared by the report screens (expert analysis, action list, signal review,
// master list): the colours they draw in, prompts on row 24, the progress rows that
// scroll, the key waits, the walk over the analysed securities and the paged display.
// The printed page and the "Printing" box are printing/print_page.h (included here, as
// every report prints); opening and walking the list itself belongs to
// storage/security_list.h.
#include <cstddef>
#include <functional>
#include <string>

#include "printing/print_page.h"
#include "storage/calendar.h"
#include "storage/numbers.h"
#include "storage/records.h"

namespace tw {

struct History;

// Whether a record takes part in the analysis runs: status "A", type "S" or "P".
bool is_analysed_security(const SecurityRecord& record);
// Loads the history of a ticker up to the market date into h; true when it loaded.
// `first` and `last` are the dates of its first and last day.
bool load_report_history(History& h, const std::string& data_path, const char* ticker, DayNumber market,
                         DayNumber& first, DayNumber& last);

// The plot's price height the report loads scale price_scale by, from the display adapter
// found at start-up.
int report_price_height();

// Text in the report colours (the screen pair).
void report_text(int row, int column, const char* text);
void report_text(int row, int column, const std::string& text);
// The separator of row `row` across the report frame (columns 0 to 79).
void report_separator(int row);
// A vertical frame line at a column of a row (the character 0xB3), or a junction.
void report_frame_char(int row, int column, int character);
// Blanks columns first..last of a row, keeping the attributes.
void report_blank(int row, int first, int last);
// Row 24 blanked and the text centred on it.
void report_prompt(const char* text);
// Clears the screen and draws the frame of a run's progress screen with its title, the
// separator of row 2 and the two column lines from the top of the frame to its bottom.
void draw_report_progress_frame(const char* title, int column_a, int column_b);
// Progress rows from `first` to `last`: the current row advances and, past the last,
// the rows scroll up by one (columns 1..78) and the vertical lines at `lines` (up to
// three columns, -1 for none) are drawn again on the last row.
struct ProgressRows {
    int first = 3;
    int last = 22;
    int row = 3;
    int line_columns[3] = {-1, -1, -1};
};
void advance_progress_row(ProgressRows& rows);

// Waits for one of the report keys and gives: 'P' (P or p), 'S' (S or s, only when
// `accept_s`), 'U' (PgUp), 'D' (PgDn, only when `accept_pages`), 27 (Esc). Other keys
// are ignored. Pages keys are ignored unless `accept_pages`.
int read_report_key(bool accept_s, bool accept_pages);

// The prompts of the report screens. The last-page prompt is the action list's and the
// signal review's; the expert reports word theirs with a blank after the comma.
extern const char* const REPORT_SHORT_PROMPT;
extern const char* const REPORT_CHOICE_PROMPT;
extern const char* const REPORT_FIRST_PAGE_PROMPT;
extern const char* const REPORT_MIDDLE_PAGE_PROMPT;
extern const char* const REPORT_LAST_PAGE_PROMPT;

// The paged display of a report with `pages` pages (two or more): `draw(page)` shows a
// page, then the prompt of the page is shown (`last_prompt` on the last one). PgDn and
// PgUp turn the page; gives 'P' for P and 27 for Esc, or 27 when `draw` gives false
// (Esc pressed while it drew).
int page_report_screen(int pages, const char* last_prompt, const std::function<bool(int page)>& draw);

}  // namespace tw
