/*
 * Formats track record rows and rating bands as tables on an open stream. Each writer sets up a
 * TableWriter with its column list, then hands it one cell vector per element in the order given,
 * so any sorting must come before. Cells pair a text with a flag, true for numbers.
 */
#include "twdump/twdump_track.h"

#include <string>

namespace tw {

// Cells are matched by position, so a change here needs the same change in write_track_rows;
// nullptr ends the list.
const char* const TWDUMP_TRACK_COLUMNS[] = {"ticker", "date",   "upside", "downside",
                                            "fwd_5",  "fwd_20", "fwd_60", nullptr};
const char* const TWDUMP_TRACK_SUMMARY_COLUMNS[] = {"rating",  "band",    "count",    "mean_5",   "mean_20",
                                                    "mean_60", "share_5", "share_20", "share_60", nullptr};

namespace {

// A missing value becomes an empty cell still flagged as a number, which keeps it distinct from a
// real 0.
TableCell optional_number(const std::optional<double>& value) {
    return {value ? number_text(*value) : std::string(), true};
}

}  // namespace

void write_track_rows(std::FILE* out, const std::vector<TrackRecordRow>& rows, DumpFormat format) {
    TableWriter table(out, TWDUMP_TRACK_COLUMNS, format);
    for (const TrackRecordRow& r : rows) {
        std::vector<TableCell> cells = {{r.ticker, false},
                                        {full_date_text(r.date), false},
                                        {std::to_string(r.upside), true},
                                        {std::to_string(r.downside), true}};
        // Must yield three entries, for 4 + 3 = 7 columns.
        for (const auto& change : r.forward) cells.push_back(optional_number(change));
        table.row(cells);
    }
}

void write_track_summary(std::FILE* out, const std::vector<TrackBand>& bands, DumpFormat format) {
    TableWriter table(out, TWDUMP_TRACK_SUMMARY_COLUMNS, format);
    for (const TrackBand& b : bands) {
        std::vector<TableCell> cells = {{b.rating == TrackRating::upside ? "upside" : "downside", false},
                                        {track_band_name(b), false},
                                        {std::to_string(b.count), true}};
        // The means all go before the shares, as in the column list: 3 + 3 + 3 = 9 cells.
        for (const auto& mean : b.mean) cells.push_back(optional_number(mean));
        for (const auto& share : b.share) cells.push_back(optional_number(share));
        table.row(cells);
    }
}

}  // namespace tw
