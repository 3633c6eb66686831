/*
 * Builds the files that the portfolio code reads, all under one data folder, and reads single
 * transactions back for checking. The account and price writers create the folder themselves; the
 * transaction writer does not, so a test using it alone calls make_data_folder() first. Records
 * usually come from position() and go through write_transactions(), which numbers them in list
 * order. A failed ASSERT in a helper leaves only that helper, and the calling test runs on unless
 * it checks for the failure.
 */
#pragma once
// Small portfolio databases for the portfolio tests: account list records, transactions
// stored through the transaction file, and price files of given closes, in a temporary
// home's C:\ORV\DATA\.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "portfolio/transaction_file.h"
#include "portfolio/transactions.h"
#include "storage/calendar.h"
#include "storage/price_file.h"
#include "storage/records.h"
#include "storage/system_parameters.h"

namespace tw::testing {

inline const std::string DATA_PATH = "C:\\ORV\\DATA\\";

inline void make_data_folder() {
    // Points the global settings at the test folder, and nothing here sets them back. The parent
    // folder is made before the child, and folders already there are kept.
    system_settings.data_path = DATA_PATH;
    if (!dos_directory_exists("C:\\ORV")) dos_make_directory("C:\\ORV");
    if (!dos_directory_exists(DATA_PATH)) dos_make_directory(DATA_PATH);
}

// All fields are text, the protection values included, so a test can also store values that are
// not numbers. Text longer than the record's field is cut when it is copied.
struct FixtureAccount {
    std::string code, description, broker, principal, profit, trigger;
};

// Stores the records under their codes (any key, so damaged lists can be made too).
inline void write_accounts(const std::vector<FixtureAccount>& accounts) {
    make_data_folder();
    char key[128];
    AccountRecord record;
    std::snprintf(key, sizeof key, "%s", account_list_base_name(DATA_PATH).c_str());
    // The key buffer has two uses: it carries the list's base name for 'O' and then the account
    // code for each 'S'. A negative result means failure.
    ASSERT_GE(account_list_command('O', key, sizeof key, record), 0);
    for (const FixtureAccount& a : accounts) {
        // Starts from a fresh record, so that nothing of the previous account remains behind a
        // shorter text.
        record = AccountRecord{};
        std::snprintf(record.code, sizeof record.code, "%s", a.code.c_str());
        std::snprintf(record.description, sizeof record.description, "%s", a.description.c_str());
        std::snprintf(record.broker, sizeof record.broker, "%s", a.broker.c_str());
        std::snprintf(record.principal_protect, sizeof record.principal_protect, "%s", a.principal.c_str());
        std::snprintf(record.profit_protect, sizeof record.profit_protect, "%s", a.profit.c_str());
        std::snprintf(record.protect_trigger, sizeof record.protect_trigger, "%s", a.trigger.c_str());
        std::snprintf(key, sizeof key, "%s", a.code.c_str());
        ASSERT_GE(account_list_command('S', key, sizeof key, record), 0);
    }
    account_list_command('C', key, sizeof key, record);
}

// An open long or short position with its price fields.
inline TransactionRecord position(const char* date, char side, const char* ticker, int quantity, float price,
                                  float current, float high, float low, uint32_t fees = 2550) {
    TransactionRecord r;
    r.trade_date = parse_date_text(date);
    r.side = side;
    r.open_close = 'O';
    std::snprintf(r.ticker, sizeof r.ticker, "%s", ticker);
    r.quantity = quantity;
    r.entry_price = price;
    // Fees are held in cents but calculated in whole units: the default 2550 goes in as 25.50,
    // while the record keeps 2550.
    const EntryAmounts a = compute_amounts(side, quantity, price, fees / 100.0);
    r.amount = a.amount;
    r.fees = fees;
    r.total = a.total;
    r.status = 'A';
    r.current_price = current;
    r.highest_price = high;
    r.lowest_price = low;
    r.price_date = r.trade_date;
    return r;
}

// Stores the records as transactions 1000, 1001, ... of the account.
inline void write_transactions(const std::string& account, const std::vector<TransactionRecord>& records) {
    TransactionFile file;
    ASSERT_TRUE(file.open(DATA_PATH, account));
    int number = FIRST_TRANSACTION_NUMBER;
    for (const TransactionRecord& r : records) {
        uint8_t bytes[TRANSACTION_RECORD_LENGTH] = {};
        encode_transaction(r, bytes);
        // Only an outright failure is refused; any other store result passes.
        ASSERT_NE(file.store(transaction_key(number++), bytes), StoreResult::failed);
    }
    file.close();
}

// Uses EXPECT because ASSERT needs a function returning void. After a failed open or lookup it
// still decodes the buffer and returns a record, so look at the first reported failure.
inline TransactionRecord read_transaction(const std::string& account, int number) {
    TransactionFile file;
    TransactionRecord r;
    uint8_t bytes[TRANSACTION_RECORD_LENGTH] = {};
    EXPECT_TRUE(file.open_existing(DATA_PATH, account));
    EXPECT_TRUE(file.get(transaction_key(number), bytes));
    decode_transaction(bytes, r);
    return r;
}

// A price file whose trading days from `first` carry the closes (0: a day without data).
inline void write_price_file(const std::string& ticker, const char* first, const std::vector<float>& closes) {
    make_data_folder();
    DayNumber day = parse_date_text(first);
    const int handle = create_price_file(DATA_PATH, ticker, ticker + " Company", day, 'S', "NY", "", 'N');
    ASSERT_GE(handle, 0);
    // Each close takes the next trading day, skipping the days between. With a Friday start and no
    // holidays, three closes land on Friday, Monday and Tuesday.
    for (float close : closes) {
        while (!is_trading_day(day)) ++day;
        DayRecord record;
        record.close = record.high = record.low = close;
        ASSERT_GE(write_day_buffered(handle, parse_date_text(first), day, record), 0);
        ++day;
    }
    // The day records are written through a buffer, so the file is complete only after this flush.
    ASSERT_EQ(flush_price_file(handle), 0);
}

}  // namespace tw::testing
