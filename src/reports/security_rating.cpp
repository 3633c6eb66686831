// The per-security analysis shared by the reports, and its store.
#include "reports/security_rating.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "analysis/expert.h"
#include "analysis/history.h"
#include "platform/dos.h"
#include "platform/worker_pool.h"
#include "reports/action_list.h"
#include "reports/expert_analysis.h"
#include "reports/list_jobs.h"
#include "reports/ordered_table.h"
#include "reports/report_common.h"
#include "storage/price_file.h"
#include "storage/system_parameters.h"

namespace tw {

namespace {

// What the ratings in the store were computed under.
struct StoreContext {
    DayNumber market = 0;
    std::string data_path;
    std::string data_folder;  // the host folder it names
    HolidayTable holidays;
    int plot_height = 0;
    uint64_t generation = 0;
    unsigned long file_changes = 0;

    bool same_as(const StoreContext& o) const {
        return market == o.market && data_path == o.data_path && data_folder == o.data_folder &&
               plot_height == o.plot_height && generation == o.generation && file_changes == o.file_changes &&
               std::memcmp(holidays.day, o.holidays.day, sizeof holidays.day) == 0;
    }
};

struct Store {
    StoreContext context;
    bool valid = false;
    OrderedTable<SecurityRating> ratings;  // by packed ticker
} g_store;

// A ticker of up to eight bytes as one number (the list's ticker field is eight wide);
// false for a longer one, which is rated without the store.
bool packed_ticker(const char* ticker, uint64_t& key) {
    key = 0;
    for (int i = 0; ticker[i] != '\0'; ++i) {
        if (i == 8) return false;
        // Byte i fills bits 8i to 8i + 7, so "AB" becomes 0x4241. Going through unsigned char
        // keeps a byte above 127 from sign-extending over the higher ones.
        key |= static_cast<uint64_t>(static_cast<unsigned char>(ticker[i])) << (8 * i);
    }
    return true;
}

// Counted before the load, so securities whose history fails to load are included.
long g_computed = 0;

StoreContext current_context(const std::string& data_path, DayNumber market) {
    StoreContext c;
    c.market = market;
    c.data_path = data_path;
    c.data_folder = dos_host_path(c.data_path);
    c.holidays = holiday_table;
    c.plot_height = report_price_height();
    c.generation = price_data_generation();
    c.file_changes = dos_change_count();
    return c;
}

}  // namespace

namespace {

// The analysis of a history just loaded into h. The newest days are rated together
// when the action signal needs them (a phase turn on the last day) or the caller asks
// for them; otherwise the last day alone.
void rate_loaded(History& h, SecurityRating& r, RecentRatings* recent) {
    r.loaded = true;
    run_standard_indicators(h);
    const int count = signal_search_days(r.first, r.last);
    int16_t turn = 0;
    phase_turn_signal(h, LAST_DAY, turn);
    const bool turned = turn == 1 || turn == 2;
    RecentRatings own;
    RecentRatings* ratings = recent != nullptr ? recent : turned ? &own : nullptr;
    if (ratings != nullptr) rate_recent_days(h, count, *ratings);
    const Posterior p = ratings != nullptr ? ratings->of(LAST_DAY) : expert_rating(h, LAST_DAY);
    r.up = p.up;
    r.neutral = p.neutral;
    r.down = p.down;
    r.change_20 = price_change(h, 20);
    r.change_125 = price_change(h, 125);
    r.net_volume_pct = h.net_volume_pct[LAST_DAY];
    r.accumulation_pct = h.accumulation_pct[LAST_DAY];
    r.rsi = h.rsi[LAST_DAY];
    r.close = h.close[LAST_DAY];
    if (turned) r.action = rated_action_signal(h, count, *ratings);
}

// One security's rating on a worker: the price file's bytes were read on the run's
// thread; `whole` is set when they were too few and the file has to be read whole.
struct RatingJob {
    WorkerPriceFile file;
    PriceFileWindow window;
    SecurityRating rating;
    bool from_store = false;
    bool whole = false;    // the bytes were too few for the walk
    bool on_main = false;  // the file did not open as spelt: the DOS way, on the run's thread
};

}  // namespace

SecurityRating rate_security(History& h, const std::string& data_path, const char* ticker, DayNumber market,
                             RecentRatings* recent) {
    SecurityRating r;
    DayNumber first = 0, last = 0;
    char name[PRICE_NAME_WIDTH + 1] = {};
    r.load_result = load_history(h, data_path, ticker, market, first, last, name, ANALYSIS_DAYS,
                                 report_price_height());
    if (r.load_result != LOAD_OK) return r;
    r.first = first;
    r.last = last;
    rate_loaded(h, r, recent);
    return r;
}

RatingSnapshot rating_snapshot(DayNumber market) {
    RatingSnapshot s;
    s.market = market;
    s.holidays = holiday_table;
    s.price_height = report_price_height();
    return s;
}

WorkerPriceFile worker_price_file(const std::string& data_path, const char* ticker) {
    WorkerPriceFile f;
    if (!is_valid_ticker(ticker)) return f;
    f.named = true;
    f.base = data_path + ticker;
    f.host_path = price_window_host_path(f.base);
    return f;
}

PriceWindowRequest rating_window_request(DayNumber market) {
    PriceWindowRequest request;
    request.newest = market;
    request.records_back = history_records_back(ANALYSIS_DAYS);
    return request;
}

SecurityRating rate_security_window(History& h, const PriceFileWindow& window, const RatingSnapshot& s,
                                    bool& whole_needed, RecentRatings* recent) {
    SecurityRating r;
    WindowFill fill = WindowFill::filled;
    r.load_result = history_from_window(h, window, s.market, s.holidays, r.first, r.last, nullptr, ANALYSIS_DAYS,
                                        s.price_height, &fill);
    whole_needed = fill == WindowFill::short_window;
    if (r.load_result != LOAD_OK || whole_needed) {
        r.first = r.last = 0;
        return r;
    }
    rate_loaded(h, r, recent);
    return r;
}

WorkerHistories::WorkerHistories(int workers) {
    for (int w = 0; w < workers; ++w) histories_.push_back(std::make_unique<History>());
}
WorkerHistories::~WorkerHistories() = default;

History& WorkerHistories::fresh(int worker) {
    History& h = *histories_[static_cast<size_t>(worker)];
    // Zeroed, so the positions no computation writes read 0 for every security alike.
    std::memset(&h, 0, sizeof h);
    return h;
}

bool visit_security_ratings(const std::string& data_path, DayNumber market,
                            const std::function<void(const SecurityRecord&, const SecurityRating&)>& take) {
    begin_security_ratings(data_path, market);
    g_store.ratings.rewind();
    const RatingSnapshot snapshot = rating_snapshot(market);
    const int workers = rating_jobs();
    WorkerHistories histories(workers);
    ListJobs<RatingJob> jobs;
    // A store empty as the walk starts holds nothing a record of this walk could find:
    // the list's tickers are unique.
    const bool stored_before = g_store.ratings.size() > 0;
    jobs.prepare = [&](const SecurityRecord& record, RatingJob& job) {
        uint64_t key = 0;
        if (stored_before && packed_ticker(record.ticker, key)) {
            if (const SecurityRating* stored = g_store.ratings.find(key)) {
                job.rating = *stored;
                job.from_store = true;
                return false;
            }
        }
        job.file = worker_price_file(data_path, record.ticker);
        if (!job.file.named) {
            job.rating.load_result = LOAD_NO_FILE;
            return false;
        }
        return true;
    };
    const PriceWindowRequest request = rating_window_request(market);
    jobs.work = [&](RatingJob& job, int worker) {
        if (read_price_window_shared(job.file.host_path, request, snapshot.holidays, job.window) !=
            PriceWindowRead::ok) {
            job.on_main = true;
            return;
        }
        job.rating = rate_security_window(histories.fresh(worker), job.window, snapshot, job.whole);
    };
    jobs.finish = [&](const SecurityRecord& record, RatingJob& job) {
        if (!job.from_store) {
            if (job.whole || job.on_main) {
                History h{};
                job.rating = rate_security(h, data_path, record.ticker, market);
            } else {
                finish_price_window(job.file.base, job.window);
            }
            ++g_computed;
            uint64_t key = 0;
            if (packed_ticker(record.ticker, key)) g_store.ratings.insert(key, job.rating);
        }
        take(record, job.rating);
    };
    return run_list_jobs(workers, jobs);
}

int signal_search_days(DayNumber first, DayNumber last) {
    const int span = last - first;
    return span > SIGNAL_SEARCH_DAYS - 1 ? SIGNAL_SEARCH_DAYS : span;
}

void rate_recent_days(const History& h, int count, RecentRatings& out) {
    if (count > SIGNAL_SEARCH_DAYS) count = SIGNAL_SEARCH_DAYS;
    out.first_day = count > 1 ? LAST_DAY + 1 - count : LAST_DAY;
    expert_ratings(h, out.first_day, LAST_DAY, out.day);
}

void begin_security_ratings(const std::string& data_path, DayNumber market) {
    const StoreContext now = current_context(data_path, market);
    if (g_store.valid && g_store.context.same_as(now)) return;
    g_store.ratings.clear();
    g_store.context = now;
    g_store.valid = true;
}

void forget_security_ratings() {
    g_store.ratings.clear();
    g_store.valid = false;
}

long security_ratings_computed() { return g_computed; }

}  // namespace tw
