// The portfolio update on small price files: current, highest and lowest closes, the
// market date on a weekend, an empty last day, transactions after the market date, a
// ticker without a price file, and price files that are only read.
#include <gtest/gtest.h>

#include "platform/dos.h"
#include "portfolio/portfolio_update.h"
#include "portfolio_fixture.h"
#include "storage/comm_log.h"
#include "storage/price_file.h"
#include "support/temp_home.h"

namespace tw {
namespace {

// Runs the price update of one account on small price files in a temporary home and compares what
// the transaction file holds afterwards. A test writes its price file and positions first, calls
// update with a market date, then reads the result back as a decoded record or as raw bytes.
// Within a test the file on disk carries the state from one update to the next. Listed positions
// are stored under the numbers 1000, 1001 and so on. One test leaves the update out and calls
// read_close directly.
class PortfolioUpdate : public ::testing::Test {
protected:
    testing::TempHome home;
    void SetUp() override {
        // The holiday table is shared by the whole program. It is emptied so that the weekdays in
        // these tests count as trading days, whatever ran before.
        holiday_table = {};
        testing::make_data_folder();
    }
    UpdateCounts update(const char* market) {
        UpdateCounts counts;
        // EXPECT rather than ASSERT, because a fatal assertion cannot stand in a function that
        // returns a value. After a failure the test goes on with the counts as they are.
        EXPECT_TRUE(update_account_prices(testing::DATA_PATH, "IRA", parse_date_text(market), counts));
        return counts;
    }
};

TEST_F(PortfolioUpdate, HighestAndLowestFollowTheCloses) {
    // Mon 06/03/24 .. Fri 06/07/24.
    testing::write_price_file("XYZ", "06/03/24", {20, 21, 22, 19, 18});
    // The last four figures are the entry, current, highest and lowest price, so both extremes
    // start at the entry of 20.
    testing::write_transactions("IRA", {testing::position("06/03/24", 'B', "XYZ", 100, 20, 20, 20, 20)});
    update("06/05/24");
    TransactionRecord r = testing::read_transaction("IRA", 1000);
    EXPECT_FLOAT_EQ(r.current_price, 22);
    EXPECT_FLOAT_EQ(r.highest_price, 22);
    EXPECT_FLOAT_EQ(r.lowest_price, 20);
    EXPECT_EQ(r.price_date, parse_date_text("06/05/24"));
    update("06/06/24");
    r = testing::read_transaction("IRA", 1000);
    EXPECT_FLOAT_EQ(r.current_price, 19);
    // The high of 22 has to outlive the fall to 19, while the low moves from 20 down to 19.
    EXPECT_FLOAT_EQ(r.highest_price, 22);
    EXPECT_FLOAT_EQ(r.lowest_price, 19);
    // A Saturday market date takes Friday's close, the last day of the file.
    update("06/08/24");
    r = testing::read_transaction("IRA", 1000);
    EXPECT_FLOAT_EQ(r.current_price, 18);
    // The price date is the day of the close that was used, not the market date asked for.
    EXPECT_EQ(r.price_date, parse_date_text("06/07/24"));
}

TEST_F(PortfolioUpdate, EmptyLastDayTakesTheTradingDayBefore) {
    // Thu 06/06, Fri 06/07, then Mon 06/10 stored without a close.
    testing::write_price_file("XYZ", "06/06/24", {21, 23, 0});
    // The second position is dated a day after the market date used below, so its stored figures
    // must survive the update.
    testing::write_transactions("IRA", {testing::position("06/06/24", 'B', "XYZ", 100, 20, 20, 20, 20),
                                        testing::position("06/11/24", 'B', "XYZ", 100, 20, 20, 20, 20)});
    PriceHeader header;
    const int handle = open_price_file(testing::DATA_PATH + "XYZ", &header);
    ASSERT_GE(handle, 0);
    dos_close(handle);
    // Makes sure the empty Monday really is in the file. If the file ended on Friday, the update
    // would find 23 without having to step back over a day.
    ASSERT_EQ(header.last_date, parse_date_text("06/10/24"));
    const UpdateCounts counts = update("06/10/24");
    EXPECT_EQ(counts.transactions, 1);
    TransactionRecord r = testing::read_transaction("IRA", 1000);
    EXPECT_FLOAT_EQ(r.current_price, 23);
    EXPECT_EQ(r.price_date, parse_date_text("06/07/24"));
    // The transaction dated after the market date is not touched.
    r = testing::read_transaction("IRA", 1001);
    EXPECT_FLOAT_EQ(r.current_price, 20);
    EXPECT_EQ(r.price_date, parse_date_text("06/11/24"));
}

TEST_F(PortfolioUpdate, MissingPriceFileIsLoggedAndTheRecordKept) {
    // The second ticker holds folder parts. It must end up as not found, just like a plain name
    // without a file.
    testing::write_transactions("IRA", {testing::position("06/03/24", 'S', "NOFILE", 10, 20, 20, 20, 20),
                                        testing::position("06/03/24", 'B', "..\\X", 10, 20, 20, 20, 20)});
    // The whole file is compared as bytes, so a change that decoding would hide still shows.
    const std::string before = home.read_file("ORV/DATA/PFTIRA.DAT");
    const UpdateCounts counts = update("06/05/24");
    EXPECT_EQ(counts.not_found, 2);
    EXPECT_EQ(home.read_file("COMM.ER"),
              "NOFILE not found during portfolio update.\r\n..\\X not found during portfolio update.\r\n");
    EXPECT_EQ(home.read_file("ORV/DATA/PFTIRA.DAT"), before);
}

TEST_F(PortfolioUpdate, ReadCloseNeverWritesThePriceFile) {
    testing::write_price_file("XYZ", "06/03/24", {20, 21.5f});
    const std::string before = home.read_file("ORV/DATA/XYZ.DAT");
    PriceHeader header;
    const int handle = open_price_file(testing::DATA_PATH + "XYZ", &header);
    ASSERT_GE(handle, 0);
    EXPECT_FLOAT_EQ(read_close(handle, header.first_date, parse_date_text("06/04/24")), 21.5f);
    EXPECT_EQ(read_close(handle, header.first_date, parse_date_text("05/31/24")), 0);  // before the first day
    // Far past the end of the file: nothing to read, and nothing is written there.
    EXPECT_EQ(read_close(handle, header.first_date, parse_date_text("06/03/34")), 0);
    // The handle is closed before the comparison, so the file is judged in the state it is finally
    // left in.
    dos_close(handle);
    EXPECT_EQ(home.read_file("ORV/DATA/XYZ.DAT"), before);
}

TEST_F(PortfolioUpdate, ClosesGoInAsStored) {
    // Closes of 4273.89 and 4274.0001 as the price file holds them; their floats would
    // be stored as 4273.8901 and 4274.
    testing::write_price_file("XYZ", "06/03/24", {1, 1});
    PriceHeader header;
    const int handle = open_price_file(testing::DATA_PATH + "XYZ", &header);
    ASSERT_GE(handle, 0);
    // Units are ten-thousandths. Near 4273 neighbouring floats lie about 0.0005 apart, too coarse
    // for four decimals, so a detour through float would change these values.
    const FixedUnits closes[] = {42738900, 42740001};
    for (int i = 0; i < 2; ++i) {
        DayRecord day;
        for (DayPrice p : {DayPrice::high, DayPrice::low, DayPrice::close}) set_day_price(day, p, closes[i]);
        // Adding i to the first date works because Monday and Tuesday are adjacent; a longer run
        // would reach the weekend.
        ASSERT_GE(write_day_buffered(handle, header.first_date, header.first_date + i, day), 0);
    }
    // The days were written through a buffer and must be in the file before the update opens it.
    ASSERT_EQ(flush_price_file(handle), 0);
    dos_close(handle);
    testing::write_transactions("IRA", {testing::position("06/03/24", 'B', "XYZ", 100, 20, 20, 20, 20)});
    // Returns the four stored bytes of a price, because a decoded float could not tell 4274.0001
    // from 4274.
    auto price_at = [](int offset) {
        TransactionFile file;
        uint8_t bytes[TRANSACTION_RECORD_LENGTH] = {};
        EXPECT_TRUE(file.open_existing(testing::DATA_PATH, "IRA"));
        EXPECT_TRUE(file.get("1000", bytes));
        return std::string(bytes + offset, bytes + offset + 4);
    };
    update("06/03/24");
    EXPECT_EQ(price_at(TRANSACTION_CURRENT_PRICE_OFFSET), "\xB1\x10\xC4\x22");  // 4273, 8900
    EXPECT_EQ(price_at(TRANSACTION_HIGHEST_PRICE_OFFSET), "\xB1\x10\xC4\x22");
    update("06/04/24");
    // The length is given because these bytes include a zero, at which a plain literal would end.
    EXPECT_EQ(price_at(TRANSACTION_CURRENT_PRICE_OFFSET), std::string("\xB2\x10\x01\x00", 4));  // 4274, 1
    EXPECT_EQ(price_at(TRANSACTION_HIGHEST_PRICE_OFFSET), std::string("\xB2\x10\x01\x00", 4));
    EXPECT_EQ(price_at(TRANSACTION_LOWEST_PRICE_OFFSET), std::string("\x14\xFF\x00\x00", 4));  // 20 as entered
    EXPECT_EQ(testing::read_transaction("IRA", 1000).current_price, 4274.0001f);
}

TEST_F(PortfolioUpdate, OnlyThePriceBytesChange) {
    testing::write_price_file("XYZ", "06/03/24", {25});
    testing::write_transactions("IRA", {testing::position("06/03/24", 'B', "XYZ", 100, 20, 20, 20, 20)});
    // Reserved bytes that are not zero stay as they were.
    TransactionFile file;
    ASSERT_TRUE(file.open(testing::DATA_PATH, "IRA"));
    uint8_t bytes[TRANSACTION_RECORD_LENGTH];
    ASSERT_TRUE(file.get("1000", bytes));
    bytes[50] = 'Z';
    ASSERT_EQ(file.store("1000", bytes), StoreResult::replaced);
    // Closed first, because the update opens the same file itself.
    file.close();
    update("06/03/24");
    ASSERT_TRUE(file.open(testing::DATA_PATH, "IRA"));
    uint8_t after[TRANSACTION_RECORD_LENGTH];
    ASSERT_TRUE(file.get("1000", after));
    for (int i = 0; i < TRANSACTION_RECORD_LENGTH; ++i) {
        // Skips the current and highest price. The lowest is still compared: a close of 25 must
        // leave the low of 20 alone.
        if (i >= TRANSACTION_CURRENT_PRICE_OFFSET && i < TRANSACTION_LOWEST_PRICE_OFFSET) continue;
        if (i >= TRANSACTION_PRICE_DATE_OFFSET && i < TRANSACTION_PRICE_DATE_OFFSET + 2) continue;
        EXPECT_EQ(after[i], bytes[i]) << "byte " << i;
    }
    // Shows that the update did run. For a price below 256 the first byte is the whole-number
    // part.
    EXPECT_EQ(after[TRANSACTION_CURRENT_PRICE_OFFSET], 25);
}

}  // namespace
}  // namespace tw
