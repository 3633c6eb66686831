#pragma once
// The portfolio update: brings the price fields of an account's open transactions up to
// date from the security price files (the latest close at or before the market date as
// the current price, and the highest and lowest close since the entry). A ticker
// without a price file is reported in the communication log.
#include <functional>
#include <string>

#include "storage/block_file.h"
#include "storage/calendar.h"

namespace tw {

// The close of `day` read straight from the price file (block of its record, bytes 8 to
// 11 of the record); 0 for a day before `first_date` or a block that cannot be read
// whole. The file is only read, never written.
float read_close(int handle, DayNumber first_date, DayNumber day);
// The same close as the float above and as the count of ten-thousandths its bytes hold
// (both 0 where the float is).
struct StoredClose {
    float value = 0;
    FixedUnits units = 0;
};
StoredClose read_stored_close(int handle, DayNumber first_date, DayNumber day);

struct UpdateCounts {
    int transactions = 0;  // open transactions looked at
    int updated = 0;       // given a new current price
    int not_found = 0;     // tickers without a price file
    int failed = 0;        // records that could not be written back
};

// Updates one account (no screen). `processed(ticker, name)` is called for each
// transaction whose price file was found. false when the account's file could not be
// opened (or the code is not an account code).
bool update_account_prices(const std::string& data_path, const std::string& account, DayNumber market_date,
                           UpdateCounts& counts,
                           const std::function<void(const char* ticker, const char* name)>& processed = {});

// The menu operation "Update Portfolio": the account prompt, then the running list of
// the securities processed.
void update_portfolio(const std::string& data_path, DayNumber market_date);

}  // namespace tw
