#pragma once
// The second half of the Portfolio item: after the import of the held tickers, the
// portfolio update of every account with the prices of the latest trading day.
#include <string>

#include "portfolio/every_account.h"

namespace tw {

// The market date of the update: the last trading day up to today's date of the clock.
DayNumber portfolio_update_day();
// Runs the update of every account; every line it reports goes to `log`.
UpdateCounts update_portfolios_after_import(const std::string& data_path, const PortfolioLog& log);

}  // namespace tw
