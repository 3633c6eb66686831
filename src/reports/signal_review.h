#pragma once
// The signal review: for every active security, the first strong expert signal of the
// last days, whether a phase turn confirmed it, and the price change since; ends with
// the share of confirmed signals that did not lose money.
#include <string>
#include <vector>

#include "reports/security_rating.h"
#include "storage/calendar.h"

namespace tw {

// A probability above this (compared in double) starts a signal.
constexpr double SIGNAL_THRESHOLD = 0.9749;

struct ReviewEntry {
    std::string ticker;
    std::string direction;    // "UP" or "DOWN"
    std::string rating_text;  // the signal's percent
    std::string signal_date;  // short date text ("Aug 3")
    std::string signal_price;
    std::string confirm_date;   // empty when unconfirmed
    std::string confirm_price;  // empty when unconfirmed
    std::string current_price;
    std::string gain_text;  // "-" or " " and the absolute gain; empty for a zero base
};

struct ConfirmedSignal {
    int direction = 0;    // 0 none, 1 up, 2 down
    int rating = 0;       // percent of the signal's probability
    int signal_day = 0;   // window position
    int confirm_day = 0;  // window position, 0 when unconfirmed
};

// Scans the last `count` days of the loaded h (runs its standard indicators first).
ConfirmedSignal search_confirmed_signal(History& h, int count);
// The same scan of an h whose standard indicators have been run.
ConfirmedSignal search_computed_signal(const History& h, int count);
// The scan with the ratings of those days already at hand (rate_recent_days(h, count)).
ConfirmedSignal search_rated_signal(const History& h, int count, const RecentRatings& ratings);

// What the review takes from one security: its signal with the days and closes the
// report shows (worked out where the History is, so the report needs no History).
struct ReviewedSecurity {
    bool loaded = false;
    DayNumber first = 0, last = 0;
    ConfirmedSignal signal;
    DayNumber signal_date = 0, confirm_date = 0;
    float signal_close = 0, confirm_close = 0, current_close = 0;
    bool has_gain = false;
    int gain = 0;
};
// The review of a loaded h whose standard indicators have been run; `first` and `last`
// are the load's dates. `ratings`: those of the newest days when the caller has them.
ReviewedSecurity review_loaded_security(const History& h, DayNumber first, DayNumber last,
                                        const RecentRatings* ratings = nullptr);
// Month abbreviation, blank, day of month without a leading zero ("Aug 3").
std::string short_date_text(DayNumber day);
// The gain in percent from h.close[from] to h.close[165], turned for a down signal; false
// when close[from] is 0 (no gain).
bool review_gain(const History& h, int from, int direction, int& gain);

// Printed report: nothing when the list is empty. `effectiveness` is the percent text or
// "None".
void print_signal_review(DayNumber date, int confirmed, const char* effectiveness,
                         const std::vector<ReviewEntry>& list);
void show_signal_review(DayNumber date, int confirmed, const char* effectiveness,
                        const std::vector<ReviewEntry>& list);

// The whole run for the market date. Returns the number of securities listed, or -1 when
// Esc stopped the run.
int run_signal_review(const std::string& data_path, DayNumber market);

}  // namespace tw
