// Prices kept to the ten-thousandth: the codec stores a price from text or a double as
// its nearest ten-thousandth, and the whole-file changes (split, reduction) change only
// the days they mean to change, holiday records included, every other day keeping its
// fifteen bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "maintenance/maintenance_fixture.h"
#include "storage/price_rewrite.h"
#include "support/exact_price_cases.h"

namespace tw {
namespace {

using testing::day_of;

// A day with exact prices, given in ten-thousandths.
DayRecord exact_day(FixedUnits high, FixedUnits low, FixedUnits close, int32_t volume) {
    DayRecord d;
    set_day_price(d, DayPrice::high, high);
    set_day_price(d, DayPrice::low, low);
    set_day_price(d, DayPrice::close, close);
    d.volume = volume;
    return d;
}

struct Stored {
    int whole, fraction;
};
Stored stored_of(const uint8_t* field) {
    return {static_cast<int16_t>(get_u16(field, 0)), static_cast<int16_t>(get_u16(field, 2))};
}

TEST(ExactPrices, PricesFromTextAreStoredAsWritten) {
    for (const auto& c : testing::exact_price_cases()) {
        SCOPED_TRACE(c.text);
        // Through the record encoder, as the import and the screens store a day.
        DayRecord d;
        set_day_price(d, DayPrice::close, fixed_units_of(std::strtod(c.text, nullptr)));
        uint8_t record[DAY_RECORD_SIZE] = {};
        encode_day_record(d, record);
        const Stored s = stored_of(record + 8);
        EXPECT_EQ(s.whole, c.whole);
        EXPECT_EQ(s.fraction, c.fraction);
        // The float the analysis reads is the one the old reader gave for these bytes.
        EXPECT_EQ(d.close, get_fixed_plain(record, 8));
    }
}

TEST(ExactPrices, AnUnchangedDayKeepsItsBytesThroughDecodeAndEncode) {
    // Neighbouring ten-thousandths above 2,048 share one float; bytes that no encoder
    // writes (a fraction of 10000 or more, spaces) come back as they were.
    const uint8_t records[][DAY_RECORD_SIZE] = {
        {0xB1, 0x10, 0xC4, 0x22, 0xB1, 0x10, 0xC5, 0x22, 0xB1, 0x10, 0xC3, 0x22, 1, 2, 3},
        {0x0C, 0x00, 0x20, 0x4E, 0x0C, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x88, 0x13, 0, 0, 1},
        {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '},
    };
    for (const auto& r : records) {
        DayRecord d;
        decode_day_record(r, d);
        uint8_t again[DAY_RECORD_SIZE] = {};
        encode_day_record(d, again);
        EXPECT_EQ(std::memcmp(again, r, DAY_RECORD_SIZE), 0);
        // A price changed through its float is written from it.
        d.low = 12.5f;
        encode_day_record(d, again);
        EXPECT_EQ(get_fixed_units(again, 4), 125000);
    }
}

class ExactRewrite : public testing::MaintenanceTest {
protected:
    // A decimal-priced security with a quote on a day that the holiday table lists, and a
    // blank record.
    void SetUp() override {
        MaintenanceTest::SetUp();
        const SecurityRecord r = security("IDX", "01/04/88");
        const DayNumber first = day_of(r.first_date);
        int handle = create_price_file(data, r.ticker, r.name, first, 'S', "NY", "DJ", 'Y');
        ASSERT_GE(handle, 0);
        int k = 0;
        for (DayNumber d = first; d <= day_of("03/31/88"); ++d) {
            if (!is_weekday(d)) continue;
            // 113.84, 0.4673-like and index-sized prices above 2,048.
            const FixedUnits base = k % 3 == 0 ? 1138400 : k % 3 == 1 ? 4673 : 42738900;
            ASSERT_EQ(
                write_day_buffered(handle, first, d, exact_day(base + 37 * k, base - 11 * k, base + k, 100 + k)),
                0);
            ++k;
        }
        ASSERT_EQ(flush_price_file(handle), 0);
        blank_record("02/01/88");
        holiday_table.day[0] = day_of("02/15/88");  // a quote was stored on it before
        old_bytes = data_file("IDX.DAT");
    }
    void blank_record(const char* date) {
        std::string bytes = data_file("IDX.DAT");
        const size_t at = record_at(day_of("01/04/88"), day_of(date));
        bytes.replace(at, DAY_RECORD_SIZE, DAY_RECORD_SIZE, ' ');
        home.write_file("ORV/DATA/IDX.DAT", bytes);
    }
    static size_t record_at(DayNumber first, DayNumber day) {
        const PriceRecordAddress a = price_record_address(first, day);
        return static_cast<size_t>(a.block - 1) * BLOCK_SIZE + static_cast<size_t>(a.offset);
    }
    std::string record(const std::string& bytes, DayNumber first, DayNumber day) const {
        return bytes.substr(record_at(first, day), DAY_RECORD_SIZE);
    }
    std::string old_bytes;
};

TEST_F(ExactRewrite, ReductionKeepsEveryKeptDaysBytesHolidaysIncluded) {
    const DayNumber new_first = day_of("01/18/88");
    ASSERT_EQ(reduce_price_file_days(data, header("IDX"), new_first, nullptr), PriceRewrite::done);
    const std::string now = data_file("IDX.DAT");
    int days = 0;
    for (DayNumber d = new_first; d <= day_of("03/31/88"); ++d) {
        if (!is_weekday(d)) continue;
        SCOPED_TRACE(format_date_text(d));
        EXPECT_EQ(record(now, new_first, d), record(old_bytes, day_of("01/04/88"), d));
        ++days;
    }
    EXPECT_EQ(days, 54);
    EXPECT_EQ(record(now, new_first, day_of("02/01/88")), std::string(DAY_RECORD_SIZE, ' '));
    EXPECT_EQ(header("IDX").last_date, day_of("03/31/88"));
    // A second reduction takes nothing more.
    const std::string once = now;
    ASSERT_EQ(reduce_price_file_days(data, header("IDX"), new_first, nullptr), PriceRewrite::done);
    EXPECT_EQ(data_file("IDX.DAT"), once);
}

TEST_F(ExactRewrite, SplitAdjustsHolidayRecordsAndRoundsTheExactValue) {
    // 10.00 split by 3 is 3.3333; a price above 2,048 is divided from its exact value.
    const DayNumber first = day_of("01/04/88");
    int handle = open_price_file(data + "IDX");
    ASSERT_GE(handle, 0);
    ASSERT_EQ(write_day_record(handle, first, day_of("01/05/88"), exact_day(100000, 100000, 100000, 10)), 512);
    ASSERT_EQ(
        write_day_record(handle, first, day_of("01/06/88"), exact_day(42738901, 42738900, 42738900, 16777215)),
        512);
    dos_close(handle);
    old_bytes = data_file("IDX.DAT");
    long cut = 0;
    ASSERT_EQ(split_price_file(data, "IDX", day_of("03/01/88"), 3, nullptr, &cut), PriceRewrite::done);
    EXPECT_EQ(cut, 1);
    const DayRecord ten = stored_day("IDX", "01/05/88");
    for (const uint8_t* field : {ten.stored[0], ten.stored[1], ten.stored[2]}) {
        EXPECT_EQ(stored_of(field).whole, 3);
        EXPECT_EQ(stored_of(field).fraction, 3333);
    }
    EXPECT_EQ(ten.volume, 30);
    const DayRecord index = stored_day("IDX", "01/06/88");
    EXPECT_EQ(get_fixed_units(index.stored[0], 0), 14246300);  // 4273.8901 / 3 = 1424.63003
    EXPECT_EQ(index.volume, static_cast<int32_t>(PRICE_VOLUME_MAX));
    // The holiday's record is adjusted like any other day before the effective date.
    const std::string now = data_file("IDX.DAT");
    const std::string before = record(old_bytes, first, day_of("02/15/88"));
    const std::string after = record(now, first, day_of("02/15/88"));
    const auto units = [](const std::string& r, int offset) {
        return get_fixed_units(reinterpret_cast<const uint8_t*>(r.data()), offset);
    };
    ASSERT_NE(units(before, 8), 0);
    EXPECT_EQ(units(after, 8), static_cast<FixedUnits>(std::llround(units(before, 8) / 3.0)));
    EXPECT_EQ(units(after, 0), static_cast<FixedUnits>(std::llround(units(before, 0) / 3.0)));
    // The blank record and the days from the effective date on keep their bytes.
    EXPECT_EQ(record(now, first, day_of("02/01/88")), std::string(DAY_RECORD_SIZE, ' '));
    for (DayNumber d = day_of("03/01/88"); d <= day_of("03/31/88"); ++d)
        if (is_weekday(d)) {
            EXPECT_EQ(record(now, first, d), record(old_bytes, first, d));
        }
}

}  // namespace
}  // namespace tw
