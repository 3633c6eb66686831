// The Price Data Maintenance screen on the headless screen.
#include "maintenance/price_data_screen.h"

#include <gtest/gtest.h>

#include "maintenance/maintenance_fixture.h"
#include "support/screen_cells.h"

namespace tw {
namespace {

using testing::day;
using testing::day_of;
using testing::text;

class PriceDataScreen : public testing::MaintenanceTest {
protected:
    void SetUp() override {
        MaintenanceTest::SetUp();
        holiday_table.day[5] = day_of("06/13/88");  // a Monday made a holiday for the test
        price_file(security("IBM", "01/04/88"), {{"06/14/88", day(20, 19, 19.5f, 700)}});
    }
};

TEST_F(PriceDataScreen, WhichDatesAreAccepted) {
    struct Case {
        const char* date;
        bool accepted;
    };
    const Case cases[] = {
        {"06/15/88", true},   // the market date
        {"01/04/88", true},   // the file's first date
        {"06/16/88", false},  // after the market date
        {"06/11/88", false},  // a Saturday
        {"06/13/88", false},  // a holiday
        {"12/31/87", false},  // before the first date
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        // Accepted: the high goes into the record and Esc on the low returns to the date.
        // Refused: the digits are typed into the date field again.
        const std::string d = std::string(c.date).substr(0, 2) + c.date[3] + c.date[4] + c.date[6] + c.date[7];
        start("IBM<Enter>" + d + "5<Enter><Esc><Esc><Esc>");
        price_data_maintenance(data, market);
        EXPECT_EQ(stored_day("IBM", c.date).high, c.accepted ? 5.0f : 0.0f);
    }
}

TEST_F(PriceDataScreen, ValuesAreWrittenAfterEveryFieldAndShownAsFractions) {
    // A fraction ends its field when its denominator is typed.
    start("IBM<Enter>061588" "12 3/8" "12.5<Enter>12<Enter>1500<Enter><Esc><Esc>");
    price_data_maintenance(data, market);
    const DayRecord d = stored_day("IBM", "06/15/88");
    EXPECT_EQ(d.high, 12.375f);
    EXPECT_EQ(d.low, 12.5f);
    EXPECT_EQ(d.close, 12.0f);
    EXPECT_EQ(d.volume, 1500);
    // Fixed point on disk: 12 and 3750 for the high.
    const std::string bytes = data_file("IBM.DAT");
    const PriceRecordAddress a = price_record_address(day_of("01/04/88"), day_of("06/15/88"));
    const size_t at = static_cast<size_t>(a.block - 1) * 512 + a.offset;
    EXPECT_EQ(get_u16(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(at)), 12);
    EXPECT_EQ(get_u16(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(at + 2)), 3750);
    EXPECT_EQ(get_u16(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(at + 6)), 5000);
}

TEST_F(PriceDataScreen, CursorKeysFollowTheFieldLinksWithoutTakingTheText) {
    // High: Down to the low; low 7, then Up from the close back to the low for 6; PgDn to
    // the volume, Up to the close for 5; the volume; PgUp from the high of the next day
    // returns to the date.
    start("IBM<Enter>061588" "9<Down>7<Enter><Up>6<Enter><PgDn><Up>5<Enter>300<Enter>"
          "061488" "<PgUp><Esc><Esc>");
    price_data_maintenance(data, market);
    const DayRecord d = stored_day("IBM", "06/15/88");
    EXPECT_EQ(d.high, 0.0f);
    EXPECT_EQ(d.low, 6.0f);
    EXPECT_EQ(d.close, 5.0f);
    EXPECT_EQ(d.volume, 300);
    EXPECT_EQ(stored_day("IBM", "06/14/88").high, 20.0f);
    EXPECT_EQ(platform_remaining_keys(), "");
}

TEST_F(PriceDataScreen, StoredDayIsShownAndEscInAValueFieldWritesNothing) {
    // The day of 06/14 is shown; a new high then Esc: not written, back on the date.
    start("IBM<Enter>061488<C-D>99<Esc><Esc><Esc>");
    price_data_maintenance(data, market);
    const DayRecord d = stored_day("IBM", "06/14/88");
    EXPECT_EQ(d.high, 20.0f);
    EXPECT_EQ(d.volume, 700);
    // The name was blanked when the security was left, and the screen stays drawn.
    EXPECT_EQ(text(4, 27, 5), "     ");
    EXPECT_EQ(text(3, 18, 6), "ticker");
}

TEST_F(PriceDataScreen, UnknownTickerReturnsToTheTickerField) {
    start("XYZ<Enter><Esc>");
    price_data_maintenance(data, market);
    EXPECT_EQ(platform_remaining_keys(), "");
    EXPECT_FALSE(data_exists("XYZ.DAT"));
}

}  // namespace
}  // namespace tw
