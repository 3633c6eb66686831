#pragma once
// One security rated for the market date, once, with what each analysis report takes
// from it: the expert ratings and columns of the last day for the expert analysis and
// the long expert list, the phase-turn signal with its supporting rating and the latest
// close for the action list. The reports of one run (the unattended expert analysis and
// action list, or both run from the menu) share these results through a store, so each
// price file is read and analysed once.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/expert.h"
#include "analysis/history.h"
#include "storage/calendar.h"
#include "storage/price_file.h"
#include "storage/records.h"

namespace tw {

// The action list's signal of a security.
struct ActionSignal {
    int signal = 0;      // 0 none, 1 buy, 2 sell
    int supporting = 0;  // best supporting percent over the days rated
    int opposing = 0;    // opposing percent of the newest day
};

struct SecurityRating {
    bool loaded = false;      // the history loaded; nothing below is set otherwise
    int16_t load_result = 0;  // what load_history gave (LOAD_OK when loaded)
    DayNumber first = 0;      // dates of its first and last day
    DayNumber last = 0;
    float up = 0, neutral = 0, down = 0;  // posterior probabilities of the last day
    float change_20 = 0;                  // percent price changes over 20 and 125 days
    float change_125 = 0;
    float net_volume_pct = 0;  // indicators of the last day
    float accumulation_pct = 0;
    float rsi = 0;
    float close = 0;      // close of the newest day
    ActionSignal action;  // over the newest min(10, last - first) days
};

// The rating value of a probability as the expert reports rank and print it: p x 100 +
// 0.5 rounded to a float (the printed rating is that value truncated).
inline float rating_value(float probability) {
    return static_cast<float>(static_cast<double>(probability) * 100.0 + 0.5);
}

// The days the action list and the signal review look back over from the newest day:
// ten, or fewer when the file's first and last days lie closer together.
constexpr int SIGNAL_SEARCH_DAYS = 10;
int signal_search_days(DayNumber first, DayNumber last);

// The expert ratings of those newest days, rated once for the action signal and the
// signal review alike: the positions first_day..LAST_DAY (the last day always).
struct RecentRatings {
    int first_day = LAST_DAY;
    Posterior day[SIGNAL_SEARCH_DAYS];
    const Posterior& of(int position) const { return day[position - first_day]; }
};
// Rates the newest `count` days (at most SIGNAL_SEARCH_DAYS, at least the last day) of
// an h whose standard indicators have been run.
void rate_recent_days(const History& h, int count, RecentRatings& out);

// Loads the history of a ticker of the data path up to the market date into h, runs the standard
// indicators and rates it: the whole analysis of one security. h is left loaded and
// computed (when it loaded), for a caller that goes on reading it.
// `recent`, when given, receives the ratings of the newest days (for the signal review).
SecurityRating rate_security(History& h, const std::string& data_path, const char* ticker, DayNumber market,
                             RecentRatings* recent = nullptr);

// What a rating on a worker needs of the run's settings, taken on the run's thread as
// the run starts: the market date, the holidays and the plot's price height.
struct RatingSnapshot {
    DayNumber market = 0;
    HolidayTable holidays;
    int price_height = 0;
};
RatingSnapshot rating_snapshot(DayNumber market);
// A ticker's price file as a worker reads it: the base name (data path and ticker) and
// the host path as spelt, both worked out on the run's thread. `named` is false when the
// ticker cannot name a price file (LOAD_NO_FILE).
struct WorkerPriceFile {
    bool named = false;
    std::string base;
    std::string host_path;
};
WorkerPriceFile worker_price_file(const std::string& data_path, const char* ticker);
// What a rating reads of a price file.
PriceWindowRequest rating_window_request(DayNumber market);
// rate_security from those bytes, touching nothing but its arguments (a worker runs it).
// whole_needed: the bytes were too few for the walk, rate_security must do it instead.
SecurityRating rate_security_window(History& h, const PriceFileWindow& window, const RatingSnapshot& snapshot,
                                    bool& whole_needed, RecentRatings* recent = nullptr);

// One History for each worker of a run, handed out zeroed for each security.
class WorkerHistories {
public:
    explicit WorkerHistories(int workers);
    ~WorkerHistories();
    History& fresh(int worker);

private:
    std::vector<std::unique_ptr<History>> histories_;
};

// The ratings of the analysed securities of the open security list, in list order, each
// handed to `take` on this thread: taken from the store when it holds them, otherwise
// computed on rating_jobs() workers and stored. Esc is looked for after every record of
// the list; false when it stopped the walk.
bool visit_security_ratings(const std::string& data_path, DayNumber market,
                            const std::function<void(const SecurityRecord&, const SecurityRating&)>& take);

// Called as a report run starts: the store holds while the market date, the data path
// and the folder it names, the holidays, the plot geometry and the files stay as they
// were (no price-file write, price_data_generation, and no file created, renamed,
// replaced or deleted, dos_change_count); any change empties it.
void begin_security_ratings(const std::string& data_path, DayNumber market);
// Empties the store (tests, and whoever changes price files outside price_file.cpp).
void forget_security_ratings();
// Securities the store has rated (not taken from it) since start-up; the tests use it to
// see that a second report analysed nothing again.
long security_ratings_computed();

}  // namespace tw
