#pragma once
// The expert's track record: how the upside and downside ratings of past market dates
// turned out. For every security the expert analysis rates on a past market date t, the
// ratings exactly as that day's expert analysis prints them (a history of 166 days ending
// at t), beside the forward changes of the close after 5, 20 and 60 trading days,
// (close[t+h] / close[t]) - 1 in double. The close h trading days after t is that of the
// h-th trading day after t (a weekday that is not a holiday) with a stored day; the data
// used never reaches past the market date. The summary groups the pairs by rating band.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analysis/history.h"
#include "storage/calendar.h"

namespace tw {

// The forward horizons in trading days.
constexpr std::array<int, 3> TRACK_HORIZONS = {5, 20, 60};
constexpr int TRACK_HORIZON_COUNT = static_cast<int>(TRACK_HORIZONS.size());
// The default range: this many rated days, the newest with the longest horizon of trading
// days after it up to the market date.
constexpr int TRACK_DEFAULT_DAYS = 250;

using ForwardChanges = std::array<std::optional<double>, TRACK_HORIZON_COUNT>;

// One (security, day) pair.
struct TrackRecordRow {
    std::string ticker;
    DayNumber date = 0;
    int upside = 0;  // the printed ratings, 0 to 100
    int downside = 0;
    ForwardChanges forward;  // empty where the data end too soon
};

// The market dates rated, oldest first: every trading day from `from` to `to`.
struct TrackRecordRange {
    DayNumber from = 0;
    DayNumber to = 0;
};
// The last TRACK_DEFAULT_DAYS trading days that have the longest horizon of trading days
// after them up to the market date.
TrackRecordRange default_track_record_range(DayNumber market);
// The trading days of a range, oldest first.
std::vector<DayNumber> track_record_dates(const TrackRecordRange& range);

// The forward changes of the day at index `at` of a series of stored closes of
// consecutive trading days (0 where a day has no stored day), up to its end.
ForwardChanges forward_changes(const std::vector<float>& closes, size_t at);

// The pairs of one security over `dates`, with the closes read up to `market`, rated in
// `h`. A day the expert analysis would not rate (the history does not load) gives no pair.
std::vector<TrackRecordRow> track_security(History& h, const std::string& data_path, const char* ticker,
                                           const std::vector<DayNumber>& dates, DayNumber market);

// Progress of a run: securities done and in all, and the ticker at work. Returns false to
// stop the run (Esc).
using TrackRecordProgress = std::function<bool(size_t done, size_t total, const std::string& ticker)>;

enum class TrackRecordResult { done, stopped, no_list };
// Every analysed security of the security list of the data path, in list order, then by
// date.
[[nodiscard]] TrackRecordResult compute_track_record(const std::string& data_path, const TrackRecordRange& range,
                                                     DayNumber market, std::vector<TrackRecordRow>& rows,
                                                     const TrackRecordProgress& progress = {});

// The summary table.
enum class TrackRating { upside, downside };
struct TrackBand {
    TrackRating rating = TrackRating::upside;
    int low = 0, high = 100;  // the band's ratings; `all` covers every pair
    bool all = false;
    long count = 0;
    std::array<std::optional<double>, TRACK_HORIZON_COUNT> mean;
    // Upside: the share of changes above 0; downside: below 0. Over the pairs that have
    // the horizon; empty when none has it.
    std::array<std::optional<double>, TRACK_HORIZON_COUNT> share;
};
// The band name: "0-19" ... "80-100", or "all".
std::string track_band_name(const TrackBand& band);
// The five upside bands, the upside baseline, the five downside bands and the downside
// baseline, in that order.
std::vector<TrackBand> summarise_track_record(const std::vector<TrackRecordRow>& rows);

}  // namespace tw
