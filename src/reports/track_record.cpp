// The expert's track record: the ratings of past market dates beside what the close did
// afterwards, and the summary by rating band.
#include "reports/track_record.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/dos.h"
#include "reports/list_jobs.h"
#include "reports/report_common.h"
#include "reports/security_rating.h"
#include "storage/block_file.h"
#include "storage/price_file.h"
#include "storage/security_list.h"

namespace tw {

namespace {

constexpr int LONGEST_HORIZON = TRACK_HORIZONS[TRACK_HORIZON_COUNT - 1];
constexpr int BAND_COUNT = 5;

// The trading day `count` trading days before or after `day` (count < 0: before).
DayNumber trading_days_away(DayNumber day, int count) {
    const int step = count < 0 ? -1 : 1;
    for (int left = count < 0 ? -count : count; left > 0;) {
        if (day <= EARLIEST_MARKET_DATE && step < 0) break;
        day = static_cast<DayNumber>(day + step);
        if (is_trading_day(day)) --left;
    }
    return day;
}

// The stored closes of the trading days from `from` to `market`, 0 where a day has none.
// Days after the file's last date are not read (a read there would extend the file).
std::vector<float> stored_closes(const std::string& data_path, const char* ticker, DayNumber from,
                                 DayNumber market) {
    std::vector<float> closes;
    const std::string path = price_file_path(data_path, ticker);
    if (path.empty()) return closes;
    PriceHeader header;
    const int handle = open_price_file(data_path + ticker, &header);
    if (handle < 0) return closes;
    const DayNumber last = std::min(header.last_date, market);
    for (DayNumber day = from; day <= market; day = static_cast<DayNumber>(day + 1)) {
        if (!is_trading_day(day)) continue;
        DayRecord record;
        const bool stored = day <= last && read_day_record(false, handle, header.first_date, day, record) == 1;
        closes.push_back(stored && record.close > 0 ? record.close : 0.0f);
        if (day == market) break;  // the day number cannot pass the end of its range
    }
    dos_close(handle);
    return closes;
}

// Bands of twenty ratings; 80-100 includes 100.
int band_of(int rating) { return std::min(std::clamp(rating, 0, 100) / 20, BAND_COUNT - 1); }

struct BandSums {
    long count = 0;
    std::array<double, TRACK_HORIZON_COUNT> sum{};
    std::array<long, TRACK_HORIZON_COUNT> with{};
    std::array<long, TRACK_HORIZON_COUNT> favourable{};

