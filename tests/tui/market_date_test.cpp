#include "tui/market_date_box.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/clock.h"
#include "platform/platform.h"
#include "storage/calendar.h"
#include "support/headless_screen.h"
#include "tui/colours.h"
#include "tui/windows.h"

namespace tw {
namespace {

// Saturday 19 December 2026; its trading date is Friday the 18th.
constexpr ClockDate TODAY = {2026, 12, 19};

DayNumber day(const char* text) { return parse_date_text(text); }
std::string text(DayNumber d) { return format_date_text(d); }

class MarketDate : public ::testing::Test {
protected:
    void SetUp() override {
        clock_set_today(TODAY);
        clock_set_time({10, 0, 0, 0});
        holiday_table = HolidayTable{};
    }
    void TearDown() override {
        holiday_table = HolidayTable{};
        clock_use_host();
    }
};

TEST_F(MarketDate, EntriesAreNormalisedToATradingDay) {
    holiday_table.day[9] = day("12/04/26");  // a Friday closing
    DayNumber today = day("12/19/26");
    struct Case {
        const char* typed;
        const char* market;
    } cases[] = {
        {"12/16/26", "12/16/26"},  // a Wednesday stays
        {"12/12/26", "12/11/26"},  // Saturday: the Friday before
        {"12/13/26", "12/11/26"},  // Sunday too
        {"12/05/26", "12/03/26"},  // Saturday after a holiday Friday: Thursday
        {"01/05/27", "12/18/26"},  // after today: today, then its trading day
        {"12/31/69", "12/18/26"},  // 2069: after today although no day number holds it
        {"08/31/70", "09/01/70"},  // before the earliest market date
        {"", "09/01/70"},          // an emptied field reads as 1900
        {"02/29/00", "02/29/00"},  // a Tuesday of 2000
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(normalise_market_date(c.typed, today)), c.market) << c.typed;
    }
}

using testing::screen_row;

DayNumber run_box(DayNumber date, const std::string& keys) {
    PlatformOptions options;
    options.backend = "headless";
    options.keys = keys;
    std::string error;
    EXPECT_EQ(platform_start(options, &error), 0) << error;
    reset_colours();
    clear_screen(colour_scheme.screen.fg, colour_scheme.screen.bg);
    FieldSpec field = market_date_field();
    edit_market_date(date, 60, field);
    EXPECT_EQ(field.initial, nullptr);  // the buffers are released
    return date;
}

TEST_F(MarketDate, BoxEditsUntilEscOrUp) {
    DayNumber start = day("12/18/26");
    // Esc at once keeps the date; the box is gone afterwards.
    EXPECT_EQ(text(run_box(start, "<Esc>")), "12/18/26");
    for (int row = 7; row <= 12; ++row) EXPECT_EQ(screen_row(row), "") << row;
    // A Saturday typed in full (the field fills and stays open), then Esc.
    EXPECT_EQ(text(run_box(start, "121226<Esc>")), "12/11/26");
    // Enter shows the normalised date again; Up closes and keeps the field's text.
    EXPECT_EQ(text(run_box(start, "0105<Enter><Up>")), "01/05/26");
    EXPECT_EQ(text(run_box(start, "010527<Up>")), "12/18/26");
    EXPECT_EQ(text(run_box(start, "1216<Up>")), "12/16/26");
}

TEST_F(MarketDate, FieldRecord) {
    FieldSpec f = market_date_field();
    EXPECT_EQ(f.row, 11);
    EXPECT_EQ(f.column, 64);
    EXPECT_EQ(f.width, 9);
    EXPECT_EQ(f.type, FIELD_DATE);
    EXPECT_EQ(f.help, 21);
    EXPECT_EQ(f.required, 0);
}

}  // namespace
}  // namespace tw
