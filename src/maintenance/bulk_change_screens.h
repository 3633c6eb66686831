#pragma once
// The four screens that change stored data in bulk: the stock split adjustment, the
// reduction of price files to a later first date, the ticker symbol change and the
// status change of every security. Each is a box of a few fields edited one after the
// other, Up going back one field and Esc leaving the screen.
#include <string>

#include "storage/calendar.h"

namespace tw {

void fix_data_for_stock_split(const std::string& data_path);
void reduce_data_file_size(const std::string& data_path, DayNumber market);
void ticker_symbol_change(const std::string& data_path);
void change_security_status_code(const std::string& data_path);

}  // namespace tw
