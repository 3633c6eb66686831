#pragma once
// The stop-loss rule of an open position: a stop price from the account's protect
// settings and the highest (long) or lowest (short) close since the entry, and whether
// the current price calls for action.
#include "portfolio/transactions.h"

namespace tw {

struct StopLoss {
    bool known = false;       // false for a side other than "B" or "S": nothing to show
    float extreme = 0;        // the highest close (long) or the lowest (short)
    float stop = 0;           // single precision, as shown and compared
    const char* action = "";  // "S " sell, "H " hold, "CS" cover the short, "HS" hold it
    bool act = false;         // "S " or "CS"
};

StopLoss stop_loss(const TransactionRecord& record, const ProtectSettings& settings);

}  // namespace tw
