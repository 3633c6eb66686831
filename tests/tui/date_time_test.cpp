// Date and time text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/clock.h"
#include "tui/date_time_text.h"

namespace tw {
namespace {

TEST(DateTimeText, FormatDateLayouts) {
    struct Case {
        int year, month, day, layout;
        const char* expected;
    };
    // Layout 3 pads month and day to two digits, while layout 8 writes the month's name and leaves
    // the day unpadded. Years may be given in full or as two digits: 87 prints like 1987, and 0
    // stands for 2000, which is why its February 29 is accepted.
    const Case cases[] = {
        {1987, 8, 31, 3, "08/31/87"}, {1987, 8, 31, 8, "Aug 31, 87"},  {87, 8, 1, 3, "08/01/87"},
        {87, 8, 1, 8, "Aug 1, 87"},   {1988, 2, 29, 3, "02/29/88"},    {2000, 2, 29, 3, "02/29/00"},
        {0, 2, 29, 3, "02/29/00"},    {2026, 12, 19, 8, "Dec 19, 26"}, {1970, 1, 1, 3, "01/01/70"},
    };
    for (const Case& k : cases) {
        char out[16] = "";
        EXPECT_EQ(format_date(out, k.year, k.month, k.day, k.layout), 0) << k.expected;
        EXPECT_STREQ(out, k.expected);
    }
}

TEST(DateTimeText, FormatDateRefusesDaysThatDoNotExist) {
    struct Case {
        int year, month, day;
    };
    // 1900 is divisible by 4 but was not a leap year, so its February 29 is refused.
    const Case cases[] = {{1989, 2, 29}, {89, 2, 29},   {1900, 2, 29}, {1987, 13, 1},
                          {1987, 0, 1},  {1987, 4, 31}, {1987, 1, 0}};
    for (const Case& k : cases) {
        char out[16] = "untouched";
        EXPECT_EQ(format_date(out, k.year, k.month, k.day, 3), -2) << k.year << "-" << k.month << "-" << k.day;
        // A refusal must leave the caller's buffer as it was, without a partly written date.
        EXPECT_STREQ(out, "untouched");
    }
}

TEST(DateTimeText, FormatTime) {
    char out[16] = "untouched";
    EXPECT_EQ(format_time(out, 9, 5, 3, 0, 9), 0);
    EXPECT_STREQ(out, "09:05:03");
    // The hundredths are checked for range but not printed or rounded: 99 still gives 23:59:59.
    EXPECT_EQ(format_time(out, 23, 59, 59, 99, 9), 0);
    EXPECT_STREQ(out, "23:59:59");
    // The successful calls overwrote the buffer, so the marker is put back before the refusals.
    // Each of these breaks one limit by one.
    std::strcpy(out, "untouched");
    EXPECT_LT(format_time(out, 24, 0, 0, 0, 9), 0);
    EXPECT_LT(format_time(out, 0, 60, 0, 0, 9), 0);
    EXPECT_LT(format_time(out, 0, 0, 60, 0, 9), 0);
    EXPECT_LT(format_time(out, 0, 0, 0, 100, 9), 0);
    EXPECT_LT(format_time(out, -1, 0, 0, 0, 9), 0);
    EXPECT_STREQ(out, "untouched");
}

TEST(DateTimeText, ReadDateParts) {
    struct Case {
        const char* text;
        int result, year, month, day;
    };
    // Years below 100 are placed between 1970 and 2069, so 69 gives 2069 and 70 gives 1970. The
    // value decides, not the number of digits: 0087 becomes 1987. Both separators must be the
    // same, and a blank after the year is enough to refuse the text.
    const Case cases[] = {
        {"8/31/87", 0, 1987, 8, 31}, {"08-31-1987", 0, 1987, 8, 31}, {"2/29/88", 0, 1988, 2, 29},
        {"2/29/00", 0, 2000, 2, 29}, {"1/1/69", 0, 2069, 1, 1},      {"12/31/70", 0, 1970, 12, 31},
        {"1/1/5", 0, 2005, 1, 1},    {"1/1/0087", 0, 1987, 1, 1},    {"12/19/2026", 0, 2026, 12, 19},
        {"8/31-87", -1, 0, 0, 0},    {"13/1/87", -1, 0, 0, 0},       {"2/29/89", -1, 0, 0, 0},
        {"8//87", -1, 0, 0, 0},      {"8/31/", -1, 0, 0, 0},         {"/31/87", -1, 0, 0, 0},
        {"8/31/87/", -1, 0, 0, 0},   {"8/31", -1, 0, 0, 0},          {"123/1/87", -1, 0, 0, 0},
        {"1/1/19870", -1, 0, 0, 0},  {"8.31.87", -1, 0, 0, 0},       {"8/31/87 ", -1, 0, 0, 0},
        {"0/10/87", -1, 0, 0, 0},    {"10/10/19870", -1, 0, 0, 0},   {"", -1, 0, 0, 0},
    };
    for (const Case& k : cases) {
        int year = 0, month = 0, day = 0;
        EXPECT_EQ(read_date_parts(k.text, year, month, day), k.result) << '"' << k.text << '"';
        // The parts are compared only after success; what a refused text leaves in them is not
        // tested.
        if (k.result == 0) {
            EXPECT_EQ(year, k.year) << k.text;
            EXPECT_EQ(month, k.month) << k.text;
            EXPECT_EQ(day, k.day) << k.text;
        }
    }
}

TEST(DateTimeText, TodayAndTimeComeFromTheClock) {
    // A fixed date and time make the expected texts independent of the day the test runs.
    clock_set_today({2026, 12, 19});
    clock_set_time({9, 5, 3, 0});
    char out[16] = "";
    today_text(out, 3);
    EXPECT_STREQ(out, "12/19/26");
    today_text(out, 8);
    EXPECT_STREQ(out, "Dec 19, 26");
    time_text(out, 9);
    EXPECT_STREQ(out, "09:05:03");
    clock_set_today({1999, 1, 4});
    today_text(out, 3);
    EXPECT_STREQ(out, "01/04/99");
    // The set clock is shared by the whole process, so it is handed back to the host before other
    // tests read it.
    clock_use_host();
}

}  // namespace
}  // namespace tw