    void add(const ForwardChanges& forward, TrackRating rating) {
        ++count;
        for (int h = 0; h < TRACK_HORIZON_COUNT; ++h) {
            if (!forward[h]) continue;
            const double change = *forward[h];
            sum[h] += change;
            ++with[h];
            if (rating == TrackRating::upside ? change > 0 : change < 0) ++favourable[h];
        }
    }
    TrackBand band(TrackRating rating, int low, int high, bool all) const {
        TrackBand b;
        b.rating = rating;
        b.low = low;
        b.high = high;
        b.all = all;
        b.count = count;
        for (int h = 0; h < TRACK_HORIZON_COUNT; ++h) {
            if (with[h] == 0) continue;
            b.mean[h] = sum[h] / static_cast<double>(with[h]);
            b.share[h] = static_cast<double>(favourable[h]) / static_cast<double>(with[h]);
        }
        return b;
    }
};

}  // namespace

TrackRecordRange default_track_record_range(DayNumber market) {
    TrackRecordRange range;
    range.to = trading_days_away(previous_trading_day_or_same(market), -LONGEST_HORIZON);
    range.from = trading_days_away(range.to, -(TRACK_DEFAULT_DAYS - 1));
    return range;
}

std::vector<DayNumber> track_record_dates(const TrackRecordRange& range) {
    std::vector<DayNumber> dates;
    for (int day = range.from; day <= range.to; ++day)
        if (is_trading_day(static_cast<DayNumber>(day))) dates.push_back(static_cast<DayNumber>(day));
    return dates;
}

ForwardChanges forward_changes(const std::vector<float>& closes, size_t at) {
    ForwardChanges forward;
    if (at >= closes.size() || !(closes[at] > 0)) return forward;
    const double base = closes[at];
    int found = 0, horizon = 0;
    for (size_t i = at + 1; i < closes.size() && horizon < TRACK_HORIZON_COUNT; ++i) {
        if (!(closes[i] > 0)) continue;
        ++found;
        if (found == TRACK_HORIZONS[horizon]) {
            forward[horizon] = static_cast<double>(closes[i]) / base - 1.0;
            ++horizon;
        }
    }
    return forward;
}

namespace {

// The pair of `ticker`'s rating on `date` and the changes of the close after it, the
// rated day at `at` in `closes`.
TrackRecordRow track_row(const std::string& ticker, DayNumber date, const SecurityRating& rated,
                         const std::vector<float>& closes, size_t at) {
    TrackRecordRow row;
    row.ticker = ticker;
    row.date = date;
    row.upside = truncate_int(rating_value(rated.up));
    row.downside = truncate_int(rating_value(rated.down));
    row.forward = forward_changes(closes, at);
    return row;
}

}  // namespace

std::vector<TrackRecordRow> track_security(History& h, const std::string& data_path, const char* ticker,
                                           const std::vector<DayNumber>& dates, DayNumber market) {
    std::vector<TrackRecordRow> rows;
    if (dates.empty()) return rows;
    const std::vector<float> closes = stored_closes(data_path, ticker, dates.front(), market);
    size_t at = 0;  // index of the rated day in `closes`
    DayNumber previous = dates.front();
    for (const DayNumber date : dates) {
        if (date > market) break;
        for (int day = previous + 1; day <= date; ++day)
            if (is_trading_day(static_cast<DayNumber>(day))) ++at;
        previous = date;
        const SecurityRating rated = rate_security(h, data_path, ticker, date);
        if (rated.loaded) rows.push_back(track_row(ticker, date, rated, closes, at));
    }
    return rows;
}

namespace {

// One security's pairs on a worker, from the bytes of its price file read on the run's
// thread; `whole`: a date's walk needed more of the file than was read.
struct TrackJob {
    std::string ticker;
    WorkerPriceFile file;
    PriceFileWindow window;
    std::vector<TrackRecordRow> rows;
    bool whole = false;  // a date's walk needed more of the file, or it did not open as spelt
};

// What every job of a run shares, read-only: the dates, the trading days from the first
// date to the market date (the forward closes' days) and where each date lies in them.
struct TrackPlan {
    std::vector<DayNumber> dates;
    std::vector<DayNumber> days;
    std::vector<size_t> at;
    RatingSnapshot snapshot;  // the market date is set per date
    DayNumber market = 0;
};

TrackPlan track_plan(const TrackRecordRange& range, DayNumber market) {
    TrackPlan plan;
    plan.market = market;
    plan.snapshot = rating_snapshot(market);
    for (const DayNumber date : track_record_dates(range))
        if (date <= market) plan.dates.push_back(date);
    if (plan.dates.empty()) return plan;
    for (int day = plan.dates.front(); day <= market; ++day)
        if (is_trading_day(static_cast<DayNumber>(day))) plan.days.push_back(static_cast<DayNumber>(day));
    size_t i = 0;
    for (const DayNumber date : plan.dates) {
        while (i < plan.days.size() && plan.days[i] < date) ++i;
        plan.at.push_back(i);
    }
    return plan;
}

// What a security's pairs read of its price file: the history of the first date, every
// date, and the closes up to the market date.
PriceWindowRequest track_window_request(const TrackPlan& plan) {
    PriceWindowRequest request;
    if (plan.dates.empty()) return request;
    request.newest = plan.dates.back();
    request.records_back = static_cast<long>(trading_index(plan.dates.back())) -
                           trading_index(plan.dates.front()) + history_records_back(ANALYSIS_DAYS);
    request.read_through = plan.market;
    return request;
}

void track_window(TrackJob& job, History& h, const TrackPlan& plan, const PriceWindowRequest& request) {
    if (read_price_window_shared(job.file.host_path, request, plan.snapshot.holidays, job.window) !=
        PriceWindowRead::ok) {
        job.whole = true;
        return;
    }
    const PriceHeader& header = job.window.header;
    const DayNumber last = std::min(header.last_date, plan.market);
    std::vector<float> closes;
    closes.reserve(plan.days.size());
    for (const DayNumber day : plan.days) {
        float close = 0;
        if (day >= header.first_date && day <= last) {
            const uint8_t* bytes = job.window.record_bytes(price_record_address(header.first_date, day).record);
            if (bytes != nullptr) close = get_fixed_plain(bytes, 8);
        }
        closes.push_back(close > 0 ? close : 0.0f);
    }
    RatingSnapshot snapshot = plan.snapshot;
    for (size_t i = 0; i < plan.dates.size(); ++i) {
        snapshot.market = plan.dates[i];
        bool whole = false;
        const SecurityRating rated = rate_security_window(h, job.window, snapshot, whole);
        if (whole) {
            job.whole = true;
            return;
        }
        if (rated.loaded) job.rows.push_back(track_row(job.ticker, plan.dates[i], rated, closes, plan.at[i]));
    }
}

}  // namespace

TrackRecordResult compute_track_record(const std::string& data_path, const TrackRecordRange& range,
                                       DayNumber market, std::vector<TrackRecordRow>& rows,
                                       const TrackRecordProgress& progress) {
    rows.clear();
    if (!open_existing_security_list(data_path)) return TrackRecordResult::no_list;
    // The count first, for the progress ("n of N") and the time left.
    size_t total = 0;
    SecurityRecord record;
    for (bool more = walk_security_list('F', record); more; more = walk_security_list('N', record))
        total += is_analysed_security(record);

    const TrackPlan plan = track_plan(range, market);
    const PriceWindowRequest request = track_window_request(plan);
    const int workers = rating_jobs();
    WorkerHistories histories(workers);
    size_t done = 0;
    bool stopped = false;
    ListJobs<TrackJob> jobs;
    jobs.stop = [&] { return stopped; };
    jobs.prepare = [&](const SecurityRecord& r, TrackJob& job) {
        job.ticker = r.ticker;
        job.file = worker_price_file(data_path, r.ticker);
        return job.file.named && !plan.dates.empty();
    };
    jobs.work = [&](TrackJob& job, int worker) { track_window(job, histories.fresh(worker), plan, request); };
    jobs.finish = [&](const SecurityRecord&, TrackJob& job) {
        if (progress && !progress(done, total, job.ticker)) {
            stopped = true;
            return;
        }
        if (job.whole) {
            History h{};
            job.rows = track_security(h, data_path, job.ticker.c_str(), plan.dates, market);
        } else if (job.file.named && !plan.dates.empty()) {
            finish_price_window(job.file.base, job.window);
        }
        rows.insert(rows.end(), std::make_move_iterator(job.rows.begin()), std::make_move_iterator(job.rows.end()));
        ++done;
    };
    const bool finished = run_list_jobs(workers, jobs);
    close_keyed_list();
    if (!finished) return TrackRecordResult::stopped;
    if (progress) progress(total, total, {});
    return TrackRecordResult::done;
}

std::string track_band_name(const TrackBand& band) {
    if (band.all) return "all";
    return std::to_string(band.low) + "-" + std::to_string(band.high);
}

std::vector<TrackBand> summarise_track_record(const std::vector<TrackRecordRow>& rows) {
    std::vector<TrackBand> table;
    for (const TrackRating rating : {TrackRating::upside, TrackRating::downside}) {
        std::array<BandSums, BAND_COUNT> bands;
        BandSums all;
        for (const TrackRecordRow& row : rows) {
            const int value = rating == TrackRating::upside ? row.upside : row.downside;
            bands[band_of(value)].add(row.forward, rating);
            all.add(row.forward, rating);
        }
        for (int b = 0; b < BAND_COUNT; ++b)
            table.push_back(bands[b].band(rating, 20 * b, b == BAND_COUNT - 1 ? 100 : 20 * b + 19, false));
        table.push_back(all.band(rating, 0, 100, true));
    }
    return table;
}

}  // namespace tw
