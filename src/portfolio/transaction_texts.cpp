// The texts of a transaction's row.
#include "portfolio/transaction_texts.h"

#include <cstdio>
#include <cstring>

#include "portfolio/accounts.h"
#include "storage/block_file.h"
#include "storage/printable_text.h"

namespace tw {

// The formatter takes a signed number, so anything above 2147483647 hundredths (21,474,836.47)
// would turn negative; OVERFLOW_AMOUNT is shown in its place.
void money_text(uint32_t hundredths, int width, char* out) {
    const uint32_t shown = hundredths > 0x7FFFFFFFu ? OVERFLOW_AMOUNT : hundredths;
    format_hundredths(static_cast<int32_t>(shown), width, out);
}

void money_column(uint32_t hundredths, int width, char* out) {
    money_text(hundredths, width, out);
    pad_left(out, width);
}

// Cuts the text to 10 characters and right-aligns it; `out` needs room for 11 bytes with the
// closing zero.
void decimal_column(float value, char* out) {
    char text[PRICE_TEXT_SIZE];
    format_decimal(value, text);
    text[10] = '\0';
    std::memcpy(out, text, 11);
    pad_left(out, 10);
}

TransactionTexts transaction_texts(const TransactionRecord& r, const ProtectSettings& settings,
                                   DayNumber market_date) {
    TransactionTexts t;
    std::snprintf(t.date, sizeof t.date, "%s", format_date_text(r.trade_date));
    // Bytes outside printable ASCII, such as a zero in an unfilled record, become a blank so that
    // the column keeps its width.
    t.side[0] = r.side >= 32 && r.side < 127 ? r.side : ' ';
    t.open_close[0] = r.open_close >= 32 && r.open_close < 127 ? r.open_close : ' ';
    std::snprintf(t.ticker, sizeof t.ticker, "%s", printable_field(r.ticker, 8).c_str());
    std::snprintf(t.quantity, sizeof t.quantity, "%d", r.quantity);
    format_price_column(r.entry_price, PRICE_COLUMN_WIDTH, t.price);
    money_column(r.amount, 10, t.amount);
    money_column(r.fees, 7, t.fees);
    money_column(r.total, 10, t.total);

    const StopLoss s = stop_loss(r, settings);
    format_price_column(r.current_price, PRICE_COLUMN_WIDTH, t.current);
    // For a side other than "B" or "S" there is no stop, and both texts keep the initial value
    // that TransactionTexts gives them.
    if (s.known) {
        format_price_column(s.extreme, PRICE_COLUMN_WIDTH, t.extreme);
        format_price_column(s.stop, PRICE_COLUMN_WIDTH, t.stop);
    }
    t.action = s.action;
    t.act = s.act;

    const PositionValue v = position_value(r, market_date);
    // The number is kept beside its text, so users of the row need not read it back from a column
    // that may have been cut.
    t.profit = v.profit;
    decimal_column(v.profit, t.profit_text);
    format_return(v.roi, t.roi);
    format_return(v.aroi, t.aroi);
    return t;
}

}  // namespace tw
