#pragma once
// The three screens of the Profit Manager menu, "Enter Transaction", "Stop Loss
// Display" and "Current Portfolio": one screen whose list of transactions is shown in
// the format of its mode, with the account prompt on row 1 and the entry line on row 21
// where transactions are entered, changed and deleted.
#include <string>

#include "portfolio/portfolio_rows.h"
#include "storage/calendar.h"

namespace tw {

// Numbered messages of the entry line.
constexpr int MSG_TRANSACTION_NUMBERS_USED = 220;
constexpr int MSG_TRANSACTION_NOT_STORED = 221;
constexpr int MSG_TRANSACTION_NOT_DELETED = 222;
constexpr int MSG_TRANSACTION_FILE_NOT_OPENED = 223;

// Runs until the user leaves the account prompt with Esc.
void portfolio_screen(PortfolioMode mode, const std::string& data_path, DayNumber market_date);

}  // namespace tw
