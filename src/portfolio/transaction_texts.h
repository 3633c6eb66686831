#pragma once
// A transaction's figures as the texts that the list rows of the portfolio screens and
// the printed portfolio reports place at their columns.
#include "portfolio/stop_loss.h"
#include "portfolio/transactions.h"
#include "tui/price_text.h"

namespace tw {

struct TransactionTexts {
    char date[12] = {};  // "MM/DD/YY"
    char side[2] = {};
    char open_close[2] = {};
    char ticker[9] = {};
    char quantity[8] = {};
    char price[PRICE_TEXT_SIZE] = {};  // entry price in price notation
    char amount[12] = {};              // hundredths, at most 10 characters, right-aligned in 10
    char fees[12] = {};                // at most 7, right-aligned in 7
    char total[12] = {};               // at most 10, right-aligned in 10 (also the cost)
    // The stop-loss view.
    char current[PRICE_TEXT_SIZE] = {};
    char extreme[PRICE_TEXT_SIZE] = {};
    char stop[PRICE_TEXT_SIZE] = {};
    const char* action = "";
    bool act = false;
    // The profit view.
    float profit = 0;
    char profit_text[12] = {};  // two decimals, at most 10 characters, right-aligned in 10
    char roi[8] = {};
    char aroi[8] = {};
};

TransactionTexts transaction_texts(const TransactionRecord& record, const ProtectSettings& settings,
                                   DayNumber market_date);

// Hundredths as text of at most `width` characters; an amount beyond the signed 32-bit
// range shows as OVERFLOW_AMOUNT.
void money_text(uint32_t hundredths, int width, char* out);
// The same right-aligned in a column of `width`.
void money_column(uint32_t hundredths, int width, char* out);
// A float with two decimals in a column of 10 (at most 10 characters, right-aligned).
void decimal_column(float value, char* out);

}  // namespace tw
