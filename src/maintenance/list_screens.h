#pragma once
// The Master Security List and Account List screens: the list window of 15 records in
// key order above an edit line (row 21) on which one record at a time is typed, changed
// or deleted (Ctrl-Backspace). The security list keeps each security's price file in
// step: it is created for a new security, its header rewritten from the record, and it
// is deleted with the record.
#include <string>

#include "storage/calendar.h"

namespace tw {

constexpr int LIST_EDIT_ROW = 21;

// The menu operations; `market` is the market date, the latest first date allowed.
void master_security_list(const std::string& data_path, DayNumber market);
void account_list(const std::string& data_path);

// Draws the frame of a list screen: the two boxes, the heading separator, the column
// headings and the separator column's lines (security list: separator column 48).
void draw_list_screen(bool securities);

}  // namespace tw
