#pragma once
// Day numbers, date texts, weekdays with exchange holidays, and the trading-day index
// that addresses the daily records of the price files.
#include <cstdint>

namespace tw {

// Signed 16-bit day count; day 1 = 1 January 1980 (Julian Day - 2444239).
using DayNumber = int16_t;

constexpr DayNumber EARLIEST_MARKET_DATE = -3408;  // 1 September 1970
constexpr int HOLIDAY_SLOTS = 10;

// One year's exchange closings; an entry of 0 or less is an empty slot. Slots: New Year's
// Day, Washington's Birthday, Good Friday, Memorial Day, Independence Day, Labor Day,
// Thanksgiving Day, Christmas Day, Other, Other.
struct HolidayTable {
    DayNumber day[HOLIDAY_SLOTS] = {};
};
// The single process-wide table, filled from the system parameters.
extern HolidayTable holiday_table;

// Reads "MM/DD/YY". One or two year digits are windowed (70-99 -> 1970s-1990s, 00-69 ->
// 2000-2069); three or more digits are the year less 1900 ("01/03/100"); no year digits
// read as 1900. No validation: fields are checked before they get here.
DayNumber parse_date_text(const char* text);
// "MM/DD/YY" with two year digits, in a buffer of the calling thread that its next call
// overwrites.
const char* format_date_text(DayNumber day);
// Days from 31 December 1979 (day 0) to a date of the Gregorian calendar (a full year),
// outside the range of day numbers too.
int32_t calendar_day(int year, int month, int day);
// The day number of a date (a full year), wrapped into the range as the date texts are.
DayNumber day_number_of(int year, int month, int day);
// Today's date by the clock as a day number.
DayNumber today_day_number();
// Month, day of month and year since 1900.
void split_day_number(DayNumber day, int& month, int& day_of_month, int& year_since_1900);
// 0 Monday .. 6 Sunday by the calendar alone (day 0 is a Monday; days before it count back).
// Takes a wider number than a DayNumber, for the walks that step one past its range.
int plain_weekday(int32_t day);
// 0 Monday .. 6 Sunday, 7 for a day in the holiday table.
int weekday_of(DayNumber day);
bool is_trading_day(DayNumber day);
// The same with the holidays of `holidays` (a copy of the table that a worker thread
// may read while the process-wide one is left alone).
int weekday_of(DayNumber day, const HolidayTable& holidays);
bool is_trading_day(DayNumber day, const HolidayTable& holidays);
// Monday to Friday, holidays included: the days that have a record in a price file.
bool is_weekday(DayNumber day);
DayNumber previous_trading_day_or_same(DayNumber day);
// Advances by one for each Monday-to-Friday day, holidays included.
int16_t trading_index(DayNumber day);

// Digit formatters: `format_uint` the plain digits, `format_uint2` at least two digits;
// with append_flag 1 the character follows the digits. Both NUL-terminate and return buf.
char* format_uint(int value, char* buf, int append_flag, char append_char);
char* format_uint2(int value, char* buf, int append_flag, char append_char);

// Windows a year as the date texts are read: a year below 100 that came from one or two
// digits is 1970-2069; otherwise the year below 1900 gets 1900 added.
int window_year(int year, int digit_count);

}  // namespace tw
