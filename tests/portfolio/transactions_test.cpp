// Transaction records and numbers, the money rules of an entry, the value and returns of
// a position, and the stop-loss rule, on the worked figures of a buy of 100 shares at
// 12 3/8 with fees of 25.50 and a position bought at 20.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "portfolio/stop_loss.h"
#include "portfolio/transaction_file.h"
#include "portfolio/transactions.h"
#include "portfolio_fixture.h"
#include "support/temp_home.h"

namespace tw {
namespace {

// Pins down the rules for transactions with tables of worked figures, from the money amounts of an
// entry to the advice of the stop-loss rule. Most tests run on values in memory: numbering gets a
// set in place of a file, and valuation and stops get records built by the fixture. The file test
// stores encoded records in a temporary home, reopens the file and decodes them again. The two
// price tests cover the four-byte price format, once from floats and once from ten-thousandths.
// Out-of-range input is expected to give a fixed result, not an error.
TEST(EntryAmounts, AmountAndTotalInHundredths) {
    struct Case {
        char side;
        double quantity, price, fees;
        // The amount is before fees. The total has the fees added for a buy and taken off for a
        // sale; both are in hundredths.
        uint32_t amount, total;
    };
    // In the first row 100 times 12.375 is 1237.50, so 123750, and fees of 2550 make 126300. A
    // sale total stops at 0 instead of going negative. The limit is that of a signed 32-bit number
    // although the fields are unsigned: 2147483600 passes, but 100 more for fees gives
    // OVERFLOW_AMOUNT.
    const Case cases[] = {
        {'B', 100, 12.375, 25.50, 123750, 126300},
        {'S', 100, 12.375, 25.50, 123750, 121200},
        {'S', 10, 1, 30, 1000, 0},  // fees above the amount
        {'B', 32767, 32767, 0, OVERFLOW_AMOUNT, OVERFLOW_AMOUNT},
        {'B', 1, 21474836, 1, 2147483600, OVERFLOW_AMOUNT},  // only the total is too large
        {'B', 3, 0.0625, 0, 19, 19},                         // 18.75 hundredths rounds up
    };
    for (const Case& c : cases) {
        const EntryAmounts a = compute_amounts(c.side, c.quantity, c.price, c.fees);
        EXPECT_EQ(a.amount, c.amount) << c.side << " " << c.quantity << " at " << c.price;
        EXPECT_EQ(a.total, c.total) << c.side << " " << c.quantity << " at " << c.price;
    }
}

TEST(EntryAmounts, ParseHundredths) {
    // Thousands commas and a minus sign are passed over, and digits after the second decimal are
    // dropped, not rounded: 1.999 gives 199. Empty text gives 0, and a number too large is held at
    // the 32-bit maximum.
    const std::pair<const char*, int32_t> cases[] = {
        {"12", 1200}, {"12.5", 1250}, {"12.50", 1250}, {"1,234.56", 123456},           {"1.999", 199},
        {"", 0},      {"-3", 300},    {".05", 5},      {"99999999999999", 2147483647},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(parse_hundredths(text), want) << text;
}

TEST(PositionValue, ReturnTexts) {
    // The text is a blank or a minus, then the rounded whole number with at least two digits. -0.4
    // rounds to zero and loses its minus. Only five digits fit, so 123456.7 is cut to 12345, while
    // a value far out of range becomes 99999 and a NaN 00.
    const std::pair<double, const char*> cases[] = {
        {4.6, " 05"}, {-4.6, "-05"}, {16.786, " 17"},      {0, " 00"},   {-0.4, " 00"},     {9.5, " 10"},
        {-10, "-10"}, {120, " 120"}, {123456.7, " 12345"}, {NAN, " 00"}, {1e300, " 99999"},
    };
    // Room for the sign, five digits and the closing zero, with one byte to spare.
    char text[8];
    for (const auto& [value, want] : cases) {
        format_return(value, text);
        EXPECT_STREQ(text, want) << value;
    }
}

TEST(PositionValue, LongShortAndDamagedRecords) {
    const DayNumber market = parse_date_text("06/14/24");
    // Bought 50 days ago (the day of purchase counts): 100 at 12 3/8, total 1263.00, now 15.
    TransactionRecord buy = testing::position("04/26/24", 'B', "XYZ", 100, 12.375f, 15, 15, 12.375f);
    ASSERT_EQ(market - buy.trade_date + 1, 50);
    PositionValue v = position_value(buy, market);
    EXPECT_FLOAT_EQ(v.profit, 212);  // 1500 - 25 - 1263
    EXPECT_NEAR(v.roi, 16.7854, 1e-3);
    // The yearly return is scaled by 360 over the days held and cut to a whole number: 16.7854 *
    // 360 / 50 is 120.85, giving 120.
    EXPECT_EQ(v.aroi, 120);

    // A short sale of 100 at 20 with fees of 25.50, now 16: (2000 - 25) - (25 + 1600).
    TransactionRecord sell = testing::position("06/14/24", 'S', "XYZ", 100, 20, 16, 20, 16);
    v = position_value(sell, market);
    EXPECT_FLOAT_EQ(v.profit, 350);
    // The base of 1025 equals half of the 2000 sold plus 25, not the full sale.
    EXPECT_NEAR(v.roi, 350.0 / 1025 * 100, 1e-9);
    // Sold on the market date itself, so the position counts as held for one day and the return is
    // multiplied by the full 360.
    EXPECT_EQ(v.aroi, static_cast<int>(350.0 / 1025 * 100 * 360));

    // Records as outside bytes: nothing divides by zero, nothing overflows.
    TransactionRecord damaged = buy;
    damaged.quantity = 0;
    // The return of a buy is divided by its total, so a zero total has to be caught before the
    // division.
    damaged.total = 0;
    v = position_value(damaged, market);
    EXPECT_EQ(v.roi, 0);
    EXPECT_EQ(v.aroi, 0);
    // The quantity stays 0 from above, now with a total near the top of its 32-bit range and a
    // span that starts at day 0.
    damaged.total = 0xFFFFFFF0u;
    damaged.trade_date = 0;
    v = position_value(damaged, market);
    EXPECT_TRUE(std::isfinite(v.roi));
    TransactionRecord future = buy;
    // Five days ahead gives a day count of 1 - 5 = -4, for which no yearly return is worked out.
    future.trade_date = static_cast<DayNumber>(market + 5);
    EXPECT_EQ(position_value(future, market).aroi, 0);
    TransactionRecord other = buy;
    // A side other than B or S has no profit rule, so the results are zero.
    other.side = 'X';
    v = position_value(other, market);
    EXPECT_EQ(v.profit, 0);
    EXPECT_EQ(v.roi, 0);
}

TEST(TransactionNumbers, NextNumber) {
    // Both ends are included.
    auto range = [](int from, int to) {
        std::set<int> s;
        for (int n = from; n <= to; ++n) s.insert(n);
        return s;
    };
    struct Case {
        const char* what;
        int last;
        std::set<int> used;
        int want;
    };
    std::set<int> wrapped = {9998, 9999, 1000, 1001, 1003};
    // The next number is normally last + 1, moving on past numbers still in use: after 1004, with
    // 1005 and 1006 taken, comes 1007. Past 9999 the search restarts at 1000, and 0 means that no
    // number is free.
    const Case cases[] = {
        {"empty file", NO_TRANSACTION_NUMBER, {}, 1000},
        {"1000 to 1004 stored", 1004, range(1000, 1004), 1005},
        {"1004 deleted, the last lowered", 1003, range(1000, 1003), 1004},
        {"after 9999: the lowest free number", 9999, wrapped, 1002},
        {"all 9000 in use", 9999, range(1000, 9999), 0},
        {"last + 1 still stored", 1004, range(1000, 1006), 1007},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(next_transaction_number(c.last, [&](int n) { return c.used.count(n) > 0; }), c.want) << c.what;
    }
}

TEST(TransactionNumbers, KeysAndAccountCodes) {
    EXPECT_EQ(transaction_number_of("1000"), 1000);
    EXPECT_EQ(transaction_number_of("9999"), 9999);
    // 0 marks a bad key and cannot be mistaken for a number, since numbers start at 1000. That is
    // also why 0999 fails despite its four digits.
    for (const char* bad : {"999", "10000", "12a4", "", "0999"}) EXPECT_EQ(transaction_number_of(bad), 0) << bad;
    for (const char* good : {"A", "IRA1", "12345"}) EXPECT_TRUE(is_valid_account_code(good)) << good;
    // The code becomes part of a file name, so dots, backslashes and blanks must not pass. Lower
    // case and a sixth character are refused as well.
    for (const char* bad : {"", "ira", "..", "A\\B", "A-1", "123456", "A B"}) {
        EXPECT_FALSE(is_valid_account_code(bad)) << bad;
        // A bad code gives an empty name, so no path is built from it.
        EXPECT_EQ(portfolio_base_name("C:\\ORV\\DATA\\", bad), "") << bad;
    }
    EXPECT_EQ(portfolio_base_name("C:\\ORV\\DATA\\", "IRA1"), "C:\\ORV\\DATA\\PFTIRA1");
    EXPECT_FLOAT_EQ(protect_fraction("5"), 0.05f);
    EXPECT_FLOAT_EQ(protect_fraction("90"), 0.9f);
    // Reading stops at the first character that is not a digit, which leaves 9 percent.
    EXPECT_FLOAT_EQ(protect_fraction("9x"), 0.09f);
    EXPECT_FLOAT_EQ(protect_fraction(""), 0);
}

TEST(TransactionFileTest, RecordBytesAndLastNumber) {
    testing::TempHome home;
    testing::make_data_folder();
    TransactionFile file;
    ASSERT_TRUE(file.open(testing::DATA_PATH, "IRA1"));
    EXPECT_EQ(file.last_number(), NO_TRANSACTION_NUMBER);
    TransactionRecord r = testing::position("06/14/24", 'B', "XYZ-B", 32767, 12.375f, 13, 14, 12);
    uint8_t bytes[TRANSACTION_RECORD_LENGTH] = {};
    encode_transaction(r, bytes);
    // The marked fixed point: byte 1 of a price below 256 is 0xFF.
    EXPECT_EQ(bytes[14], 12);
    EXPECT_EQ(bytes[15], 0xFF);
    EXPECT_EQ(bytes[2], 'B');
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes + 4), 5), "XYZ-B");
    for (int n = 1000; n <= 1004; ++n) ASSERT_EQ(file.store(transaction_key(n), bytes), StoreResult::added);
    // Storing under a key that exists replaces the record. Being the latest store, it also shows
    // below that the last number is not simply the one written last.
    EXPECT_EQ(file.store("1002", bytes), StoreResult::replaced);
    file.close();

