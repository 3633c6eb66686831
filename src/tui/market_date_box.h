#pragma once
// The Market Date box of the main menu: shows today's date and lets the user choose the
// trading day that reports, plots and updates work for.
#include "storage/calendar.h"
#include "tui/fields.h"

namespace tw {

// The box's one-field form: row 11, column 64, 8 characters of "MM/DD/YY", not
// required, help 21, with its prompt. Buffers are given by edit_market_date.
FieldSpec market_date_field();

// Draws the box at rows 7 to 12 from `column` (16 columns wide) and edits `date` in
// place until Esc or Up. Each entry is normalised: before 09/01/70 becomes 09/01/70, a
// date after today becomes today, and the result steps back to a trading day. The field
// buffers are allocated here and released before returning; the box area is cleared in
// the screen pair at the end.
void edit_market_date(DayNumber& date, int column, FieldSpec& field);

// The normalisation of one typed date against today (both as day numbers and the text).
DayNumber normalise_market_date(const char* text, DayNumber today);

}  // namespace tw
