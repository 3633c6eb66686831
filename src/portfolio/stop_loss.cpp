// The stop-loss rule.
#include "portfolio/stop_loss.h"

namespace tw {

// Works out a stop from the entry price and the best close so far, then compares the current price
// with it. The stop is narrowed to float first, so the action agrees with the price shown.
StopLoss stop_loss(const TransactionRecord& r, const ProtectSettings& s) {
    StopLoss out;
    const double e = r.entry_price;
    const double a = s.principal_protect, b = s.profit_protect, t = s.protect_trigger;
    if (r.side == 'B') {
        const double h = r.highest_price;
        // Until the gain passes the trigger the principal is protected, then part of it.
        const double stop = (1 + t) * e >= h ? e * a : e + (h - e) * b;
        out.known = true;
        out.extreme = r.highest_price;
        out.stop = static_cast<float>(stop);
        out.act = r.current_price < out.stop;
        out.action = out.act ? "S " : "H ";
    } else if (r.side == 'S') {
        const double l = r.lowest_price;
        // With an entry of 100, trigger 0.1, principal 0.9 and profit 0.5, a low of 95 gives a
        // stop of 110; a low of 80 passes the trigger at 90 and gives 100 - 20 * 0.5 = 90.
        const double stop = (1 - t) * e > l ? e - (e - l) * b : e * (2 - a);
        out.known = true;
        out.extreme = r.lowest_price;
        out.stop = static_cast<float>(stop);
        out.act = r.current_price > out.stop;
        out.action = out.act ? "CS" : "HS";
    }
    return out;
}

}  // namespace tw
