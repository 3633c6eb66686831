// The portfolio update of the Portfolio item.
#include "tele/portfolio_item.h"

#include "storage/calendar.h"

namespace tw {

DayNumber portfolio_update_day() { return previous_trading_day_or_same(today_day_number()); }

// The clock is read at this call, so an import running past midnight is followed by an update for
// the new date.
UpdateCounts update_portfolios_after_import(const std::string& data_path, const PortfolioLog& log) {
    return update_every_account(data_path, portfolio_update_day(), log);
}

}  // namespace tw
