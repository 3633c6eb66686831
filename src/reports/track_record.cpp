// The expert's track record: the ratings of past market dates beside what the close did
// afterwards, and the summary by rating band.
#include "reports/track_record.h"

#include <algorithm>
#include <memory>

#include "platform/dos.h"
#include "reports/report_common.h"
#include "reports/security_rating.h"
#include "storage/price_file.h"
#include "storage/security_list.h"
#include "storage/system_parameters.h"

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
std::vector<float> stored_closes(const char* ticker, DayNumber from, DayNumber market) {
    std::vector<float> closes;
    const std::string path = price_file_path(system_settings.data_path, ticker);
    if (path.empty()) return closes;
    PriceHeader header;
    const int handle = open_price_file(system_settings.data_path + ticker, &header);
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

std::vector<TrackRecordRow> track_security(History& h, const char* ticker, const std::vector<DayNumber>& dates,
                                           DayNumber market) {
    std::vector<TrackRecordRow> rows;
    if (dates.empty()) return rows;
    const std::vector<float> closes = stored_closes(ticker, dates.front(), market);
    size_t at = 0;  // index of the rated day in `closes`
    DayNumber previous = dates.front();
    for (const DayNumber date : dates) {
        if (date > market) break;
        for (int day = previous + 1; day <= date; ++day)
            if (is_trading_day(static_cast<DayNumber>(day))) ++at;
        previous = date;
        const SecurityRating rated = rate_security(h, ticker, date);
        if (!rated.loaded) continue;
        TrackRecordRow row;
        row.ticker = ticker;
        row.date = date;
        row.upside = truncate_int(rating_value(rated.up));
        row.downside = truncate_int(rating_value(rated.down));
        row.forward = forward_changes(closes, at);
        rows.push_back(std::move(row));
    }
    return rows;
}

TrackRecordResult compute_track_record(const TrackRecordRange& range, DayNumber market,
                                       std::vector<TrackRecordRow>& rows, const TrackRecordProgress& progress) {
    rows.clear();
    if (!open_existing_security_list(system_settings.data_path)) return TrackRecordResult::no_list;
    std::vector<std::string> tickers;
    SecurityRecord record;
    for (bool more = walk_security_list('F', record); more; more = walk_security_list('N', record))
        if (is_analysed_security(record)) tickers.emplace_back(record.ticker);
    close_keyed_list();

    const std::vector<DayNumber> dates = track_record_dates(range);
    const auto h = std::make_unique<History>();
    for (size_t i = 0; i < tickers.size(); ++i) {
        if (progress && !progress(i, tickers.size(), tickers[i])) return TrackRecordResult::stopped;
        std::vector<TrackRecordRow> security = track_security(*h, tickers[i].c_str(), dates, market);
        rows.insert(rows.end(), std::make_move_iterator(security.begin()), std::make_move_iterator(security.end()));
    }
    if (progress) progress(tickers.size(), tickers.size(), {});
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
