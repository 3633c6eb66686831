#include "analysis/history.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "platform/dos.h"
#include "storage/block_file.h"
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

// The plot range's extremes taken as the days are stored, without branches, which the
// prices would send either way at random. A positive float orders as its bit pattern,
// and the lowest low only falls from its start, so a low at or below zero offering the
// start changes nothing.
struct ExtremesTaker {
    static constexpr int32_t NO_LOW_BITS = std::bit_cast<int32_t>(WindowExtremes{}.lowest_low);
    int32_t lowest_low_bits = NO_LOW_BITS;
    float highest_high = WindowExtremes{}.highest_high;
    int32_t highest_volume = WindowExtremes{}.highest_volume;

    void take(float high, float low, int32_t volume) {
        const int32_t low_bits = std::bit_cast<int32_t>(low);
        const int32_t offered = low_bits > 0 ? low_bits : NO_LOW_BITS;
        lowest_low_bits = offered < lowest_low_bits ? offered : lowest_low_bits;
        highest_volume = volume > highest_volume ? volume : highest_volume;
        highest_high = high > highest_high ? high : highest_high;
    }
    WindowExtremes result() const {
        WindowExtremes e;
        e.lowest_low = std::bit_cast<float>(lowest_low_bits);
        e.highest_high = highest_high;
        e.highest_volume = highest_volume;
        return e;
    }
};

// Whether a high of `units` ten-thousandths can be a blank record's: its float must lie
// in [8224, 8225) (no other value of the field's range truncates to 8224 in its low 16
// bits), and a float is within half a step (under 0.0005 there) of its count, so the
// count lies within this wider range; one integer test spares the float test elsewhere.
inline bool may_be_blank(int32_t units) {
    return static_cast<uint32_t>(units - BLANK_RECORD_HIGH * 10000 + 10000) < 30000u;
}

// The holidays of the table (the positive entries), newest first, for a walk that goes
// back one day at a time: each day's test is one comparison instead of a pass over the
// table. A day is skipped exactly when weekday_of would call it a weekend or a holiday.
struct HolidayWalk {
    DayNumber day[HOLIDAY_SLOTS];
    int count = 0;
    int next = 0;  // the first holiday not after the day last asked about

    explicit HolidayWalk(const HolidayTable& table) {
        for (DayNumber h : table.day)
            if (h > 0) day[count++] = h;
        std::sort(day, day + count, [](DayNumber a, DayNumber b) { return a > b; });
    }
    // Days must be asked about in falling order.
    bool is_holiday(int d) {
        while (next < count && day[next] > d) ++next;
        return next < count && day[next] == d;
    }
};

// The plot range from the extremes of the window.
void set_plot_range(History& h, const WindowExtremes& extremes, int price_height) {
    const double margin = (static_cast<double>(extremes.highest_high) - extremes.lowest_low) * 0.1 + 0.5;
    h.range_low = extremes.lowest_low;
    h.range_high = static_cast<float>(extremes.highest_high + margin);
    h.max_volume = extremes.highest_volume;
    const int height = price_height > 0 ? price_height : PLOT_PRICE_HEIGHT;
    h.price_scale = static_cast<float>((static_cast<double>(h.range_high) - h.range_low) / height);
}

}  // namespace

