#pragma once
// Today's date, the time of day and calendar dates as text in the layouts the screens and
// reports use, and a typed date read back into year, month and day.
namespace tw {

// Date layouts: 3 "08/31/87", 8 "Aug 31, 87". Time layout: 9 "14:05:09".
constexpr int DATE_LAYOUT_NUMERIC = 3;
constexpr int DATE_LAYOUT_WRITTEN = 8;
constexpr int TIME_LAYOUT_HMS = 9;

// Month names, "January" to "December" (index 0 to 11).
extern const char* const MONTH_NAMES[12];

bool is_leap_year(int year);
// Days in a month of a full year; 0 for a month outside 1 to 12.
int month_length(int year, int month);

// Buffers: at least 11 characters.
// Today's date from the clock in a date layout (two year digits).
void today_text(char* out, int layout);
// The time of day in the time layout.
void time_text(char* out, int layout);
// A full year (1987) or two digits (87, meaning 1987). 0; -2 and `out` untouched when the
// date does not exist (or the layout is unknown).
int format_date(char* out, int year, int month, int day, int layout);
// 0; negative and `out` untouched when a part is out of range.
int format_time(char* out, int hour, int minute, int second, int hundredth, int layout);
// "M/D/Y" or "M-D-Y" (one separator kind), month and day 1-2 digits, year 1-4 digits.
// One or two year digits are windowed (70-99 the 1900s, 00-69 the 2000s); three or four
// digits are the year itself, or 1900 plus it below 100. 0 for a valid date, else -1.
int read_date_parts(const char* text, int& year, int& month, int& day);

}  // namespace tw
