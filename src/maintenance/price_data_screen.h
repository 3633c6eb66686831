#pragma once
// The Price Data Maintenance screen: one security's high, low, close and volume typed
// or corrected for any trading day from its first date to the market date, the day's
// record written to its price file after every value field.
#include <string>

#include "storage/calendar.h"

namespace tw {

void price_data_maintenance(const std::string& data_path, DayNumber market);

}  // namespace tw