bool fill_history_days(History& h, int handle, DayNumber first, DayNumber market, int days,
                       WindowExtremes& extremes) {
    if (days < 1) days = 1;
    if (days > CHART_DAYS) days = CHART_DAYS;
    reset_price_cache();
    extremes = WindowExtremes{};
    HolidayWalk holidays(holiday_table);
    int d = market + 1;
    int weekday = plain_weekday(d);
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

namespace {

// The walk of the common window in two plain passes: every weekday of the `days` back
// from the market date lies on or after the first date and is no holiday, every record
// among them is held and has a close above zero and a high that cannot be a blank
// record's. The general walk then gives position days - 1 - i to the i-th weekday back
// and its record, one record back each, which is all this does; false when the window is
// not such a one (h's positions may hold days stored on the way: the general walk that
// follows stores each position again, and a load that fails leaves none to be used).
bool fill_plain_window(History& h, const PriceFileWindow& window, DayNumber market, int days,
                       const HolidayTable& holidays, WindowExtremes& extremes) {
    const DayNumber first = window.header.first_date;
    int newest = market;
    int weekday = plain_weekday(newest);
    if (weekday >= 5) newest -= weekday - 4, weekday = 4;
    // The oldest weekday: days - 1 weekdays back, whole weeks first.
    const int back = days - 1;
    int oldest = newest - back / 5 * 7;
    for (int w = weekday, r = back % 5; r > 0; --r) {
        const int step = w == 0 ? 3 : 1;
        oldest -= step;
        w = w == 0 ? 4 : w - 1;
    }
    if (oldest < first) return false;
    for (DayNumber holiday : holidays.day)
        if (holiday > 0 && holiday >= oldest && holiday <= newest) return false;
    const long top = static_cast<long>(trading_index(static_cast<DayNumber>(newest))) - trading_index(first) + 1;
    const long bottom = top - back;
    if (bottom < 1 || (bottom - 1) / DAY_RECORDS_PER_BLOCK + 2 < window.first_block ||
        (top - 1) / DAY_RECORDS_PER_BLOCK + 2 >= window.first_block + window.block_count)
        return false;
    // The records the positions take, newest first; the held blocks follow one another,
    // so a record lies at a fixed distance from the first held block.
    const uint8_t* base = window.block_bytes(window.first_block);
    auto record_at = [&](long record) {
        const long index = record - 1 - (window.first_block - 2) * DAY_RECORDS_PER_BLOCK;
        return base + index / DAY_RECORDS_PER_BLOCK * BLOCK_SIZE + index % DAY_RECORDS_PER_BLOCK * DAY_RECORD_SIZE;
    };
    // Whether every record had a close above zero and no possible blank high: checked
    // as the days are stored, since one pass over the bytes costs less than two.
    bool plain = true;
    ExtremesTaker found;
    int d = newest;
    int w = weekday;
    for (int k = days - 1; k >= 0; --k) {
        const uint8_t* bytes = record_at(top - (days - 1 - k));
        const int32_t high_units = get_fixed_units(bytes, 0);
        const int32_t close_units = get_fixed_units(bytes, 8);
        plain &= (close_units > 0) & !may_be_blank(high_units);
        const float high = price_of_units(high_units);
        const float low = price_of_units(get_fixed_units(bytes, 4));
        const float close = price_of_units(close_units);
        const auto volume = static_cast<int32_t>(get_u24(bytes, 12));
        store_day(h, k, static_cast<DayNumber>(d), high, low, close, volume);
        if (k >= WINDOW_START) found.take(high, low, volume);
        d -= w == 0 ? 3 : 1;
        w = w == 0 ? 4 : w - 1;
    }
    if (!plain) return false;  // the general walk stores every position again
    extremes = found.result();
    return true;
}

}  // namespace

WindowFill fill_history_from_window(History& h, const PriceFileWindow& window, DayNumber market, int days,
                                    const HolidayTable& holiday_days, WindowExtremes& extremes) {
    if (days < 1) days = 1;
    if (days > CHART_DAYS) days = CHART_DAYS;
    extremes = WindowExtremes{};
    if (fill_plain_window(h, window, market, days, holiday_days, extremes)) return WindowFill::filled;
    const DayNumber first = window.header.first_date;
    const int first_index = trading_index(first);
    HolidayWalk holidays(holiday_days);
    // The extremes are kept in registers until the end, so the stores into h never make
    // the compiler read them back.
    ExtremesTaker found;
    // The walk's record and where it lies: block `block`, slot `slot` within it (both
    // stepped back one record per weekday, so no record needs a division).
    long record = -1;  // the record of the last weekday walked (-1: none yet)
    long block = 0;
    int slot = 0;
    const long held_end = window.first_block + window.block_count;
    int d = market + 1;
    int weekday = plain_weekday(d);
    int k = days;
    while (k > 0) {
        // Straight to the weekday before: a weekend holds no position and no record of
        // its own, and both ends below are reached on the weekday as on the weekend.
        const int back = weekday == 0 ? 3 : weekday == 6 ? 2 : 1;
        d -= back;
        weekday = weekday < back ? weekday - back + 7 : weekday - back;
        if (d < first && k == days) return WindowFill::no_data;
        if (d < INT16_MIN) return WindowFill::no_data;
        // Every weekday, a holiday too, has a record: one back from the last.
        const auto day = static_cast<DayNumber>(d);
        if (record < 0) {
            record = static_cast<long>(trading_index(day)) - first_index + 1;
            if (record >= 1) {
                block = (record - 1) / DAY_RECORDS_PER_BLOCK + 2;
                slot = static_cast<int>((record - 1) % DAY_RECORDS_PER_BLOCK);
            }
        } else {
            --record;
            if (--slot < 0) slot = DAY_RECORDS_PER_BLOCK - 1, --block;
        }
        if (holidays.is_holiday(d)) continue;
        if (d < first) {
            --k;
            store_day(h, k, day, 0, 0, 0, 0);
            continue;
        }
        if (record < 1 || block < window.first_block || block >= held_end) {
            // Past the blocks held at the top only a file's missing end lies (zeros);
            // below them the window was too short for this walk.
            if ((record - 1) / DAY_RECORDS_PER_BLOCK + 2 < window.first_block) return WindowFill::short_window;
            continue;
        }
        const uint8_t* bytes = window.block_bytes(block) + slot * DAY_RECORD_SIZE;
        // The close decides first, on its whole count of ten-thousandths: it is above
        // zero exactly when its float is.
        const int32_t close_units = get_fixed_units(bytes, 8);
        if (close_units <= 0) continue;
        --k;
        const int32_t high_units = get_fixed_units(bytes, 0);
        float high = price_of_units(high_units);
        float low = price_of_units(get_fixed_units(bytes, 4));
        float close = price_of_units(close_units);
        auto volume = static_cast<int32_t>(get_u24(bytes, 12));
        if (may_be_blank(high_units) && is_blank_record(high)) high = low = close = 0, volume = 0;
        store_day(h, k, day, high, low, close, volume);
        if (k >= WINDOW_START) found.take(high, low, volume);
    }
    extremes = found.result();
    return WindowFill::filled;
}

int16_t history_from_window(History& h, const PriceFileWindow& window, DayNumber market,
                            const HolidayTable& holidays, DayNumber& first_date_out, DayNumber& last_date_out,
                            char* name_out, int days, int price_height, WindowFill* fill) {
    if (fill) *fill = WindowFill::filled;
    const DayNumber first = window.header.first_date;
    const DayNumber last = window.header.last_date;
    if (market < first) return LOAD_NO_DATA_DATE;
    if (first == last) return LOAD_NO_DATA;
    if (name_out) {
        // At most 35 characters and the NUL, even when the header's field is full.
        size_t n = std::strlen(window.header.name);
        if (n > PRICE_NAME_WIDTH - 1) n = PRICE_NAME_WIDTH - 1;
        std::memcpy(name_out, window.header.name, n);
        name_out[n] = '\0';
    }
    first_date_out = first;
    last_date_out = last < market ? last : market;
    WindowExtremes extremes;
    const WindowFill filled = fill_history_from_window(h, window, market, days, holidays, extremes);
    if (fill) *fill = filled;
    if (filled == WindowFill::no_data) return LOAD_NO_DATA_DATE;
    if (filled == WindowFill::short_window) return LOAD_NO_DATA_DATE;
    set_plot_range(h, extremes, price_height);
    return LOAD_OK;
}

long history_records_back(int days) {
    // The days asked for, the holidays among them (ten a year at most) and a block's
    // worth of room for days without data; a walk that needs more reads the whole file.
    return days + (days / 250 + 1) * HOLIDAY_SLOTS + DAY_RECORDS_PER_BLOCK;
}

namespace {

// The window each thread's loads read into: a load allocates nothing once the first has
// grown it.
PriceFileWindow& load_window() {
    thread_local PriceFileWindow window;
    return window;
}

int16_t load_from_base(History& h, const std::string& base, DayNumber market, DayNumber& first_date_out,
                       DayNumber& last_date_out, char* name_out, int days, int price_height) {
    PriceWindowRequest request;
    request.newest = market;
    request.records_back = history_records_back(days);
    PriceFileWindow& window = load_window();
    for (;;) {
        if (read_price_window(base, request, window) != PriceWindowRead::ok) return LOAD_NO_FILE;
        WindowFill fill = WindowFill::filled;
        const int16_t result = history_from_window(h, window, market, holiday_table, first_date_out, last_date_out,
                                                   name_out, days, price_height, &fill);
        // A window with too many days without data for its length: once more, whole.
        if (fill != WindowFill::short_window || request.whole) return result;
        request.whole = true;
    }
}

}  // namespace

int16_t load_history_from(History& h, const char* file_name, DayNumber market, DayNumber& first_date_out,
                          DayNumber& last_date_out, char* name_out, int days, int price_height) {
    return load_from_base(h, file_name ? file_name : "", market, first_date_out, last_date_out, name_out, days,
                          price_height);
}

int16_t load_history(History& h, const std::string& data_path, const char* ticker, DayNumber market,
                     DayNumber& first_date_out, DayNumber& last_date_out, char* name_out, int days,
                     int price_height) {
    // The ticker becomes part of a file name only when it is letters and digits with at
    // most one "-"; anything else cannot name a price file.
    if (!ticker || !is_valid_ticker(ticker)) return LOAD_NO_FILE;
    thread_local std::string base;  // its room reused from load to load
    base.assign(data_path).append(ticker);
    return load_from_base(h, base, market, first_date_out, last_date_out, name_out, days, price_height);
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
