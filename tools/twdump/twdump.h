#pragma once
// twdump: loads one security for a market date and writes its analysis window as CSV,
// one line per window position, so the analysis can be taken into a spreadsheet and a
// developer can see where a number comes from.
#include <cstdio>
#include <string>

#include "storage/calendar.h"

namespace tw {

struct History;

// The header line of the CSV (without the newline).
extern const char* const TWDUMP_HEADER;

// Reads "MM/DD/YYYY" (also "M/D/YYYY"); false for anything else or a day that does not
// exist or lies outside the day numbers.
bool parse_market_date(const std::string& text, DayNumber& day);

// Loads `ticker` for `market` through the data path of system_settings into h, runs the
// standard indicators and writes the CSV to `out`. Returns the load result (0 on success;
// nothing is written otherwise). h is left as dumped.
int write_twdump(std::FILE* out, History& h, const std::string& ticker, DayNumber market);

}  // namespace tw
