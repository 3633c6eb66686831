#pragma once
// The History record: the day arrays of one security being analysed, filled by
// load_history from its price file and then by the indicator computations. Each caller
// (a report run, the plot, the chart, twdump) holds its own and passes it on.
//
// Window positions: index 0 is the oldest day, the highest index the newest, the trading
// day at or before the market date. An analysis window has ANALYSIS_DAYS positions
// (newest at LAST_DAY); the stock charts fill the base arrays for CHART_DAYS positions by
// the same walk.
#include <cstdint>
#include <string>

#include "storage/calendar.h"
#include "storage/price_file.h"

namespace tw {

constexpr int ANALYSIS_DAYS = 166;
constexpr int CHART_DAYS = 264;
constexpr int LAST_DAY = 165;
constexpr int WINDOW_START = 20;
// A record whose bytes are all spaces decodes to a high of 8224.8224 (hex 2020).
constexpr int BLANK_RECORD_HIGH = 8224;

// load_history results.
constexpr int16_t LOAD_OK = 0;
constexpr int16_t LOAD_NO_FILE = -1;       // the price file cannot be opened
constexpr int16_t LOAD_NO_DATA_DATE = -2;  // nothing with data at or before the market date
constexpr int16_t LOAD_NO_DATA = -3;       // the file's first and last data dates are equal

struct History {
    // Base arrays, CHART_DAYS entries.
    float high[CHART_DAYS];
    float low[CHART_DAYS];
    float close[CHART_DAYS];
    int32_t volume[CHART_DAYS];  // hundreds of shares
    DayNumber day[CHART_DAYS];

    // Price indicators (price_indicators.h), ANALYSIS_DAYS entries.
    float esa18[ANALYSIS_DAYS];
    float esa7[ANALYSIS_DAYS];
    float esa4[ANALYSIS_DAYS];
    float close_pct[ANALYSIS_DAYS];
    float high_pct[ANALYSIS_DAYS];
    float low_pct[ANALYSIS_DAYS];
    int16_t velocity[ANALYSIS_DAYS];
    int16_t delta_vee[ANALYSIS_DAYS];
    int16_t trend_state[ANALYSIS_DAYS];
    float phase[ANALYSIS_DAYS];
    int16_t up_limit_pct;
    int16_t dn_limit_pct;
    float up_limit_price[ANALYSIS_DAYS];  // filled only when drawing
    float dn_limit_price[ANALYSIS_DAYS];  // filled only when drawing
    float highest_high[ANALYSIS_DAYS];
    float lowest_low[ANALYSIS_DAYS];

    // Volume and momentum indicators (volume_indicators.h).
    float volume_esa[ANALYSIS_DAYS];
    float accumulation_pct[ANALYSIS_DAYS];
    float ad_line[ANALYSIS_DAYS];
    float obv[ANALYSIS_DAYS];
    float obv_high[ANALYSIS_DAYS];
    float obv_low[ANALYSIS_DAYS];
    float net_volume_pct[ANALYSIS_DAYS];
    float rsi[ANALYSIS_DAYS];
    float stochastic[CHART_DAYS];
    float volume_oscillator[ANALYSIS_DAYS];
    float split_volume[ANALYSIS_DAYS];
    float equal_volume[ANALYSIS_DAYS];

    // Plot range over positions WINDOW_START..LAST_DAY, set by load_history.
    float range_low;     // lowest positive low; 1.0E10 when there is none
    float range_high;    // highest high plus the margin
    int32_t max_volume;  // highest volume (0 when none is positive)
    float price_scale;   // (range_high - range_low) / the plot's price height
};

// The plot's price height in grid units, which price_scale divides by: 18 for resolution
// classes 0 and 2, 10 for class 1.
constexpr int PLOT_PRICE_HEIGHT = 18;
constexpr int PLOT_PRICE_HEIGHT_CLASS_1 = 10;

// The extremes of the days stored at positions WINDOW_START and later.
struct WindowExtremes {
    float lowest_low = 1.0E10f;  // lowest positive low; 1.0E10 when there is none
    float highest_high = 0.0f;   // 0 when there is none
    int32_t highest_volume = 0;  // 0 when none is positive
};

// The walk behind every load, on an open price file whose first data date is `first`:
// the read cache is emptied, then `days` positions of h's base arrays are filled back from
// the market date, skipping weekends, holidays and days without a positive close, with
// zero days before the first data date (a record of blanks is stored as zeros). false,
// with the file left open, when the walk reaches a day before `first` with nothing stored.
[[nodiscard]] bool fill_history_days(History& h, int handle, DayNumber first, DayNumber market, int days,
                                     WindowExtremes& extremes);

// The same walk over the bytes of a price file read before (read_price_window), with the
// holidays of `holidays`: nothing outside its arguments is touched, so a worker thread may
// run it. short_window when the walk needs records below the blocks held (the window has
// too many days without data): it has to be read whole.
enum class WindowFill { filled, no_data, short_window };
[[nodiscard]] WindowFill fill_history_from_window(History& h, const PriceFileWindow& window, DayNumber market,
                                                  int days, const HolidayTable& holidays,
                                                  WindowExtremes& extremes);
// The whole load from such bytes, with the results of load_history (LOAD_NO_FILE is the
// reader's); *fill (when given) tells a walk that needs the whole file.
int16_t history_from_window(History& h, const PriceFileWindow& window, DayNumber market,
                            const HolidayTable& holidays, DayNumber& first_date_out, DayNumber& last_date_out,
                            char* name_out, int days = ANALYSIS_DAYS, int price_height = PLOT_PRICE_HEIGHT,
                            WindowFill* fill = nullptr);
// How many records before the newest a load of `days` positions reads.
long history_records_back(int days);

// Loads `ticker` for the market date `market` into `days` positions of h: ANALYSIS_DAYS
// for analysis, CHART_DAYS for the charts; price_scale is worked out for a plot whose
// price panel is `price_height` grid units high (18 when 0 or less). The price file is the
// data path of the system parameters followed by the symbol. Returns one of the LOAD_* results. On success
// first_date_out is the file's first data date, last_date_out the smaller of its last data
// date and the market date, name_out the security name (name_out holds at least 36
// bytes). The file is closed on every path. A ticker that is not letters and digits with
// at most one "-" (at most 8 characters) is never made into a file name: LOAD_NO_FILE.
int16_t load_history(History& h, const std::string& data_path, const char* ticker, DayNumber market,
                     DayNumber& first_date_out, DayNumber& last_date_out, char* name_out, int days = ANALYSIS_DAYS,
                     int price_height = PLOT_PRICE_HEIGHT);

// The same walk for a price file named by its full DOS name without extension (data path
// and ticker); load_history calls it.
int16_t load_history_from(History& h, const char* file_name, DayNumber market, DayNumber& first_date_out,
                          DayNumber& last_date_out, char* name_out, int days = ANALYSIS_DAYS,
                          int price_height = PLOT_PRICE_HEIGHT);

// The text of a load result for messages ("Symbol not on file. Please enter again.", ...);
// an empty text for LOAD_OK.
const char* load_result_text(int16_t result);

}  // namespace tw
