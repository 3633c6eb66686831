#include "twdump/twdump_all.h"

#include <cmath>
#include <cstdint>

#include "analysis/expert.h"
#include "analysis/history.h"
#include "platform/cp437.h"
#include "platform/worker_pool.h"
#include "reports/action_list.h"
#include "reports/expert_analysis.h"
#include "reports/list_jobs.h"
#include "reports/report_common.h"
#include "reports/security_rating.h"
#include "reports/signal_review.h"
#include "storage/calendar.h"
#include "storage/price_file.h"
#include "storage/records.h"
#include "storage/security_list.h"
#include "storage/system_parameters.h"

namespace tw {

const char* const TWDUMP_ALL_COLUMNS[] = {
    "ticker",        "name",           "type",           "status",           "load",
    "p_up",          "p_neutral",      "p_down",         "upside",           "downside",
    "rsi",           "change_20",      "change_125",     "net_volume",       "accumulation",
    "change_20_pct", "change_125_pct", "net_volume_pct", "accumulation_pct", "close",
    "action",        "supporting",     "opposing",       "review",           "review_rating",
    "signal_date",   "signal_price",   "confirm_date",   "confirm_price",    "gain",
    nullptr,
};

namespace {

// One security's row: the analysis the reports share, then the signal review on the
// History it left computed (one pass of the indicators, each of the newest days rated
// once for the action signal and the review), on a worker; `whole`: the bytes read were
// too few for the walk.
struct ListJob {
    WorkerPriceFile file;
    PriceFileWindow window;
    SecurityRating rated;
    ReviewedSecurity review;
    bool whole = false;    // the bytes were too few for the walk
    bool on_main = false;  // the file did not open as spelt: the DOS way, on this thread
};

void rate_job(ListJob& job, History& h, const RatingSnapshot& snapshot) {
    RecentRatings recent;
    job.rated = rate_security_window(h, job.window, snapshot, job.whole, &recent);
    if (job.rated.loaded) job.review = review_loaded_security(h, job.rated.first, job.rated.last, &recent);
}

void rate_here(ListJob& job, const std::string& data_path, const char* ticker, DayNumber market) {
    History h{};
    RecentRatings recent;
    job.rated = rate_security(h, data_path, ticker, market, &recent);
    job.review = {};
    if (job.rated.loaded) job.review = review_loaded_security(h, job.rated.first, job.rated.last, &recent);
}

// The row of a rated security; the column ranges widened as the expert analysis widens
// them, in list order.
void fill_row(RankingTable& ranking, ListResult& r, const SecurityRecord& record, const ListJob& job) {
    const SecurityRating& rated = job.rated;
    if (!rated.loaded) {
        r.load = load_result_text(rated.load_result);
        return;
    }
    r.load = "ok";
    r.p_up = rated.up;
    r.p_neutral = rated.neutral;
    r.p_down = rated.down;
    const float up = rating_value(rated.up);
    const float down = rating_value(rated.down);
    r.upside = truncate_int(up);
    r.downside = truncate_int(down);
    r.rsi = truncate_int(rated.rsi);
    r.change_20 = rated.change_20;
    r.change_125 = rated.change_125;
    r.net_volume = rated.net_volume_pct;
    r.accumulation = rated.accumulation_pct;
    r.close = rated.close;
    enter_security_results(ranking, 0, up, down, record, rated);

    const ActionSignal& a = rated.action;
    r.supporting = a.supporting;
    r.opposing = a.opposing;
    if ((a.signal == 1 || a.signal == 2) && a.supporting > a.opposing) r.action = a.signal == 1 ? "UP" : "DOWN";

    const ReviewedSecurity& s = job.review;
    if (s.signal.direction == 0) return;
    r.review = s.signal.direction == 1 ? "UP" : "DOWN";
    r.review_rating = s.signal.rating;
    r.signal_date = s.signal_date;
    r.signal_price = s.signal_close;
    if (s.signal.confirm_day != 0) {
        r.confirm_date = s.confirm_date;
        r.confirm_price = s.confirm_close;
    }
    if (s.has_gain) r.gain = s.gain;
}

// ---- output ----------------------------------------------------------------------

// A name as stored (code page 437 bytes) in UTF-8, as spreadsheets and JSON read text.
std::string utf8_text(const std::string& stored) {
    std::string text;
    // The unsigned type matters: where char is signed, bytes from 0x80 up would be negative and
    // pass as ASCII.
    for (unsigned char ch : stored) {
        if (ch < 0x80) text += static_cast<char>(ch);
        else append_utf8(text, cp437_to_unicode(ch));
    }
    return text;
}

// Day 0 stands for no date and gives an empty cell.
std::string date_text(DayNumber day) { return day == 0 ? "" : format_date_text(day); }

// The cells of a row in column order; `numeric` tells which are numbers (unquoted in
// JSON). Rows of securities that did not load leave the rating cells empty; an empty
// cell is null in JSON.
std::vector<TableCell> cells_of(const ListResult& r) {
    std::vector<std::pair<std::string, bool>> c = {
        {r.ticker, false}, {utf8_text(r.name), false}, {r.type, false}, {r.status, false}, {r.load, false}};
    const bool rated = r.load == "ok";
    auto put = [&](const std::string& text, bool numeric) { c.emplace_back(rated ? text : "", numeric); };
    put(number_text(r.p_up), true);
    put(number_text(r.p_neutral), true);
    put(number_text(r.p_down), true);
    put(std::to_string(r.upside), true);
    put(std::to_string(r.downside), true);
    put(std::to_string(r.rsi), true);
    put(std::to_string(r.change_20_scaled), true);
    put(std::to_string(r.change_125_scaled), true);
    put(std::to_string(r.net_volume_scaled), true);
    put(std::to_string(r.accumulation_scaled), true);
    put(number_text(r.change_20), true);
    put(number_text(r.change_125), true);
    put(number_text(r.net_volume), true);
    put(number_text(r.accumulation), true);
    put(number_text(r.close), true);
    put(r.action, false);
    put(std::to_string(r.supporting), true);
    put(std::to_string(r.opposing), true);
    const bool reviewed = !r.review.empty();
    put(r.review, false);
    put(reviewed ? std::to_string(r.review_rating) : "", true);
    put(date_text(r.signal_date), false);
    put(reviewed ? number_text(r.signal_price) : "", true);
    put(date_text(r.confirm_date), false);
    put(r.confirm_date != 0 ? number_text(r.confirm_price) : "", true);
    put(r.gain ? std::to_string(*r.gain) : "", true);
    return c;
}

}  // namespace

bool rate_security_list(DayNumber market, std::vector<ListResult>& results) {
    results.clear();
    const std::string& data_path = system_settings.data_path;
    if (!open_existing_security_list(data_path)) return false;
    // The column ranges of the whole run, as the expert analysis keeps them.
    RankingTable ranking;
    reset_ranking(ranking);
    const RatingSnapshot snapshot = rating_snapshot(market);
    const int workers = rating_jobs();
    WorkerHistories histories(workers);
    ListJobs<ListJob> jobs;
    jobs.analysed_only = false;
    jobs.stop = nullptr;
    jobs.prepare = [&](const SecurityRecord& record, ListJob& job) {
        if (!is_analysed_security(record)) return false;
        job.file = worker_price_file(data_path, record.ticker);
        if (!job.file.named) {
            job.rated.load_result = LOAD_NO_FILE;
            return false;
        }
        return true;
    };
    const PriceWindowRequest request = rating_window_request(market);
    jobs.work = [&](ListJob& job, int worker) {
        if (read_price_window_shared(job.file.host_path, request, snapshot.holidays, job.window) !=
            PriceWindowRead::ok) {
            job.on_main = true;
            return;
        }
        rate_job(job, histories.fresh(worker), snapshot);
    };
    jobs.finish = [&](const SecurityRecord& record, ListJob& job) {
        ListResult r;
        r.ticker = record.ticker;
        r.name = record.name;
        r.type = record.type;
        r.status = record.status;
        if (!is_analysed_security(record)) {
            r.load = "not analysed";
        } else {
            if (job.whole || job.on_main) rate_here(job, data_path, record.ticker, market);
            else if (job.file.named) finish_price_window(job.file.base, job.window);
            fill_row(ranking, r, record, job);
        }
        results.push_back(std::move(r));
    };
    (void)run_list_jobs(workers, jobs);
    close_keyed_list();
    // The relative columns, against the ranges of the whole run as the report scales them.
    for (ListResult& r : results) {
        if (r.load != "ok") continue;
        r.change_20_scaled = scale_to_range(r.change_20, ranking.change_20.largest, ranking.change_20.smallest);
        r.change_125_scaled = scale_to_range(r.change_125, ranking.change_125.largest,
                                             ranking.change_125.smallest);
        r.net_volume_scaled = scale_to_range(r.net_volume, ranking.net_volume.largest,
                                             ranking.net_volume.smallest);
        r.accumulation_scaled = scale_to_range(r.accumulation, ranking.accumulation.largest,
                                               ranking.accumulation.smallest);
    }
    return true;
}

void write_list_results(std::FILE* out, const std::vector<ListResult>& results, DumpFormat format) {
    TableWriter table(out, TWDUMP_ALL_COLUMNS, format);
    for (const ListResult& r : results) table.row(cells_of(r));
}

}  // namespace tw