    // Reopened so that the last number and the records come from the files, not from memory.
    ASSERT_TRUE(file.open(testing::DATA_PATH, "IRA1"));
    EXPECT_EQ(file.last_number(), 1004);
    uint8_t back[TRANSACTION_RECORD_LENGTH] = {};
    ASSERT_TRUE(file.get("1003", back));
    // Built from a pointer range because the record holds zero bytes, which would end a C string
    // early.
    EXPECT_EQ(std::string(back, back + 64), std::string(bytes, bytes + 64));
    TransactionRecord d;
    decode_transaction(back, d);
    EXPECT_EQ(d.quantity, 32767);
    EXPECT_FLOAT_EQ(d.entry_price, 12.375f);
    EXPECT_FLOAT_EQ(d.highest_price, 14);
    EXPECT_EQ(d.trade_date, r.trade_date);
    EXPECT_STREQ(d.ticker, "XYZ-B");
    EXPECT_EQ(d.total, r.total);
    EXPECT_TRUE(file.remove("1004"));
    // The key is already gone, so a second removal reports false.
    EXPECT_FALSE(file.remove("1004"));
    EXPECT_TRUE(file.delete_files());
    EXPECT_FALSE(home.exists("ORV/DATA/PFTIRA1.IDX"));
    EXPECT_FALSE(home.exists("ORV/DATA/PFTIRA1.DAT"));
    EXPECT_FALSE(file.open(testing::DATA_PATH, "../X"));
}

