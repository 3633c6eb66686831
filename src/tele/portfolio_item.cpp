// The portfolio update of the Portfolio item.
#include "tele/portfolio_item.h"

#include <cstdio>

#include "platform/clock.h"

namespace tw {

// Dates the update of every account by the clock: today's date, or the last trading day before it.
DayNumber portfolio_update_day() {
    const ClockDate today = clock_today();
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", today.month, today.day, today.year);
    return previous_trading_day_or_same(parse_date_text(text));
}

// The clock is read at this call, so an import running past midnight is followed by an update for
// the new date.
UpdateCounts update_portfolios_after_import(const std::string& data_path, const PortfolioLog& log) {
    return update_every_account(data_path, portfolio_update_day(), log);
}

}  // namespace tw
