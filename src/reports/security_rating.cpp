// The per-security analysis shared by the reports, and its store.
#include "reports/security_rating.h"

#include <cstring>
#include <string>
#include <unordered_map>

#include "analysis/expert.h"
#include "analysis/history.h"
#include "platform/dos.h"
#include "reports/action_list.h"
#include "reports/expert_analysis.h"
#include "reports/report_common.h"
#include "storage/price_file.h"
#include "storage/system_parameters.h"

namespace tw {

namespace {

// What the ratings in the store were computed under.
struct StoreContext {
    DayNumber market = 0;
    std::string data_path;
    std::string data_folder;  // the host folder it names
    HolidayTable holidays;
    int plot_height = 0;
    uint64_t generation = 0;
    unsigned long file_changes = 0;

    bool same_as(const StoreContext& o) const {
        return market == o.market && data_path == o.data_path && data_folder == o.data_folder &&
               plot_height == o.plot_height &&
               generation == o.generation && file_changes == o.file_changes &&
               std::memcmp(holidays.day, o.holidays.day, sizeof holidays.day) == 0;
    }
};

struct Store {
    StoreContext context;
    bool valid = false;
    std::unordered_map<uint64_t, SecurityRating> ratings;  // by packed ticker
} g_store;

// A ticker of up to eight bytes as one number (the list's ticker field is eight wide);
// false for a longer one, which is rated without the store.
bool packed_ticker(const char* ticker, uint64_t& key) {
    key = 0;
    for (int i = 0; ticker[i] != '\0'; ++i) {
        if (i == 8) return false;
        key |= static_cast<uint64_t>(static_cast<unsigned char>(ticker[i])) << (8 * i);
    }
    return true;
}

long g_computed = 0;

StoreContext current_context(DayNumber market) {
    StoreContext c;
    c.market = market;
    c.data_path = system_settings.data_path;
    c.data_folder = dos_host_path(c.data_path);
    c.holidays = holiday_table;
    c.plot_height = report_price_height();
    c.generation = price_data_generation();
    c.file_changes = dos_change_count();
    return c;
}

}  // namespace

SecurityRating rate_security(History& h, const char* ticker, DayNumber market) {
    SecurityRating r;
    DayNumber first = 0, last = 0;
    char name[PRICE_NAME_WIDTH + 1] = {};
    r.load_result = load_history(h, ticker, market, first, last, name, ANALYSIS_DAYS, report_price_height());
    if (r.load_result != LOAD_OK) return r;
    r.loaded = true;
    r.first = first;
    r.last = last;
    run_standard_indicators(h);
    const Posterior p = expert_rating(h, LAST_DAY);
    r.up = p.up;
    r.neutral = p.neutral;
    r.down = p.down;
    r.change_20 = price_change(h, 20);
    r.change_125 = price_change(h, 125);
    r.net_volume_pct = h.net_volume_pct[LAST_DAY];
    r.accumulation_pct = h.accumulation_pct[LAST_DAY];
    r.rsi = h.rsi[LAST_DAY];
    r.close = h.close[LAST_DAY];
    r.action = rated_action_signal(h, LAST_DAY, signal_search_days(first, last));
    return r;
}

int signal_search_days(DayNumber first, DayNumber last) {
    const int span = last - first;
    return span > 9 ? 10 : span;
}

void begin_security_ratings(DayNumber market) {
    const StoreContext now = current_context(market);
    if (g_store.valid && g_store.context.same_as(now)) return;
    g_store.ratings.clear();
    g_store.context = now;
    g_store.valid = true;
}

SecurityRating shared_security_rating(const char* ticker, DayNumber market) {
    if (!g_store.valid || g_store.context.market != market ||
        g_store.context.generation != price_data_generation() ||
        g_store.context.file_changes != dos_change_count())
        begin_security_ratings(market);
    uint64_t key = 0;
    const bool storable = packed_ticker(ticker, key);
    if (storable) {
        auto it = g_store.ratings.find(key);
        if (it != g_store.ratings.end()) return it->second;
    }
    // Zeroed, so the positions no computation writes read 0 for every security alike.
    History h{};
    const SecurityRating rated = rate_security(h, ticker, market);
    ++g_computed;
    if (storable) g_store.ratings.emplace(key, rated);
    return rated;
}

void forget_security_ratings() {
    g_store.ratings.clear();
    g_store.valid = false;
}

long security_ratings_computed() { return g_computed; }

}  // namespace tw
