// The portfolio update with the latest prices.
#include "portfolio/portfolio_update.h"

#include <cstdio>

#include "platform/dos.h"
#include "portfolio/accounts.h"
#include "portfolio/transaction_file.h"
#include "portfolio/transactions.h"
#include "storage/block_file.h"
#include "storage/comm_log.h"
#include "storage/price_file.h"
#include "storage/printable_text.h"
#include "storage/system_parameters.h"
#include "tui/colours.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace tw {

namespace {

// The lowest close kept: anything at or below it is taken as a bad day, not a low.
constexpr float LOWEST_PRICE_FLOOR = 0.1f;

// Steps back a calendar day first, so that a trading day passed in does not come back as its own
// answer.
DayNumber trading_day_before(DayNumber day) {
    return previous_trading_day_or_same(static_cast<DayNumber>(day - 1));
}

}  // namespace

// For callers that need only the float; a price to be written back should come from
// read_stored_close, which keeps the exact count.
float read_close(int handle, DayNumber first_date, DayNumber day) {
    return read_stored_close(handle, first_date, day).value;
}

// Each early return hands back the zeros a StoredClose starts with, so a close of 0 means no price
// and callers have to test for it.
StoredClose read_stored_close(int handle, DayNumber first_date, DayNumber day) {
    StoredClose close;
    const PriceRecordAddress a = price_record_address(first_date, day);
    if (a.record < 1) return close;
    uint8_t block[BLOCK_SIZE];
    if (read_block(handle, a.block, block) != BLOCK_SIZE) return close;
    // The price is a whole part and a count of ten-thousandths: 25 and 1250 give the float 25.125
    // and 251250 units. The units never pass through the float.
    const uint16_t whole = get_u16(block, a.offset + 8), fraction = get_u16(block, a.offset + 10);
    close.value = static_cast<float>(whole + fraction / 10000.0);
    close.units = static_cast<FixedUnits>(whole) * FIXED_UNITS_PER_ONE + fraction;
    return close;
}

// Walks the records once, patching the price fields in the image of each open transaction and
// storing it under the same key. Trouble with one transaction is counted and the walk goes on, so
// a true result does not mean that all were updated. The counts are added to, not reset.
bool update_account_prices(const std::string& data_path, const std::string& account, DayNumber market_date,
                           UpdateCounts& counts,
                           const std::function<void(const char* ticker, const char* name)>& processed) {
    TransactionFile file;
    if (!file.open_existing(data_path, account)) return false;
    file.for_each([&](const std::string& key, uint8_t* bytes) {
        TransactionRecord r;
        decode_transaction(bytes, r);
        // In this visitor true means go on to the next record. Trades dated after the market date
        // are passed over and enter no count.
        if (r.status != 'A' || r.trade_date > market_date) return true;
        ++counts.transactions;
        PriceHeader header;
        // The ticker becomes part of a file name, so it is checked first; a refused one is handled
        // like a missing file.
        const int handle = is_valid_ticker(r.ticker) ? open_price_file(data_path + r.ticker, &header) : -1;
        if (handle < 0) {
            ++counts.not_found;
            append_comm_log(printable_field(r.ticker, 8) + " not found during portfolio update.");
            return true;
        }
        if (processed) processed(r.ticker, header.name);
        // The earlier of the two dates: a file ending on day 100 is read at 100 for market date
        // 103, one running to 105 is read at 103.
        DayNumber d = header.last_date < market_date ? header.last_date : market_date;
        StoredClose stored = read_stored_close(handle, header.first_date, d);
        // An empty day is retried once, one trading day back. `d` moves too, because it is stored
        // below as the price date.
        if (stored.value <= 0) {
            d = trading_day_before(d);
            stored = read_stored_close(handle, header.first_date, d);
        }
        dos_close(handle);
        const float close = stored.value;
        // The record stays untouched, and the transaction appears in `transactions` but in no
        // other count.
        if (close <= 0) return true;
        // Only the price fields change; every other byte goes back as it was read. The
        // close goes in as the file holds it (its float would move a price above 2,048
        // to a neighbouring ten-thousandth); the tests stay those of the floats.
        put_transaction_price_units(bytes, TRANSACTION_CURRENT_PRICE_OFFSET, stored.units);
        put_s16(bytes, TRANSACTION_PRICE_DATE_OFFSET, d);
        if (close > r.highest_price)
            put_transaction_price_units(bytes, TRANSACTION_HIGHEST_PRICE_OFFSET, stored.units);
        if (close < r.lowest_price && close > LOWEST_PRICE_FLOOR)
            put_transaction_price_units(bytes, TRANSACTION_LOWEST_PRICE_OFFSET, stored.units);
        if (file.store(key, bytes) == StoreResult::failed) {
            ++counts.failed;
            append_comm_log(printable_field(r.ticker, 8) + ": transaction " + key +
                            " could not be written during portfolio update.");
            return true;
        }
        ++counts.updated;
        return true;
    });
    file.close();
    return true;
}

void update_portfolio(const std::string& data_path, DayNumber market_date) {
    const ColourScheme& c = colour_scheme;
    clear_screen(c.screen.fg, c.screen.bg);
    draw_box(0, 23, 0, 79, 3, c.screen.fg, c.screen.bg, c.screen_box_title_fg,
             " Update Portfolio With The Most Recent Prices ");
    write_at(1, 1, c.screen.fg, c.screen.bg, "Account:");
    draw_separator(2, 0, 79, c.screen.fg, c.screen.bg);
    AccountChoice& choice = last_account_choice();
    if (!choose_account(data_path, choice)) return;
    clear_window(0, c.screen.fg, c.screen.bg, 3, 2, 22, 77, 0);
    UpdateCounts counts;
    const bool opened = update_account_prices(data_path, choice.code, market_date, counts,
                                              [&](const char* ticker, const char* name) {
                                                  // Every security is written on row 22, so the rows
                                                  // above have to move up by one first.
                                                  clear_window(1, c.screen.fg, c.screen.bg, 3, 2, 22, 77, 0);
                                                  write_at(22, 2, c.field_display.fg, c.field_display.bg, ticker);
                                                  write_at(22, 11, c.field_display.fg, c.field_display.bg, name);
                                              });
    // What the update did, said on the menu's screen.
    std::string said = "Portfolio " + choice.code + ": ";
    if (!opened) {
        said += "its transaction file could not be opened, nothing updated";
    } else {
        // The figures need not add up: 3 of 5 updated with 1 lacking a price file and none
        // unwritten leaves 1 that had no usable close.
        said += std::to_string(counts.updated) + " of " +
                count_of(counts.transactions, "open transaction", "open transactions") + " updated";
        if (counts.not_found > 0) said += ", " + std::to_string(counts.not_found) + " without a price file";
        if (counts.failed > 0) said += ", " + std::to_string(counts.failed) + " not written";
    }
    show_notice_line(said);
}

}  // namespace tw
