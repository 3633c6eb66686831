/*
 * Converts dates between text, calendar parts and 16-bit day counts, and tells trading days from
 * the rest. A date text passes through window_year and day_number_of to calendar_day, which counts
 * in 32 bits before the result is narrowed; split_day_number goes the other way for
 * format_date_text. Weekdays are the day count's remainder by 7, with the holidays laid over them.
 * The overloads without a table read the shared holiday_table, so holidays count there only once
 * it is filled.
 */
#include "storage/calendar.h"

#include "platform/clock.h"

namespace tw {

HolidayTable holiday_table;

int window_year(int year, int digit_count) {
    if (digit_count == 1 || digit_count == 2) return year >= 70 ? 1900 + year : 2000 + year;
    return year < 1900 ? year + 1900 : year;
}

DayNumber parse_date_text(const char* text) {
    int values[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    const char* p = text ? text : "";
    for (int k = 0; k < 3; ++k) {
        if (*p == '\0') continue;  // stays 0; the next number reads from the same place
        int v = 0, n = 0;
        while (*p >= '0' && *p <= '9') {
            // Stops growing at six digits, so a long run of digits cannot overflow; the digits are
            // still counted for the year window.
            if (v < 100000) v = v * 10 + (*p - '0');
            ++p;
            ++n;
        }
        if (*p != '\0') ++p;  // exactly one separator is consumed
        values[k] = v;
        digits[k] = n;
    }
    // The order read is month, day, year: "01/03/100" has three year digits, so 100 becomes 2000
    // and the date is 3 January 2000.
    return day_number_of(window_year(values[2], digits[2]), values[0], values[1]);
}

int32_t calendar_day(int year, int month, int day) {
    // -1 for January and February, otherwise 0: those months count with the year before, which
    // puts the leap day at the end of the counted year.
    const int32_t a = (month - 14) / 12;
    const int32_t jd = day - 32075 + 1461 * (year + 4800 + a) / 4 + 367 * (month - 2 - 12 * a) / 12 -
                       3 * ((year + 4900 + a) / 100) / 4;
    return jd - 2444239;
}

DayNumber day_number_of(int year, int month, int day) {
    // Going through unsigned types keeps the low 16 bits, so day 32768 wraps to -32768.
    return static_cast<DayNumber>(static_cast<uint16_t>(static_cast<uint32_t>(calendar_day(year, month, day))));
}

DayNumber today_day_number() {
    const ClockDate today = clock_today();
    return day_number_of(today.year, today.month, today.day);
}

void split_day_number(DayNumber day, int& month, int& day_of_month, int& year_since_1900) {
    // Undoes calendar_day: the constant is its 2444239 plus the 68569 this inversion starts from.
    // Day 1 gives n = 68, i = 79 and k = 1, so the year is 6800 + 79 + 1 - 6800 = 80.
    int32_t l = day + 2512808;
    int32_t n = 4 * l / 146097;
    l = l - (146097 * n + 3) / 4;
    int32_t i = (4000 * l + 4000) / 1461001;
    l = l - 1461 * i / 4 + 31;
    int32_t j = 80 * l / 2447;
    day_of_month = l - 2447 * j / 80;
    int32_t k = j / 11;
    month = j + 2 - 12 * k;
    year_since_1900 = 100 * n + i + k - 6800;
}

const char* format_date_text(DayNumber day) {
    thread_local char text[12];  // one per thread: the import checks dates on workers
    int m, d, y;
    split_day_number(day, m, d, y);
    char* p = text;
    // Writes two digits, the slash and a NUL; the next field starts on that NUL and overwrites it.
    format_uint2(m, p, 1, '/');
    p += 3;
    format_uint2(d, p, 1, '/');
    p += 3;
    int yy = ((y % 100) + 100) % 100;  // two year digits: 2000 is "00"
    format_uint2(yy, p, 0, 0);
    return text;
}

int plain_weekday(int32_t day) {
    // The remainder has the sign of the day, so day -1 gives -1 and is moved to 6, a Sunday.
    const int r = day % 7;
    return r < 0 ? r + 7 : r;
}

int weekday_of(DayNumber day, const HolidayTable& holidays) {
    // Holidays are looked up first, so one that falls on a weekend is also 7. Empty slots are
    // passed over, or day 0 would match them.
    for (DayNumber h : holidays.day)
        if (h > 0 && h == day) return 7;
    return plain_weekday(day);
}

int weekday_of(DayNumber day) { return weekday_of(day, holiday_table); }

bool is_trading_day(DayNumber day, const HolidayTable& holidays) { return weekday_of(day, holidays) <= 4; }

bool is_trading_day(DayNumber day) { return weekday_of(day) <= 4; }

bool is_weekday(DayNumber day) { return plain_weekday(day) <= 4; }

DayNumber previous_trading_day_or_same(DayNumber day) {
    // Ten holidays and a weekend cannot hold more than a few weeks; the bound only guards
    // against a wrapped day number.
    for (int guard = 0; guard < 64 && weekday_of(day) >= 5; ++guard) day = static_cast<DayNumber>(day - 1);
    return day;
}

int16_t trading_index(DayNumber day) {
    int32_t d = day;
    // Rounds down for negative days too, which keeps r within 0 to 6.
    int32_t q = d >= 0 ? d / 7 : -((-d + 6) / 7);
    int32_t r = d - 7 * q;
    // Saturday and Sunday share the index of the Monday after them: days 5, 6 and 7 all give 5.
    return static_cast<int16_t>(5 * q + (r < 5 ? r : 5));
}

char* format_uint(int value, char* buf, int append_flag, char append_char) {
    char tmp[8];
    int n = 0;
    unsigned v = static_cast<unsigned>(value < 0 ? 0 : value);
    do {
        // Digits come out lowest first and are turned round below; a negative value has become 0
        // and gives "0".
        tmp[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0 && n < 7);
    int k = 0;
    while (n > 0) buf[k++] = tmp[--n];
    if (append_flag == 1) buf[k++] = append_char;
    buf[k] = '\0';
    return buf;
}

char* format_uint2(int value, char* buf, int append_flag, char append_char) {
    if (value >= 0 && value < 10) {
        buf[0] = '0';
        format_uint(value, buf + 1, append_flag, append_char);
        return buf;
    }
    return format_uint(value, buf, append_flag, append_char);
}

}  // namespace tw
