// The rows of the portfolio screens.
#include "portfolio/portfolio_rows.h"

#include "portfolio/accounts.h"
#include "portfolio/transaction_texts.h"
#include "storage/printable_text.h"
#include "tui/colours.h"
#include "tui/windows.h"

namespace tw {

// Draws one transaction on a screen row in the layout of the chosen mode, and supplies the title
// and column heading that belong to that mode. The texts come ready made from transaction_texts,
// so the mode only decides which of them appear and where.
const char* portfolio_title(PortfolioMode mode) {
    switch (mode) {
        case PortfolioMode::stop_loss_display: return " Profit Manager - Stop Loss Analysis ";
        case PortfolioMode::current_portfolio: return " Profit Manager - Current Portfolio ";
        default: return " Profit Manager - Enter Transaction ";
    }
}

// The screen writes the heading at column 1, so the character at index n lands in column n + 1:
// "date" at index 6 stands over column 7, where the row puts the date. Headings and columns have
// to change together.
const char* portfolio_heading(PortfolioMode mode) {
    switch (mode) {
        case PortfolioMode::stop_loss_display:
            return " num  date     t ticker   qty   price      current    hi/low    stop      act";
        case PortfolioMode::current_portfolio:
            return " num  date     t ticker   qty   price            cost     profit roi   aroi";
        default: return " num  date     t o ticker   qty    price           amount    fees       total";
    }
}

void draw_transaction_row(int row, PortfolioMode mode, const char* number, const TransactionRecord& record,
                          const ProtectSettings& settings, DayNumber market_date) {
    const ColourPair& pair = colour_scheme.field_display;
    auto put = [&](int column, const char* text) { write_at(row, column, pair.fg, pair.bg, text); };
    // Rows are drawn over older ones, and the end of a longer text would otherwise stay behind a
    // shorter one.
    blank_cells(row, 2, 76);
    const TransactionTexts t = transaction_texts(record, settings, market_date);
    put(2, printable_field(number, 4).c_str());
    put(7, t.date);
    put(16, t.side);
    switch (mode) {
        case PortfolioMode::enter_transaction:
            // These columns match the ENTRY table in portfolio_screen.cpp, whose fields are edited
            // over this row, such as price at 36 and fees at 59.
            put(18, t.open_close);
            put(20, t.ticker);
            put(29, t.quantity);
            put(36, t.price);
            put(48, t.amount);
            put(59, t.fees);
            put(68, t.total);
            break;
        case PortfolioMode::stop_loss_display:
            put(18, t.ticker);
            put(27, t.quantity);
            put(33, t.price);
            put(44, t.current);
            put(55, t.extreme);
            put(65, t.stop);
            // The remainder comes first so that the 16 is not added twice: colours 7 and 23 both
            // give 23.
            write_at(row, 76, t.act ? pair.fg % 16 + 16 : pair.fg, pair.bg, t.action);
            break;
        case PortfolioMode::current_portfolio:
            put(18, t.ticker);
            put(27, t.quantity);
            put(33, t.price);
            put(44, t.total);
            put(55, t.profit_text);
            put(66, t.roi);
            put(72, t.aroi);
            break;
    }
}

}  // namespace tw
