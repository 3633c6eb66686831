#pragma once
// Whole-file changes of a price file, made all or nothing: the changed file is written
// in full under a work name in the data path that no ticker can give (its extension is
// not ".DAT", so no directory search for price files finds it either), written through
// to the disk, and only then put in the place of the price file in one step. A crash or
// a failed write at any point leaves the price file as it was, with every day in its
// old form; a work file left behind is overwritten by the next change.
#include <functional>
#include <string>

#include "storage/calendar.h"
#include "storage/price_file.h"

namespace tw {

// The work file's name in the data path.
constexpr const char* PRICE_WORK_FILE_NAME = "REWRITE.TMP";
std::string price_work_file_path(const std::string& data_path);

enum class PriceRewrite {
    done,
    not_found,  // no price file for the ticker
    failed,     // a read, a write or the replacement failed: the price file is unchanged
};

// Called with each day as it is handled (the screens show its date).
using PriceRewriteProgress = std::function<void(DayNumber day)>;

// The stock split: every Monday-to-Friday day (holidays included: a record stored on a
// holiday is data like any other) from the file's first date up to the day before
// `effective` has its high, low and close divided by `factor`, each to the nearest
// ten-thousandth of its exact stored value, and its volume multiplied by it (truncated to
// whole hundreds). A record without data (all zero) and a blank record (spaces) stay as
// they are, and so does every other byte of the file. `factor` must be > 0. A volume
// that would exceed PRICE_VOLUME_MAX is stored as that and counted in *volumes_cut.
[[nodiscard]] PriceRewrite split_price_file(const std::string& data_path, const std::string& ticker,
                                            DayNumber effective, double factor,
                                            const PriceRewriteProgress& progress, long* volumes_cut = nullptr);

// The reduction: a new file for `header`'s ticker with its name, type, market, group
// and options, first date `first`, status "A", holding the days from `first` to the old
// file's last date, holidays included, each record copied with the bytes it has (only a
// low above the high is exchanged, the close then becoming their mean).
[[nodiscard]] PriceRewrite reduce_price_file_days(const std::string& data_path, const PriceHeader& header,
                                                  DayNumber first, const PriceRewriteProgress& progress);

}  // namespace tw