TEST(TransactionFileTest, PricesReadBackWithinATenThousandth) {
    struct Case {
        float price;
        uint8_t bytes[4];
    };
    // A price is a 16-bit whole part and a 16-bit count of ten-thousandths, low byte first. 300.25
    // is 300 = 0x012C and 2500 = 0x09C4. For 5.5 the high byte of the whole part is free and takes
    // the 0xFF marker. Negative prices are stored as 0 and huge ones as 32767.
    const Case cases[] = {
        {5.5f, {0x05, 0xFF, 0x88, 0x13}},     {300.25f, {0x2C, 0x01, 0xC4, 0x09}},
        {24.0512f, {0x18, 0xFF, 0x01, 0x02}},  // 512 ten-thousandths would read as none
        {0, {0x00, 0xFF, 0x00, 0x00}},        {-3, {0x00, 0xFF, 0x00, 0x00}},
        {1e9f, {0xFF, 0x7F, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        uint8_t bytes[TRANSACTION_RECORD_LENGTH] = {};
        put_transaction_price(bytes, 14, c.price);
        EXPECT_EQ(std::string(bytes + 14, bytes + 18), std::string(c.bytes, c.bytes + 4)) << c.price;
        TransactionRecord r;
        decode_transaction(bytes, r);
        // Prices outside the range were held at its ends, so they cannot read back as given.
        if (c.price >= 0 && c.price < 32767) {
            // The tolerance leaves room for one ten-thousandth, as .0512 is stored as .0513, plus
            // float rounding.
            EXPECT_NEAR(r.entry_price, c.price, 0.00011) << c.price;
        }
    }
}

TEST(TransactionFileTest, PricesInTenThousandthsAreStoredExactly) {
    struct Case {
        FixedUnits units;
        uint8_t bytes[4];
        // What reading gives back; it differs from units where the format cannot hold the value.
        FixedUnits back;
    };
    // The marker cannot be confused with a real high byte: whole parts stop at 32767 = 0x7FFF, so
    // a high byte of 0xFF never occurs in a number.
    const Case cases[] = {
        {42738900, {0xB1, 0x10, 0xC4, 0x22}, 42738900},  // 4273.89: its float would give 8901
        {2550000, {0xFF, 0xFF, 0x00, 0x00}, 2550000},    // 255: the marker, no fraction
        {2560000, {0x00, 0x01, 0x00, 0x00}, 2560000},    // 256: no marker
        {240512, {0x18, 0xFF, 0x01, 0x02}, 240513},      // .0512 would read as none
        {-5, {0x00, 0xFF, 0x00, 0x00}, 0},
        {FIXED_UNITS_MAX, {0xFF, 0x7F, 0x00, 0x00}, 327670000},  // held at 32767, as a float is
    };
    for (const Case& c : cases) {
        uint8_t bytes[TRANSACTION_RECORD_LENGTH] = {};
        put_transaction_price_units(bytes, TRANSACTION_CURRENT_PRICE_OFFSET, c.units);
        const uint8_t* field = bytes + TRANSACTION_CURRENT_PRICE_OFFSET;
        EXPECT_EQ(std::string(field, field + 4), std::string(c.bytes, c.bytes + 4)) << c.units;
        EXPECT_EQ(transaction_price_units(bytes, TRANSACTION_CURRENT_PRICE_OFFSET), c.back) << c.units;
        TransactionRecord r;
        decode_transaction(bytes, r);
        // Exact equality is meant: decoding must give the same float as converting the stored
        // units directly.
        EXPECT_EQ(r.current_price, fixed_units_value(c.back)) << c.units;
    }
}

TEST(StopLossRule, LongAndShortStops) {
    ProtectSettings s;
    // For an entry at 20 these settings give a first stop of 18 for a long and 22 for a short.
    // Once the extreme is past 22 or 18, half of the best gain is kept: a high of 30 puts the stop
    // at 20 + 5 = 25, a low of 10 puts it at 15.
    s.principal_protect = protect_fraction("90");
    s.profit_protect = protect_fraction("50");
    s.protect_trigger = protect_fraction("10");
    struct Case {
        const char* what;
        char side;
        float extreme, current, stop;
        const char* action;
    };
    // A long is sold when the price is below the stop, so 25 against a stop of 25 still holds. A
    // short is covered when the price is above it.
    const Case cases[] = {
        {"long below the trigger level 22", 'B', 21, 21, 18, "H "},
        {"long past the trigger", 'B', 30, 24, 25, "S "},
        {"long at exactly 22 keeps the principal rule", 'B', 22, 17.9f, 18, "S "},
        {"long holding", 'B', 30, 25, 25, "H "},
        {"short above the trigger level 18", 'S', 19, 19, 22, "HS"},
        {"short past the trigger", 'S', 10, 16, 15, "CS"},
        {"short at exactly 18 is not past it", 'S', 18, 22.5f, 22, "CS"},
    };
    for (const Case& c : cases) {
        // The extreme goes in as both highest and lowest, so the same table column serves longs,
        // which use the high, and shorts, which use the low.
        TransactionRecord r = testing::position("06/14/24", c.side, "XYZ", 100, 20, c.current, c.extreme,
                                                c.extreme);
        const StopLoss stop = stop_loss(r, s);
        EXPECT_TRUE(stop.known) << c.what;
        EXPECT_FLOAT_EQ(stop.stop, c.stop) << c.what;
        EXPECT_FLOAT_EQ(stop.extreme, c.extreme) << c.what;
        EXPECT_STREQ(stop.action, c.action) << c.what;
        EXPECT_EQ(stop.act, c.action[0] == 'S' || c.action[0] == 'C') << c.what;
    }
    // With these prices a long would be sold, 1 being far below its stop of 25, so the empty
    // action comes from the unknown side alone.
    TransactionRecord other = testing::position("06/14/24", 'X', "XYZ", 100, 20, 1, 30, 1);
    EXPECT_FALSE(stop_loss(other, s).known);
    EXPECT_STREQ(stop_loss(other, s).action, "");
}

}  // namespace
}  // namespace tw
