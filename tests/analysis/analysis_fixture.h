#pragma once
// Price files and History contents for the analysis tests. Files are written through the
// price-file writer into a temporary home's C:\ORV\DATA\.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/history.h"
#include "platform/dos.h"
#include "storage/block_file.h"
#include "storage/calendar.h"
#include "storage/price_file.h"
#include "storage/system_parameters.h"
#include "support/temp_home.h"

namespace tw::testing {

inline const std::string DATA_PATH = "C:\\ORV\\DATA\\";

struct Bar {
    float high, low, close;
    int32_t volume;
};

// The next n trading days (weekends and holidays skipped) from `start` on.
inline std::vector<DayNumber> trading_days_from(DayNumber start, int n) {
    std::vector<DayNumber> days;
    for (int d = start; static_cast<int>(days.size()) < n; ++d)
        if (is_trading_day(static_cast<DayNumber>(d))) days.push_back(static_cast<DayNumber>(d));
    return days;
}

// Creates <ticker>.DAT with first date `first` and writes bars[i] on days[i] (days in
// increasing order); the header's last date becomes the last day written.
inline void write_price_file(const std::string& ticker, DayNumber first, const std::vector<DayNumber>& days,
                             const std::vector<Bar>& bars, const std::string& name = "Test Security") {
    dos_make_directory("C:\\ORV");
    dos_make_directory("C:\\ORV\\DATA");
    int h = create_price_file(DATA_PATH, ticker, name, first, 'S', "NY", "CO", 'N');
    if (h < 0) throw std::runtime_error("create_price_file failed");
    for (size_t i = 0; i < days.size(); ++i) {
        DayRecord r;
        r.high = bars[i].high;
        r.low = bars[i].low;
        r.close = bars[i].close;
        r.volume = bars[i].volume;
        write_day_buffered(h, first, days[i], r);
    }
    flush_price_file(h);
}

// Overwrites the record of `day` with raw bytes (15 spaces for a blank record, zeros
// for an erased day).
inline void write_raw_record(const std::string& ticker, DayNumber first, DayNumber day, uint8_t fill) {
    int h = dos_open(DATA_PATH + ticker + ".DAT", DosAccess::read_write);
    if (h < 0) throw std::runtime_error("open failed");
    PriceRecordAddress a = price_record_address(first, day);
    Block b = {};
    read_block(h, a.block, b);
    for (int k = 0; k < DAY_RECORD_SIZE; ++k) b[a.offset + k] = fill;
    write_block(h, a.block, b);
    dos_close(h);
}

// Puts prices straight into h's base arrays, oldest first, so that the last bar lands on
// LAST_DAY; positions before them are zero days.
inline void set_history_bars(History& h, const std::vector<Bar>& bars) {
    for (int i = 0; i < CHART_DAYS; ++i) {
        h.high[i] = h.low[i] = h.close[i] = 0;
        h.volume[i] = 0;
        h.day[i] = static_cast<DayNumber>(i + 1);
    }
    const int start = ANALYSIS_DAYS - static_cast<int>(bars.size());
    for (size_t k = 0; k < bars.size(); ++k) {
        const int i = start + static_cast<int>(k);
        h.high[i] = bars[k].high;
        h.low[i] = bars[k].low;
        h.close[i] = bars[k].close;
        h.volume[i] = bars[k].volume;
    }
}

}  // namespace tw::testing
