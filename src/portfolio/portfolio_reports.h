#pragma once
// The two printed portfolio reports: "Check Stop Loss" (the positions of every account
// that call for action) and "Profit Manager" (every open position with its cost, profit
// and returns, with account and portfolio totals). Both walk the account list in code
// order, 50 lines a page, and stop after the current account when Esc is pressed.
#include <string>

#include "storage/calendar.h"

namespace tw {

constexpr int PORTFOLIO_REPORT_PAGE_LINES = 50;

void print_stop_loss_report(const std::string& data_path, DayNumber market_date);
void print_portfolio_report(const std::string& data_path, DayNumber market_date);

}  // namespace tw
