#pragma once
// The rows of the three portfolio screens: the titles and column headings of the
// modes, and a transaction drawn on a screen row in the format of a mode (0 the entered
// amounts, 1 the stop-loss analysis, 2 profit and returns).
#include "portfolio/transactions.h"

namespace tw {

enum class PortfolioMode { enter_transaction = 0, stop_loss_display = 1, current_portfolio = 2 };

const char* portfolio_title(PortfolioMode mode);
const char* portfolio_heading(PortfolioMode mode);

// Blanks columns 2 to 77 of the row and writes the transaction in the field display
// pair; in the stop-loss view an action column that calls for action blinks.
void draw_transaction_row(int row, PortfolioMode mode, const char* number, const TransactionRecord& record,
                          const ProtectSettings& settings, DayNumber market_date);

}  // namespace tw
