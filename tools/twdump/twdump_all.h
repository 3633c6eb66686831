#pragma once
// twdump --all: the day's results of every security of the list, one row each in list
// order, as CSV or as JSON lines, so a spreadsheet or a script can take the ratings
// without the printer. The values are those the expert analysis, the action list and
// the signal review print for the same market date, computed by their own code.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "storage/calendar.h"
#include "twdump/table_output.h"

namespace tw {

// One security's row. The rating fields hold values only when `load` is "ok".
struct ListResult {
    std::string ticker, name, type, status;
    std::string load;  // "ok", "not analysed", or the load result's text
    float p_up = 0, p_neutral = 0, p_down = 0;
    int upside = 0, downside = 0;  // the printed ratings
    int rsi = 0;
    // Raw percentages of the rated day and the report's columns scaled over the run.
    float change_20 = 0, change_125 = 0, net_volume = 0, accumulation = 0;
    int change_20_scaled = 0, change_125_scaled = 0, net_volume_scaled = 0, accumulation_scaled = 0;
    float close = 0;
    // The action list: the phase turn ("UP", "DOWN" or "") when the list shows it, and
    // the supporting and opposing percentages behind it.
    std::string action;
    int supporting = 0, opposing = 0;
    // The signal review: direction ("" when none), its percent, the signal and
    // confirmation days and prices, and the gain in percent where there is one.
    std::string review;
    int review_rating = 0;
    DayNumber signal_date = 0, confirm_date = 0;
    float signal_price = 0, confirm_price = 0;
    std::optional<int> gain;
};

// The column names of the CSV form (and the keys of the JSON form), in order.
extern const char* const TWDUMP_ALL_COLUMNS[];

// Rates every security of the security list of system_settings' data path for `market`.
// false when the list cannot be opened.
[[nodiscard]] bool rate_security_list(DayNumber market, std::vector<ListResult>& results);

// Writes the rows: CSV with a header row, or one JSON object per line.
void write_list_results(std::FILE* out, const std::vector<ListResult>& results, DumpFormat format);

}  // namespace tw
