// The Price Data Maintenance screen on the headless screen.
#include "maintenance/price_data_screen.h"

#include <gtest/gtest.h>

#include "maintenance/maintenance_fixture.h"
#include "support/price_notation_scope.h"
#include "support/screen_cells.h"
#include "tui/price_text.h"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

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
    start(
        "IBM<Enter>061588"
        "12 3/8"
        "12.5<Enter>12<Enter>1500<Enter><Esc><Esc>");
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
    start(
        "IBM<Enter>061588"
        "9<Down>7<Enter><Up>6<Enter><PgDn><Up>5<Enter>300<Enter>"
        "061488"
        "<PgUp><Esc><Esc>");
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

namespace tw {
namespace {

using testing::day_of;

std::string record_bytes(const std::string& file, const char* first, const char* date) {
    const PriceRecordAddress a = price_record_address(day_of(first), day_of(date));
    return file.substr(static_cast<size_t>(a.block - 1) * 512 + static_cast<size_t>(a.offset), DAY_RECORD_SIZE);
}

// `count` cells of a dumped row from a column: the row is UTF-8 (the box lines take
// several bytes), the cells asked for are ASCII.
std::string cells(const std::string& row, int column, int count) {
    std::string out;
    int cell = 0;
    for (size_t i = 0; i < row.size(); ++i) {
        if ((static_cast<unsigned char>(row[i]) & 0xC0) == 0x80) continue;  // continuation byte
        if (cell >= column && cell < column + count) out += row[i];
        ++cell;
    }
    out.resize(static_cast<size_t>(count), ' ');
    return out;
}

using testing::NotationScope;

class ExactPriceData : public testing::MaintenanceTest {
protected:
    // The screen rows at the moment the key script runs out (the process of the screen
    // ends there and leaves its dump behind).
    std::vector<std::string> screen_when_keys_run_out(const std::string& keys, DayNumber market_day) {
        // One file per test: ctest runs the tests of this file side by side.
        const std::string dump = ::testing::TempDir() + "price_data_screen_" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
        EXPECT_EXIT(
            {
                PlatformOptions options;
                options.backend = "headless";
                options.keys = keys;
                options.screen_dump = dump;
                platform_start(options);
                reset_colours();
                clock_set_today({1988, 6, 15});
                set_message_file_name("KLV.MSG");
                show_message(0);
                price_data_maintenance(data, market_day);
            },
            ::testing::ExitedWithCode(EXIT_SCRIPT_EXHAUSTED), "");
        std::ifstream in(dump);
        std::vector<std::string> rows;
        for (std::string line; std::getline(in, line);) rows.push_back(line);
        rows.resize(25);
        return rows;
    }

