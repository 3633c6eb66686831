#pragma once
// The demo database generator: a seeded, reproducible set of securities with realistic
// synthetic daily prices (trends, reversals, gaps, volume that follows the moves) written
// through the price-file writers and the security list. Tests use it for fixtures.
#include <cstdint>
#include <string>
#include <vector>

#include "storage/calendar.h"

namespace tw {

struct DemoSecurity {
    std::string ticker;
    std::string name;
    char type = 'S';  // 'S' stock, 'P' index
    std::string market;
    std::string group;  // "DJ", "SP" or empty
    char options = 'N';
    char status = 'A';
};

struct DemoDay {
    DayNumber day = 0;
    double open = 0, high = 0, low = 0, close = 0;
    double volume = 0;  // shares
};

// The securities of the demo list (about 50).
std::vector<DemoSecurity> demo_securities();
// A reproducible series of trading days (holiday_table applies) from `first` up to
// `last` for one security; the same seed and ticker give the same days.
std::vector<DemoDay> demo_series(const std::string& ticker, uint32_t seed, DayNumber first, DayNumber last,
                                 double start_price, double base_volume);
// The first of `count` trading days up to `last` (holiday_table applies).
DayNumber demo_first_day(DayNumber last, int count);
// The days as a CSV file of the inbox: "Date,Open,High,Low,Close,Adj Close,Volume", ISO
// dates, prices to four places, the volume in shares.
std::string demo_series_csv(const std::vector<DemoDay>& days);

// Writes the price files and the security list into the data path (DOS, ending in a
// backslash) with `days` trading days up to `last` (holiday_table applies). Returns the
// number of securities written, -1 when the list could not be opened.
int generate_demo_data(const std::string& data_path, DayNumber last, int days, uint32_t seed);
// Two accounts of the account list (with different protect percentages) holding a dozen
// long and short positions in securities of the data path, priced up to `last` from
// their price files as the portfolio update leaves them; some of them call for action
// on the stop-loss display. Returns the number of transactions written, -1 when the
// account list could not be written.
int generate_demo_portfolio(const std::string& data_path, DayNumber last);

// One file of a demo inbox.
struct DemoFile {
    std::string name;  // "ALDN.CSV"
    std::string bytes;
};
// The CSV files a data service would deliver for the trading day after `last`, for the
// database that generate_demo_data(path, last, days, seed) wrote: each security still
// traded gets the day that continues its series. Three files of one ticker each, in
// three of the layouts the import reads, and "MARKET.CSV" with a Symbol column for the
// rest (holiday_table applies).
std::vector<DemoFile> demo_inbox_files(DayNumber last, int days, uint32_t seed);

}  // namespace tw
