// Date and time text.
#include "tui/date_time_text.h"

#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "storage/calendar.h"

namespace tw {

// Turns dates and times into text and typed dates back into numbers. The two formatters check
// their parts before they touch the caller's buffer; today_text and time_text feed them from the
// clock and leave an empty string if they refuse. In both directions month_length decides whether
// a day exists, and window_year gives a two-digit year its century.
const char* const MONTH_NAMES[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int month_length(int year, int month) {
    static const int LENGTHS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Length 0 makes a caller's test of the day against the length fail for any day from 1 up.
    if (month < 1 || month > 12) return 0;
    if (month == 2 && is_leap_year(year)) return 29;
    return LENGTHS[month - 1];
}

namespace {

// A year given with two digits is windowed into 1970-2069, as every date text is read.
int full_year(int year) {
    if (year >= 0 && year < 100) return window_year(year, 2);
    return year;
}

}  // namespace

int format_date(char* out, int year, int month, int day, int layout) {
    if (year < 0) return -2;
    const int full = full_year(year);
    // The month is tested first, and the day is judged in the windowed year: February 29 of year 0
    // counts as 2000 and passes.
    if (month < 1 || month > 12 || day < 1 || day > month_length(full, month)) return -2;
    const int yy = full % 100;
    char text[40];  // room for any int, so the formatter never truncates
    if (layout == DATE_LAYOUT_NUMERIC) {
        std::snprintf(text, sizeof text, "%02d/%02d/%02d", month, day, yy);
    } else if (layout == DATE_LAYOUT_WRITTEN) {
        std::snprintf(text, sizeof text, "%.3s %d, %02d", MONTH_NAMES[month - 1], day, yy);
    } else {
        return -2;
    }
    std::strcpy(out, text);
    return 0;
}

int format_time(char* out, int hour, int minute, int second, int hundredth, int layout) {
    if (hour < 0 || hour > 23) return -1;
    if (minute < 0 || minute > 59) return -2;
    if (second < 0 || second > 59) return -3;
    // The hundredths are checked although the layout does not print them.
    if (hundredth < 0 || hundredth > 99) return -4;
    if (layout != TIME_LAYOUT_HMS) return -5;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour, minute, second);
    std::strcpy(out, text);
    return 0;
}

void today_text(char* out, int layout) {
    const ClockDate today = clock_today();
    if (format_date(out, today.year, today.month, today.day, layout) != 0) out[0] = '\0';
}

void time_text(char* out, int layout) {
    const ClockTime now = clock_time_of_day();
    if (format_time(out, now.hour, now.minute, now.second, now.hundredths, layout) != 0) {
        out[0] = '\0';
    }
}

int read_date_parts(const char* text, int& year, int& month, int& day) {
    if (text == nullptr || std::strlen(text) > 10) return -1;
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    const int max_digits[3] = {2, 2, 4};
    char separator = '\0';
    int part = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            // Limiting the digits before they are added up also keeps the sum far from overflow.
            if (++digits[part] > max_digits[part]) return -1;
            parts[part] = parts[part] * 10 + (c - '0');
        } else if (c == '/' || c == '-') {
            if (part == 2 || digits[part] == 0) return -1;
            if (separator != '\0' && c != separator) return -1;
            separator = c;
            ++part;
        } else {
            return -1;
        }
    }
    if (part != 2 || digits[2] == 0) return -1;
    int y = parts[2];
    // The number of digits decides, not the value: "05" is windowed to 2005, while "005" is 5 and
    // becomes 1905.
    if (digits[2] <= 2) {
        y = window_year(y, digits[2]);
    } else if (y < 100) {
        y += 1900;
    }
    const int m = parts[0];
    const int d = parts[1];
    // The day can be judged only now that the year is settled: 2/29/00 passes as 2000, 2/29/000
    // fails as 1900. The outputs are set after this test, so a refused text leaves them alone.
    if (m < 1 || m > 12 || d < 1 || d > month_length(y, m)) return -1;
    year = y;
    month = m;
    day = d;
    return 0;
}

}  // namespace tw