    // A penny stock and an index-sized price above 2,048, stored to the ten-thousandth.
    void SetUp() override {
        MaintenanceTest::SetUp();
        DayRecord penny, index;
        set_day_price(penny, DayPrice::high, 3350);
        set_day_price(penny, DayPrice::low, 2994);
        set_day_price(penny, DayPrice::close, 3325);
        penny.volume = 41;
        set_day_price(index, DayPrice::high, 42738901);
        set_day_price(index, DayPrice::low, 42621100);
        set_day_price(index, DayPrice::close, 42700003);
        index.volume = 9000;
        // An index above 9999, more than a typed price may have.
        DayRecord large;
        set_day_price(large, DayPrice::high, 152345678);
        set_day_price(large, DayPrice::low, 151000000);
        set_day_price(large, DayPrice::close, 152000001);
        large.volume = 12;
        price_file(security("PNY", "01/04/88"), {{"06/10/88", large}, {"06/14/88", penny}, {"06/15/88", index}});
    }
};

TEST_F(ExactPriceData, PassingThroughThePriceFieldsWritesBackTheStoredBytes) {
    for (PriceNotation notation : {PriceNotation::fractions, PriceNotation::decimal}) {
        NotationScope scope(notation);
        for (const char* date : {"06/10/88", "06/14/88", "06/15/88"}) {
            SCOPED_TRACE(std::string(date) + " " + price_notation_name(notation));
            const std::string before = record_bytes(data_file("PNY.DAT"), "01/04/88", date);
            const std::string d = std::string(date).substr(0, 2) + date[3] + date[4] + date[6] + date[7];
            start("PNY<Enter>" + d + "<Enter><Enter><Enter><C-D>77<Enter><Esc><Esc>");
            price_data_maintenance(data, market);
            const std::string after = record_bytes(data_file("PNY.DAT"), "01/04/88", date);
            EXPECT_EQ(after.substr(0, 12), before.substr(0, 12));
            EXPECT_EQ(get_u24(reinterpret_cast<const uint8_t*>(after.data()), 12), 77u);
        }
    }
}

TEST_F(ExactPriceData, TypedDecimalsAreStoredAsWrittenAndShownInTheNotation) {
    const struct {
        const char* typed;
        int whole, fraction;
        const char* fractions;  // shown in fraction notation
        const char* decimal;    // and in decimal notation
    } cases[] = {
        {"12.7", 12, 7000, "12 11/16", "12.70"},        {"5.2", 5, 2000, "5 3/16", "5.20"},
        {"0.4673", 0, 4673, "7/16", "0.4673"},          {"113.84", 113, 8400, "113 13/16", "113.84"},
        {"4273.89", 4273, 8900, "4273 7/8", "4273.89"}, {"9999.9999", 9999, 9999, "9999 15/16", "9999.9999"},
        {"12.375", 12, 3750, "12 3/8", "12.375"},       {"0.335", 0, 3350, "5/16", "0.335"},
    };
    for (PriceNotation notation : {PriceNotation::fractions, PriceNotation::decimal}) {
        NotationScope scope(notation);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.typed) + " " + price_notation_name(notation));
            start(std::string("PNY<Enter>061488") + c.typed + "<Enter><Esc><Esc><Esc>");
            price_data_maintenance(data, market);
            const DayRecord d = stored_day("PNY", "06/14/88");
            EXPECT_EQ(static_cast<int16_t>(get_u16(d.stored[0], 0)), c.whole);
            EXPECT_EQ(static_cast<int16_t>(get_u16(d.stored[0], 2)), c.fraction);
            // The low and close were passed by Esc: unchanged.
            EXPECT_EQ(get_fixed_units(d.stored[1], 0), 2994);
        }
        // The high as the screen echoes it after the field.
        const auto rows = screen_when_keys_run_out(
            "PNY<Enter>061488"
            "4273.89<Enter>",
            market);
        EXPECT_EQ(cells(rows[8], 27, 10), notation == PriceNotation::decimal ? "4273.89   " : "4273 7/8  ");
    }
}

TEST_F(ExactPriceData, ShownInDecimalNotationWhereFractionsShowSixteenths) {
    for (PriceNotation notation : {PriceNotation::fractions, PriceNotation::decimal}) {
        NotationScope scope(notation);
        const auto rows = screen_when_keys_run_out("PNY<Enter>061488", market);
        const bool decimal = notation == PriceNotation::decimal;
        EXPECT_EQ(cells(rows[8], 27, 6), decimal ? "0.335 " : "5/16  ");
        EXPECT_EQ(cells(rows[9], 27, 6), decimal ? "0.2994" : "1/4   ");
        EXPECT_EQ(cells(rows[10], 27, 6), decimal ? "0.3325" : "5/16  ");
    }
}

TEST_F(ExactPriceData, AVolumeBeyondWhatARecordHoldsIsRefusedWithAMessage) {
    start("PNY<Enter>061488<Enter><Enter><Enter><C-D>16777216<Enter> <C-D>16777215<Enter><Esc><Esc>");
    price_data_maintenance(data, market);
    EXPECT_EQ(stored_day("PNY", "06/14/88").volume, 16777215);
    EXPECT_EQ(platform_remaining_keys(), "");
}

TEST_F(ExactPriceData, ADayTypedAfterTheLastDateBecomesTheLastDate) {
    // An existing security: a day on the new market date is the last day read.
    start(
        "PNY<Enter>061688"
        "7.25<Enter>6.5<Enter>7.125<Enter>300<Enter><Esc><Esc><Esc>");
    price_data_maintenance(data, day_of("06/16/88"));
    EXPECT_EQ(header("PNY").last_date, day_of("06/16/88"));
    // A day before the last date leaves it.
    start(
        "PNY<Enter>061088"
        "5<Enter><Esc><Esc><Esc>");
    price_data_maintenance(data, day_of("06/16/88"));
    EXPECT_EQ(header("PNY").last_date, day_of("06/16/88"));
    EXPECT_EQ(stored_day("PNY", "06/16/88").close, 7.125f);
}

}  // namespace
}  // namespace tw
