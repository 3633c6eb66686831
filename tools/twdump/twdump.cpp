/*
 * Turns one security and a market date into a CSV of its analysis window. parse_market_date makes
 * a day number of the date text; write_twdump loads the prices for such a day into the caller's
 * History, computes the indicators on it and prints them position by position. The ratings are
 * worked out during printing, since they read the finished indicators. system_settings must hold
 * the data path before write_twdump is called.
 */
#include "twdump/twdump.h"

#include <cstdint>
#include <cstdlib>

#include "analysis/expert.h"
#include "analysis/history.h"
#include "storage/system_parameters.h"
#include "twdump/table_output.h"

namespace tw {

// Names and order must match the prints in write_twdump, the four rating columns at the end
// included; nothing checks this.
const char* const TWDUMP_HEADER =
    "pos,day,date,high,low,close,volume,esa18,esa7,esa4,close_pct,high_pct,low_pct,velocity,"
    "delta_vee,trend_state,phase,volume_esa,accumulation_pct,ad_line,obv,obv_high,obv_low,"
    "net_volume_pct,rsi,stochastic,highest_high,lowest_low,p_up,p_neutral,p_down,phase_signal";

namespace {

// The first position the reports rate; the rating columns stay empty before it.
constexpr int FIRST_RATED_DAY = 21;

// Writes its own leading comma, so it cannot print the first column of a line.
void put_float(std::FILE* out, float value) {
    // Nine significant digits give a 32-bit float back exactly.
    std::fprintf(out, ",%.9g", static_cast<double>(value));
}

}  // namespace

// Collects up to three numbers split at the slashes, then checks them. `day` is set only on
// success, so the caller's value survives a refusal.
bool parse_market_date(const std::string& text, DayNumber& day) {
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int k = 0;
    for (char c : text) {
        if (c == '/') {
            if (++k > 2) return false;
        } else if (c >= '0' && c <= '9') {
            // The limit of four digits also keeps the number far from overflowing an int.
            if (++digits[k] > 4) return false;
            parts[k] = parts[k] * 10 + (c - '0');
        } else {
            return false;
        }
    }
    // "5/7/2024" passes; "05/07/24" is refused because the year needs all four digits.
    if (k != 2 || digits[0] == 0 || digits[0] > 2 || digits[1] == 0 || digits[1] > 2 || digits[2] != 4)
        return false;
    const int month = parts[0], dom = parts[1], year = parts[2];
    // The range of day numbers: 1 January 1980 +- 32767 days.
    if (year < 1900 || year > 2069 || month < 1 || month > 12 || dom < 1 || dom > 31) return false;
    char buf[16];
    // For 7 May 2024 the text is "05/07/124".
    std::snprintf(buf, sizeof buf, "%02d/%02d/%03d", month, dom, year - 1900);  // three digits: no windowing
    const DayNumber d = parse_date_text(buf);
    int m2, d2, y2;
    // Converting the day back shows whether it exists: only a real date returns with the same
    // month, day and year.
    split_day_number(d, m2, d2, y2);
    if (m2 != month || d2 != dom || y2 + 1900 != year) return false;  // 02/30 and the like
    day = d;
    return true;
}

int write_twdump(std::FILE* out, History& h, const std::string& ticker, DayNumber market) {
    DayNumber first = 0, last = 0;
    char name[40] = {};
    const int16_t result = load_history(h, system_settings.data_path, ticker.c_str(), market, first, last, name);
    // Leaves before the header is printed, so a failed load produces no output.
    if (result != LOAD_OK) return result;
    run_standard_indicators(h);
    std::fprintf(out, "%s\n", TWDUMP_HEADER);
    for (int i = 0; i < ANALYSIS_DAYS; ++i) {
        std::fprintf(out, "%d,%d,%s", i, h.day[i], full_date_text(h.day[i]).c_str());
        put_float(out, h.high[i]);
        put_float(out, h.low[i]);
        put_float(out, h.close[i]);
        std::fprintf(out, ",%d", static_cast<int>(h.volume[i]));
        put_float(out, h.esa18[i]);
        put_float(out, h.esa7[i]);
        put_float(out, h.esa4[i]);
        put_float(out, h.close_pct[i]);
        put_float(out, h.high_pct[i]);
        put_float(out, h.low_pct[i]);
        std::fprintf(out, ",%d,%d,%d", h.velocity[i], h.delta_vee[i], h.trend_state[i]);
        put_float(out, h.phase[i]);
        put_float(out, h.volume_esa[i]);
        put_float(out, h.accumulation_pct[i]);
        put_float(out, h.ad_line[i]);
        put_float(out, h.obv[i]);
        put_float(out, h.obv_high[i]);
        put_float(out, h.obv_low[i]);
        put_float(out, h.net_volume_pct[i]);
        put_float(out, h.rsi[i]);
        put_float(out, h.stochastic[i]);
        put_float(out, h.highest_high[i]);
        put_float(out, h.lowest_low[i]);
        if (i < FIRST_RATED_DAY) {
            // Four commas stand for the four empty rating columns, so each line keeps as many
            // columns as the header.
            std::fprintf(out, ",,,,\n");
            continue;
        }
        const Posterior p = expert_rating(h, i);
        // Starts at 0, which is what gets printed if phase_turn_signal does not set it.
        int16_t signal = 0;
        phase_turn_signal(h, i, signal);
        put_float(out, p.up);
        put_float(out, p.neutral);
        put_float(out, p.down);
        std::fprintf(out, ",%d\n", signal);
    }
    return LOAD_OK;
}

}  // namespace tw
