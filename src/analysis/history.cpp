#include "analysis/history.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/dos.h"
#include "storage/price_file.h"
#include "storage/system_parameters.h"

namespace tw {

namespace {

void store_day(History& h, int k, DayNumber d, float high, float low, float close, int32_t volume) {
    h.high[k] = high;
    h.low[k] = low;
    h.close[k] = close;
    h.volume[k] = volume;
    h.day[k] = d;
}

// A record whose bytes are all spaces: its high truncates to an integer whose low 16 bits
// are 8224.
bool is_blank_record(float high) {
    if (!(high > -2.0e9f && high < 2.0e9f)) return false;
    auto whole = static_cast<int32_t>(high);
    return (static_cast<uint32_t>(whole) & 0xFFFFu) == static_cast<uint32_t>(BLANK_RECORD_HIGH);
}

// The holidays of the table (the positive entries), newest first, for a walk that goes
// back one day at a time: each day's test is one comparison instead of a pass over the
// table. A day is skipped exactly when weekday_of would call it a weekend or a holiday.
struct HolidayWalk {
    DayNumber day[HOLIDAY_SLOTS];
    int count = 0;
    int next = 0;  // the first holiday not after the day last asked about

    HolidayWalk() {
        for (DayNumber h : holiday_table.day)
            if (h > 0) day[count++] = h;
        std::sort(day, day + count, [](DayNumber a, DayNumber b) { return a > b; });
    }
    // Days must be asked about in falling order.
    bool is_holiday(int d) {
        while (next < count && day[next] > d) ++next;
        return next < count && day[next] == d;
    }
};

int weekday_number(int d) {
    int r = d % 7;
    return r < 0 ? r + 7 : r;
}

}  // namespace

bool fill_history_days(History& h, int handle, DayNumber first, DayNumber market, int days,
                       WindowExtremes& extremes) {
    if (days < 1) days = 1;
    if (days > CHART_DAYS) days = CHART_DAYS;
    reset_price_cache();
    extremes = WindowExtremes{};
    HolidayWalk holidays;
    int d = market + 1;
    int weekday = weekday_number(d);
    int k = days;
    while (k > 0) {
        --d;
        weekday = weekday == 0 ? 6 : weekday - 1;
        if (d < first && k == days) return false;
        // Below the range of day numbers nothing more can be stored; such a header is
        // treated as a file without data.
        if (d < INT16_MIN) return false;
        const auto day = static_cast<DayNumber>(d);
        if (weekday >= 5 || holidays.is_holiday(d)) continue;
        if (d < first) {
            --k;
            store_day(h, k, day, 0, 0, 0, 0);
            continue;
        }
        DayRecord rec;
        if (read_day_record(false, handle, first, day, rec) != 1) rec = DayRecord{};
        if (!(rec.close > 0)) continue;
        --k;
        if (is_blank_record(rec.high)) rec = DayRecord{};
        store_day(h, k, day, rec.high, rec.low, rec.close, rec.volume);
        if (k >= WINDOW_START) {
            if (rec.low > 0 && rec.low < extremes.lowest_low) extremes.lowest_low = rec.low;
            if (rec.volume > extremes.highest_volume) extremes.highest_volume = rec.volume;
            if (rec.high > extremes.highest_high) extremes.highest_high = rec.high;
        }
    }
    return true;
}

int16_t load_history_from(History& h, const char* file_name, DayNumber market, DayNumber& first_date_out,
                          DayNumber& last_date_out, char* name_out, int days, int price_height) {
    PriceHeader header;
    int handle = open_price_file(file_name ? file_name : "", &header);
    if (handle < 0) return LOAD_NO_FILE;
    const DayNumber first = header.first_date;
    const DayNumber last = header.last_date;
    if (market < first) {
        dos_close(handle);
        return LOAD_NO_DATA_DATE;
    }
    if (first == last) {
        dos_close(handle);
        return LOAD_NO_DATA;
    }
    if (name_out) {
        // At most 35 characters and the NUL, even when the header's field is full.
        size_t n = std::strlen(header.name);
        if (n > PRICE_NAME_WIDTH - 1) n = PRICE_NAME_WIDTH - 1;
        std::memcpy(name_out, header.name, n);
        name_out[n] = '\0';
    }
    first_date_out = first;
    last_date_out = last < market ? last : market;
    WindowExtremes extremes;
    if (!fill_history_days(h, handle, first, market, days, extremes)) {
        dos_close(handle);
        return LOAD_NO_DATA_DATE;
    }
    const float lowest_low = extremes.lowest_low;
    const float highest_high = extremes.highest_high;
    const int32_t highest_volume = extremes.highest_volume;

    const double margin = (static_cast<double>(highest_high) - lowest_low) * 0.1 + 0.5;
    h.range_low = lowest_low;
    h.range_high = static_cast<float>(highest_high + margin);
    h.max_volume = highest_volume;
    const int height = price_height > 0 ? price_height : PLOT_PRICE_HEIGHT;
    h.price_scale = static_cast<float>((static_cast<double>(h.range_high) - h.range_low) / height);
    dos_close(handle);
    return LOAD_OK;
}

int16_t load_history(History& h, const char* ticker, DayNumber market, DayNumber& first_date_out,
                     DayNumber& last_date_out, char* name_out, int days, int price_height) {
    // The ticker becomes part of a file name only when it is letters and digits with at
    // most one "-"; anything else cannot name a price file.
    if (!ticker || !is_valid_ticker(ticker)) return LOAD_NO_FILE;
    const std::string base = system_settings.data_path + ticker;
    return load_history_from(h, base.c_str(), market, first_date_out, last_date_out, name_out, days,
                             price_height);
}

const char* load_result_text(int16_t result) {
    switch (result) {
        case LOAD_OK: return "";
        case LOAD_NO_FILE: return "Symbol not on file. Please enter again.";
        case LOAD_NO_DATA_DATE: return "No data for this market date.";
        case LOAD_NO_DATA: return "No data for this security.";
        default: return "Unknown load result.";
    }
}

}  // namespace tw
