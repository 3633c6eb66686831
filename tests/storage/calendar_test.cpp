/*
 * Pins down day numbers, where day 1 is 1 January 1980, and what is derived from them: date texts,
 * weekdays and a count of trading days. Texts and numbers are checked against each other in both
 * directions. The weekday tests share the global holiday table, so they clear it before use and
 * again at the end to keep later tests unaffected.
 */
#include "storage/calendar.h"

#include <gtest/gtest.h>

#include <string>

namespace tw {
namespace {

struct DateCase {
    const char* text;
    int day;
};

// Two-digit years from 70 up fall in the 1900s and those up to 69 in the 2000s, so 09/01/70 is
// -3408 but 09/16/69 is 32767. A year of 100 counts on from 1900, giving 3 January 2000.
TEST(Calendar, ParsesKnownDates) {
    const DateCase cases[] = {
        {"01/01/80", 1},  {"12/31/79", 0},    {"09/01/70", -3408}, {"01/01/00", 7306},  {"01/03/100", 7308},
        {"1/2/89", 3290}, {"01/02/89", 3290}, {"", -29250},        {"12/19/26", 17155}, {"09/16/69", 32767},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_date_text(c.text), c.day) << c.text;
}

// The calendar day is 32 bits wide and runs on past 32767, while the day number wraps as the text
// does: 17 September 2069 is 32768 in one and -32768 in the other.
TEST(Calendar, DayOfACalendarDateAsTheDateTextsGiveIt) {
    struct Case {
        int year, month, day;
        int32_t calendar;
        const char* text;  // the same date as a text with four year digits (none below 1900,
                           // which a text reads as 1900 years later)
    };
    const Case cases[] = {
        {1979, 12, 31, 0, "12/31/1979"},     {1980, 1, 1, 1, "01/01/1980"},
        {1970, 9, 1, -3408, "09/01/1970"},   {2000, 2, 29, 7365, "02/29/2000"},
        {2026, 12, 19, 17155, "12/19/2026"}, {2069, 9, 16, 32767, "09/16/2069"},
        {2069, 9, 17, 32768, "09/17/2069"},  {1890, 4, 13, -32768, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(calendar_day(c.year, c.month, c.day), c.calendar) << c.year;
        if (c.text) {
            EXPECT_EQ(day_number_of(c.year, c.month, c.day), parse_date_text(c.text)) << c.text;
        }
    }
    // One past the last day number wraps to the first, as its text does.
    EXPECT_EQ(day_number_of(2069, 9, 17), INT16_MIN);
}

TEST(Calendar, FormatsWithTwoYearDigits) {
    EXPECT_STREQ(format_date_text(1), "01/01/80");
    EXPECT_STREQ(format_date_text(7306), "01/01/00");
    EXPECT_STREQ(format_date_text(-3408), "09/01/70");
}

TEST(Calendar, TextAndDayRoundTripFrom1970ToEndOfRange) {
    // Day -3651 is 1 January 1970; the day before would print as 12/31/69 and read back as 2069.
    // The counter is an int because a 16-bit one could not pass 32767 to end the loop.
    for (int d = -3651; d <= 32767; ++d) {
        auto day = static_cast<DayNumber>(d);
        std::string text = format_date_text(day);
        ASSERT_EQ(text.size(), 8u);
        ASSERT_EQ(parse_date_text(text.c_str()), day) << text;
    }
}

TEST(Calendar, WeekdaysAndHolidays) {
    holiday_table = {};
    // Weekdays run from 0 for Monday to 6 for Sunday, and 7 marks a holiday, which takes
    // precedence even on a Saturday.
    EXPECT_EQ(weekday_of(1), 1);
    EXPECT_EQ(weekday_of(0), 0);
    EXPECT_EQ(weekday_of(-1), 6);
    EXPECT_EQ(weekday_of(0), 0) << "an empty slot never matches day 0";
    holiday_table.day[8] = 5;  // a Saturday
    EXPECT_EQ(weekday_of(5), 7);
    // Monday 7 January 1980 (day 7) a holiday, and the Friday before too.
    holiday_table.day[0] = 7;
    holiday_table.day[1] = 4;
    // Steps back from day 7 over Sunday 6, Saturday 5 and the holiday on 4 to Thursday, day 3.
    EXPECT_EQ(previous_trading_day_or_same(7), 3);
    holiday_table = {};
}

TEST(Calendar, PlainWeekdayCountsBackBeforeDayZeroAndIgnoresHolidays) {
    struct Case {
        int32_t day;
        int weekday;
    };
    // Day 0 (31 December 1979) a Monday; 1 September 1970 a Tuesday; 16 September 2069
    // the last day number; one past it, as the history walk starts from.
    const Case cases[] = {{0, 0},  {1, 1},     {6, 6},     {7, 0},     {-1, 6},    {-7, 0},
                          {-8, 6}, {-3408, 1}, {17155, 5}, {32767, 0}, {32768, 1}, {-32768, 6}};
    holiday_table = {};
    holiday_table.day[0] = 7;
    for (const Case& c : cases) {
        EXPECT_EQ(plain_weekday(c.day), c.weekday) << c.day;
        // The range test comes before the cast, since 32768 would wrap to -32768 and give weekday
        // 6 instead of 1. Day 7 is left out because its holiday makes the two functions differ.
        if (c.day >= INT16_MIN && c.day <= INT16_MAX && c.day != 7) {
            const auto d = static_cast<DayNumber>(c.day);
            EXPECT_EQ(weekday_of(d), c.weekday) << c.day;
            EXPECT_EQ(is_weekday(d), c.weekday <= 4) << c.day;
        }
    }
    EXPECT_EQ(weekday_of(7), 7);
    EXPECT_TRUE(is_weekday(7)) << "a holiday on a Monday still has its record";
    holiday_table = {};
}

// Five index steps make a week, and a weekend shares the index of the Monday after it: days 5, 6
// and 7 all give 5. The same holds before day 0, where -2 and -1 give 0 and Friday, -3, gives -1.
TEST(Calendar, TradingIndex) {
    EXPECT_EQ(trading_index(0), 0);
    EXPECT_EQ(trading_index(4), 4);
    EXPECT_EQ(trading_index(5), 5);
    EXPECT_EQ(trading_index(6), 5);
    EXPECT_EQ(trading_index(7), 5);
    EXPECT_EQ(trading_index(-1), 0);
    EXPECT_EQ(trading_index(-2), 0);
    EXPECT_EQ(trading_index(-3), -1);
}

}  // namespace
}  // namespace tw
