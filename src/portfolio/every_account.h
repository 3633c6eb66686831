#pragma once
// Work over every account of the account list without a screen, for the unattended
// Portfolio run of the communications program: the tickers the accounts hold, and the
// portfolio update of each account in turn.
#include <functional>
#include <set>
#include <string>

#include "portfolio/portfolio_update.h"

namespace tw {

using PortfolioLog = std::function<void(const std::string& text)>;

// The tickers of the active transactions of every account. *files_found tells whether
// at least one account has a transaction file. Accounts whose code is no account code
// are passed over and reported through `log`.
std::set<std::string> held_tickers(const std::string& data_path, bool* files_found = nullptr,
                                   const PortfolioLog& log = {});

// The portfolio update of every account with a transaction file, one line in `log` for
// each account (and each one passed over). The counts of all accounts together.
UpdateCounts update_every_account(const std::string& data_path, DayNumber market_date,
                                  const PortfolioLog& log = {});

}  // namespace tw
