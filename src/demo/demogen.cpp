// The demo database generator.
#include "demo/demogen.h"

#include <cmath>
#include <cstdio>
#include <random>

#include "platform/dos.h"
#include "portfolio/portfolio_update.h"
#include "portfolio/stop_loss.h"
#include "portfolio/transaction_file.h"
#include "storage/keyed_file.h"
#include "storage/price_file.h"
#include "storage/records.h"

namespace tw {

namespace {

// A small portable generator: the same numbers on every machine and library.
struct Random {
    // The standard fixes the output sequence of mt19937 but not that of the library's
    // distributions, so uniform and normal are worked out here.
    std::mt19937 engine;
    explicit Random(uint32_t seed) : engine(seed) {}
    // The shift leaves 27 bits and the divisor is 2^27, so the quotient is exact in a double and
    // stays below 1.
    double uniform() { return (engine() >> 5) * (1.0 / 134217728.0); }  // [0, 1)
    // Box-Muller transform: two uniform draws make one value with mean 0 and deviation 1. The
    // draws sit in separate statements, so their order is fixed.
    double normal() {
        double u = uniform();
        // Only a draw of exactly 0 is affected, as the next possible value is 2^-27. It keeps log
        // finite and bounds the result to about 7.4 either way.
        if (u < 1e-12) u = 1e-12;
        return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * uniform());
    }
};

// FNV-1a over the bytes, wrapping modulo 2^32. It gives each ticker its own seed, so adding a
// security doesn't disturb the price series of the others. The cast to uint8_t keeps a negative
// char from being sign-extended into the hash.
uint32_t ticker_hash(const std::string& ticker) {
    uint32_t h = 2166136261u;
    for (char c : ticker) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return h;
}

}  // namespace

std::vector<DemoSecurity> demo_securities() {
    struct Row {
        const char* ticker;
        const char* name;
        char type;
        const char* market;
        const char* group;
    };
    // The order of the rows matters: it decides which stocks get options, which securities receive
    // a file of their own in demo_inbox_files, and the entry day, side and quantity of the trades
    // in generate_demo_portfolio.
    static const Row ROWS[] = {
        {"ALDN", "Alden Machine Works", 'S', "NY", "DJ"},
        {"BRKW", "Brookway Railroad", 'S', "NY", "DJ"},
        {"CALV", "Calvert Chemical", 'S', "NY", "DJ"},
        {"DNMR", "Danmore Steel", 'S', "NY", "DJ"},
        {"ELGN", "Elgin Electric", 'S', "NY", "DJ"},
        {"FAIR", "Fairhaven Foods", 'S', "NY", "DJ"},
        {"GLNT", "Glenthorn Oil", 'S', "NY", "DJ"},
        {"HRTF", "Hartford Glass", 'S', "NY", "DJ"},
        {"IVRY", "Ivory Soap Works", 'S', "NY", "DJ"},
        {"JSPR", "Jasper Tobacco", 'S', "NY", "DJ"},
        {"KNLY", "Kenley Aircraft", 'S', "NY", "DJ"},
        {"LMBR", "Lambert Paper", 'S', "NY", "DJ"},
        {"MRDN", "Meridian Telephone", 'S', "NY", "DJ"},
        {"NRTH", "Northgate Motors", 'S', "NY", "DJ"},
        {"OKMT", "Oakmont Tire", 'S', "NY", "DJ"},
        {"PLMR", "Palmer Drug", 'S', "NY", "DJ"},
        {"QNCY", "Quincy Mining", 'S', "NY", "DJ"},
        {"RDGW", "Ridgeway Stores", 'S', "NY", "DJ"},
        {"STRL", "Sterling Aluminum", 'S', "NY", "DJ"},
        {"TRNT", "Trenton Harvester", 'S', "NY", "DJ"},
        {"ARCL", "Arcola Software", 'S', "OT", "SP"},
        {"BYTE", "Bytewell Systems", 'S', "OT", "SP"},
        {"CRSN", "Carson Biotech", 'S', "OT", "SP"},
        {"DLTA", "Delta Optics", 'S', "AM", "SP"},
        {"EMBR", "Ember Semiconductor", 'S', "OT", "SP"},
        {"FLUX", "Flux Networks", 'S', "OT", "SP"},
        {"GRID", "Gridline Power", 'S', "AM", "SP"},
        {"HELX", "Helix Genetics", 'S', "OT", "SP"},
        {"ION", "Ion Batteries", 'S', "OT", "SP"},
        {"JOLT", "Jolt Energy Drinks", 'S', "AM", "SP"},
        {"KITE", "Kite Aerospace", 'S', "NY", ""},
        {"LARK", "Lark Apparel", 'S', "NY", ""},
        {"MOSS", "Mossbank Savings", 'S', "NY", ""},
        {"NOVA", "Nova Instruments", 'S', "AM", ""},
        {"ORCH", "Orchard Growers", 'S', "NY", ""},
        {"PIKE", "Pike Shipping", 'S', "NY", ""},
        {"QUIL", "Quill Publishing", 'S', "OT", ""},
        {"RAVN", "Raven Security", 'S', "NY", ""},
        {"SAGE", "Sage Health Care", 'S', "NY", ""},
        {"TIDE", "Tidewater Utilities", 'S', "NY", ""},
        {"UMBR", "Umber Paints", 'S', "AM", ""},
        {"VALE", "Valewood Homes", 'S', "NY", ""},
        {"WREN", "Wren Toys", 'S', "OT", ""},
        {"YARD", "Yardley Hardware", 'S', "NY", ""},
        {"ZEPH", "Zephyr Airlines", 'S', "NY", ""},
        {"BLU-B", "Bluestone Class B", 'S', "NY", ""},
        {"INDU", "Industrial Average", 'P', "", "DJ"},
        {"COMP", "Composite Index", 'P', "", ""},
        {"TRAN", "Transportation Average", 'P', "", ""},
        {"UTIL", "Utility Average", 'P', "", ""},
    };
    std::vector<DemoSecurity> list;
    int k = 0;
    for (const Row& r : ROWS) {
        DemoSecurity s;
        s.ticker = r.ticker;
        s.name = r.name;
        s.type = r.type;
        s.market = r.market;
        s.group = r.group;
        // k counts rows from 0, so rows 0 and 1 have options, row 2 has none, and so on. Type 'P'
        // rows have none whatever their position.
        s.options = (r.type == 'S' && k % 3 != 2) ? 'Y' : 'N';
        // A few inactive securities: their data stop before the market date.
        s.status = (s.ticker == "PIKE" || s.ticker == "WREN" || s.ticker == "UMBR") ? 'I' : 'A';
        list.push_back(s);
        ++k;
    }
    return list;
}

// A random walk in trends of varying length. Random numbers are drawn day by day and none depends
// on `last`, so a later `last` only appends days to the same series. demo_inbox_files relies on
// this to continue the series that generate_demo_data has written. Inserting or removing a draw
// changes every day after it.
std::vector<DemoDay> demo_series(const std::string& ticker, uint32_t seed, DayNumber first, DayNumber last,
                                 double start_price, double base_volume) {
    Random rng(seed ^ ticker_hash(ticker));
    std::vector<DemoDay> days;
    double price = start_price;
    double drift = 0, volatility = 0.015;
    int regime_left = 0;
    // Counted in an int, so stepping past `last` can't overflow a narrower DayNumber.
    for (int d = first; d <= last; ++d) {
        const DayNumber day = static_cast<DayNumber>(d);
        if (!is_trading_day(day)) continue;
        if (regime_left <= 0) {
            // A new trend: up, down or sideways, often against the one before (reversal).
            const double pick = rng.uniform();
            // Daily drift of 0.08% to 0.33%, applied as a logarithmic change.
            const double strength = 0.0008 + 0.0025 * rng.uniform();
            drift = pick < 0.4 ? strength : pick < 0.8 ? -strength : 0.0;
            if (drift != 0 && rng.uniform() < 0.3) drift = -drift;
            volatility = 0.008 + 0.02 * rng.uniform();
            // A trend lasts 15 to 84 trading days. The count starts at 0, so the first trading day
            // picks a trend before anything else is drawn.
            regime_left = 15 + static_cast<int>(rng.uniform() * 70);
        }
        --regime_left;
        // About one day in 40 opens with a jump of 3% to 9% in either direction; the others open
        // near the last close, within a fraction of the current volatility.
        const double open_gap = rng.uniform() < 0.025
                                    ? (rng.uniform() < 0.5 ? -1 : 1) * (0.03 + 0.06 * rng.uniform())
                                    : volatility * 0.3 * rng.normal();
        // Multiplying by an exponential keeps the price above 0 however large the fall, which the
        // logarithm taken for the volume needs.
        const double open = price * std::exp(open_gap);
        const double move = drift + volatility * rng.normal();
        double close = open * std::exp(move);
        // The spread is never negative, so high stays at or above both open and close, and low at
        // or below both.
        const double spread = std::abs(volatility * rng.normal()) * 0.8 + volatility * 0.3;
        double high = std::max(open, close) * (1 + spread * rng.uniform());
        double low = std::min(open, close) * (1 - spread * rng.uniform());
        // Keep prices in the range a price file holds and above a few cents.
        if (close < 0.5) {
            close = 0.5;
            high = std::max(high, close);
            low = std::min(low, close);
        }
        // One factor for all three keeps close between low and high: a high of 40,000 with a close
        // of 36,000 becomes 30,000 and 27,000.
        if (high > 30000) {
            const double f = 30000 / high;
            high *= f;
            low *= f;
            close *= f;
        }
        // Taken while `price` is still the previous close. Volume grows with the size of the move,
        // up or down: a change of 0.04 doubles it, and an opening jump adds another 1.5 times the
        // base, since every jump is at least 0.03.
        const double change = std::abs(std::log(close / price));
        double volume = base_volume * (0.6 + 0.4 * std::exp(0.3 * rng.normal())) *
                        (1 + 25 * change + (std::abs(open_gap) > 0.025 ? 1.5 : 0));
        days.push_back({day, open, high, low, close, volume});
        price = close;
    }
    return days;
}

// Steps back from `last` until `count` trading days are covered, or the earliest market date is
// near. `last` is counted as the first of them without a test, so a count of 1 or less returns
// `last` itself. With a count of 3 it goes back past two earlier trading days.
DayNumber demo_first_day(DayNumber last, int count) {
    DayNumber first = last;
    for (int n = 1; n < count && first > EARLIEST_MARKET_DATE + 1;) {
        --first;
        if (is_trading_day(first)) ++n;
    }
    return first;
}

namespace {

// The days of one security of the demo list from `first` to `end`.
std::vector<DemoDay> security_days(const DemoSecurity& s, uint32_t seed, DayNumber first, DayNumber end) {
    // A second generator with its own seed picks the starting price and volume, so these draws
    // take nothing from the series. Both callers get the same start for the same seed and ticker,
    // which keeps their series identical.
    Random pick(seed ^ ticker_hash(s.ticker) ^ 0x9e3779b9u);
    const bool index = s.type == 'P';
    // Stocks start between 8 and 98, indexes between 800 and 2800.
    const double start = index ? 800 + 2000 * pick.uniform() : 8 + 90 * pick.uniform();
    const double volume = index ? 8e7 : 2e5 + 3e6 * pick.uniform();
    return demo_series(s.ticker, seed, first, end, start, volume);
}

}  // namespace

// Writes one price file per security and enters each in the security list. Returns how many were
// entered, or -1 when the list can't be opened. A security that fails on the way is skipped and
// not counted, and the rest still go ahead.
int generate_demo_data(const std::string& data_path, DayNumber last, int count, uint32_t seed) {
    const DayNumber first = demo_first_day(last, count);
    const std::vector<DemoSecurity> list = demo_securities();
    char key[128];
    SecurityRecord record;
    std::snprintf(key, sizeof key, "%s", security_list_base_name(data_path).c_str());
    // Opened and closed once up front, so an unavailable list ends the run before any price file
    // is created.
    if (security_list_command('O', key, sizeof key, record) < 0) return -1;
    security_list_command('C', key, sizeof key, record);

    int written = 0;
    for (const DemoSecurity& s : list) {
        DayNumber end = last;
        // Inactive securities stop 90 calendar days early. When the whole history is shorter than
        // that, the series is empty and the security is left out.
        if (s.status == 'I') end = static_cast<DayNumber>(last - 90);
        const std::vector<DemoDay> days = security_days(s, seed, first, end);
        if (days.empty()) continue;
        const int handle = create_price_file(data_path, s.ticker, s.name, days.front().day, s.type, s.market,
                                             s.group, s.options);
        if (handle < 0) continue;
        for (const DemoDay& d : days) {
            DayRecord r;
            r.high = static_cast<float>(d.high);
            r.low = static_cast<float>(d.low);
            r.close = static_cast<float>(d.close);
            // Volume goes into the file in hundreds: 80,000,000 becomes 800,000. The cap applies
            // after the division.
            r.volume = static_cast<int32_t>(std::min(d.volume / 100.0, 16777215.0));
            write_day_buffered(handle, days.front().day, d.day, r);
        }
        // The days were written through a buffer, so the file counts as complete only after a
        // successful flush. Until then the security isn't entered in the list.
        if (flush_price_file(handle) != 0) continue;

        SecurityRecord r;
        std::snprintf(r.ticker, sizeof r.ticker, "%s", s.ticker.c_str());
        std::snprintf(r.name, sizeof r.name, "%s", s.name.c_str());
        r.type[0] = s.type;
        std::snprintf(r.market, sizeof r.market, "%s", s.market.c_str());
        std::snprintf(r.group, sizeof r.group, "%s", s.group.c_str());
        r.options[0] = s.options;
        r.status[0] = s.status;
        std::snprintf(r.first_date, sizeof r.first_date, "%s", format_date_text(days.front().day));
        // create_price_file is given no status, so a security that isn't active needs its header
        // rewritten. The texts come from the list record, so that header and list agree even where
        // a text was cut to its field.
        if (s.status != 'A') {
            PriceHeader texts;
            std::snprintf(texts.ticker, sizeof texts.ticker, "%s", r.ticker);
            std::snprintf(texts.name, sizeof texts.name, "%s", r.name);
            texts.type_code = s.type;
            std::snprintf(texts.market, sizeof texts.market, "%s", r.market);
            std::snprintf(texts.group, sizeof texts.group, "%s", r.group);
            texts.options = s.options;
            texts.status = s.status;
            std::snprintf(texts.first_date_text, sizeof texts.first_date_text, "%s", r.first_date);
            update_price_header(data_path + s.ticker, texts);
        }
        // The same buffer carries the list name for 'O' and the ticker for 'S', so it has to be
        // filled again before each of them.
        std::snprintf(key, sizeof key, "%s", security_list_base_name(data_path).c_str());
        if (security_list_command('O', key, sizeof key, r) < 0) continue;
        std::snprintf(key, sizeof key, "%s", s.ticker.c_str());
        if (security_list_command('S', key, sizeof key, r) >= 0) ++written;
        security_list_command('C', key, sizeof key, r);
    }
    return written;
}

namespace {

std::string price_text(double value, bool decimal_comma) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    std::string out = text;
    // With a decimal comma 12.5 becomes 12,5000, which is only usable where the columns are
    // separated by something else.
    if (decimal_comma) {
        for (char& c : out) c = c == '.' ? ',' : c;
    }
    return out;
}

// The three percentages are kept as text because they go into the account record as they stand;
// generate_demo_portfolio converts the same texts with protect_fraction for its own decisions.
struct DemoAccount {
    const char* code;
    const char* description;
    const char* broker;
    const char* principal;
    const char* profit;
    const char* trigger;
    int positions;
};

// The positions add up to 12, matching the limits of 4 acting and 8 holding trades in
// generate_demo_portfolio. More positions here would stay unfilled unless those limits rise too.
const DemoAccount DEMO_ACCOUNTS[2] = {
    {"GROW", "Growth stocks", "First Street Brokerage", "90", "50", "10", 7},
    {"IRA", "Retirement account", "Harbor Securities", "85", "60", "15", 5},
};

// The closes of a price file, trading day by trading day up to `last` (0 for a day
// without data), with the day of each.
bool demo_closes(const std::string& data_path, const std::string& ticker, DayNumber last,
                 std::vector<DayNumber>& days, std::vector<float>& closes) {
    // Appends to both vectors in step, so the caller passes them empty. Days without data keep
    // their place as 0, which lets an index difference count trading days. False means no file, no
    // days, or no close on the last day read.
    PriceHeader header;
    const int handle = open_price_file(data_path + ticker, &header);
    if (handle < 0) return false;
    for (DayNumber d = header.first_date; d <= last && d <= header.last_date; ++d) {
        if (!is_trading_day(d)) continue;
        days.push_back(d);
        closes.push_back(read_close(handle, header.first_date, d));
    }
    dos_close(handle);
    return !closes.empty() && closes.back() > 0;
}

}  // namespace

// Builds, in memory, import files holding the one trading day that follows the demo data. `last`,
// `count` and `seed` have to be those given to generate_demo_data; otherwise the new prices don't
// continue the stored ones.
std::vector<DemoFile> demo_inbox_files(DayNumber last, int count, uint32_t seed) {
    const DayNumber first = demo_first_day(last, count);
    DayNumber next = static_cast<DayNumber>(last + 1);
    while (!is_trading_day(next) && next < 32767) ++next;
    int month = 0, day = 0, year = 0;
    split_day_number(next, month, day, year);
    // split_day_number counts years from 1900.
    year += 1900;
    char iso[16], us[16], compact[16];
    // The remainders limit each number to its printed width, so the dates fit their buffers.
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", year % 10000, month % 100, day % 100);
    std::snprintf(us, sizeof us, "%02d/%02d/%04d", month % 100, day % 100, year % 10000);
    std::snprintf(compact, sizeof compact, "%04d%02d%02d", year % 10000, month % 100, day % 100);

    // Three files of one ticker each, in three of the layouts the import reads, then one
    // file with a Symbol column for every other security that is still traded.
    std::vector<DemoFile> files;
    DemoFile market{"MARKET.CSV", "Symbol,Date,Open,High,Low,Close,Volume\r\n"};
    for (const DemoSecurity& s : demo_securities()) {
        if (s.status != 'A') continue;
        // The whole series is generated again up to `next`, and only its last day is used. This
        // reaches the new day from the same random state as the stored history.
        const std::vector<DemoDay> days = security_days(s, seed, first, next);
        if (days.empty() || days.back().day != next) continue;
        const DemoDay& d = days.back();
        char volume[32];
        // Whole shares, rounded down, where the price file holds hundreds.
        std::snprintf(volume, sizeof volume, "%.0f", std::floor(d.volume));
        const auto row = [&](const char* date, const char* separator, bool comma) {
            const std::string sep = separator;
            return std::string(date) + sep + price_text(d.open, comma) + sep + price_text(d.high, comma) + sep +
                   price_text(d.low, comma) + sep + price_text(d.close, comma);
        };
        // The number of files so far picks the layout. It grows by one for each of the first three
        // securities that qualify and then stays at 3, so all later ones land in the shared file.
        switch (files.size()) {
            case 0:
                files.push_back({s.ticker + ".CSV", "Date,Open,High,Low,Close,Adj Close,Volume\r\n" +
                                                        row(iso, ",", false) + "," + price_text(d.close, false) +
                                                        "," + volume + "\r\n"});
                break;
            // Decimal commas here, hence the semicolons between columns.
            case 1:
                files.push_back({s.ticker + ".CSV", "Date;Open;High;Low;Close;Volume\r\n" + row(us, ";", true) +
                                                        ";" + volume + "\r\n"});
                break;
            case 2:
                files.push_back({s.ticker + ".CSV", "Date,Open,High,Low,Close,Volume\r\n" +
                                                        row(compact, ",", false) + "," + volume + "\r\n"});
                break;
            default: market.bytes += s.ticker + "," + row(iso, ",", false) + "," + volume + "\r\n";
        }
    }
    // Added after the loop because its growing count of rows must not shift the choice of layout.
    // It is present even if it holds nothing but the heading.
    files.push_back(market);
    return files;
}

// Creates the demo accounts, then fills their transaction files with open trades entered at past
// closes. It reads the price files, so generate_demo_data has to run first. Returns the number of
// trades stored, or -1 when the account list can't be opened or written.
int generate_demo_portfolio(const std::string& data_path, DayNumber last) {
    char key[128];
    AccountRecord account;
    std::snprintf(key, sizeof key, "%s", account_list_base_name(data_path).c_str());
    if (account_list_command('O', key, sizeof key, account) < 0) return -1;
    for (const DemoAccount& a : DEMO_ACCOUNTS) {
        // A fresh record, so nothing from the previous account is carried over.
        account = AccountRecord{};
        std::snprintf(account.code, sizeof account.code, "%s", a.code);
        std::snprintf(account.description, sizeof account.description, "%s", a.description);
        std::snprintf(account.broker, sizeof account.broker, "%s", a.broker);
        std::snprintf(account.principal_protect, sizeof account.principal_protect, "%s", a.principal);
        std::snprintf(account.profit_protect, sizeof account.profit_protect, "%s", a.profit);
        std::snprintf(account.protect_trigger, sizeof account.protect_trigger, "%s", a.trigger);
        std::snprintf(key, sizeof key, "%s", a.code);
        // The list is closed on this path too before giving up.
        if (account_list_command('S', key, sizeof key, account) < 0) {
            account_list_command('C', key, sizeof key, account);
            return -1;
        }
    }
    account_list_command('C', key, sizeof key, account);

    // Candidates in list order, each bought (or sold short, every third) some months
    // back; a few that call for action on the stop-loss display, the others holding.
    const std::vector<DemoSecurity> list = demo_securities();
    int written = 0, acting = 0, holding = 0;
    // Shared by both accounts, like the two counters above: the second account goes on where the
    // first stopped, so no security is traded twice.
    size_t candidate = 0;
    for (const DemoAccount& a : DEMO_ACCOUNTS) {
        TransactionFile file;
        if (!file.open(data_path, a.code)) continue;
        ProtectSettings settings;
        settings.principal_protect = protect_fraction(a.principal);
        settings.profit_protect = protect_fraction(a.profit);
        settings.protect_trigger = protect_fraction(a.trigger);
        int stored = 0;
        // The candidate advances on every pass, also when it is rejected. The account is done when
        // its positions are filled or the list runs out.
        for (; stored < a.positions && candidate < list.size(); ++candidate) {
            const DemoSecurity& s = list[candidate];
            if (s.type != 'S' || s.status != 'A') continue;
            std::vector<DayNumber> days;
            std::vector<float> closes;
            if (!demo_closes(data_path, s.ticker, last, days, closes)) continue;
            // Between 25 and 184 trading days back, spread by list position: candidate 5 gives 185
            // % 160 = 25, so 50 days.
            const int back = 25 + static_cast<int>((candidate * 37) % 160);
            if (static_cast<int>(closes.size()) <= back) continue;
            // Counted from the last close: with 264 closes and 50 days back the entry is at index
            // 213. The test above guarantees at least back + 1 closes, so the unsigned subtraction
            // can't wrap.
            const size_t at = closes.size() - 1 - static_cast<size_t>(back);
            if (closes[at] <= 0) continue;
            TransactionRecord r;
            r.trade_date = days[at];
            r.side = candidate % 3 == 2 ? 'S' : 'B';
            r.open_close = 'O';
            std::snprintf(r.ticker, sizeof r.ticker, "%s", s.ticker.c_str());
            r.quantity = 100 * (1 + static_cast<int>(candidate % 5));
            r.entry_price = closes[at];
            r.highest_price = r.lowest_price = closes[at];
            // Extremes of the close from the entry day on. Blank days have close 0, so the lowest
            // price needs the extra test; the highest can't be affected by them.
            for (size_t i = at; i < closes.size(); ++i) {
                if (closes[i] > r.highest_price) r.highest_price = closes[i];
                if (closes[i] > 0.1f && closes[i] < r.lowest_price) r.lowest_price = closes[i];
            }
            r.current_price = closes.back();
            r.price_date = days.back();
            r.status = 'A';
            // 200 shares at 50 cost floor(15 + 40) = 55. The record holds the fees times 100, here
            // 5500.
            const double fees = std::floor(15 + r.quantity * r.entry_price * 0.004);
            const EntryAmounts amounts = compute_amounts(r.side, r.quantity, r.entry_price, fees);
            r.amount = amounts.amount;
            r.fees = static_cast<uint32_t>(fees * 100);
            r.total = amounts.total;
            // Decided on the record as it will be read back from the file.
            uint8_t bytes[TRANSACTION_RECORD_LENGTH] = {};
            encode_transaction(r, bytes);
            decode_transaction(bytes, r);
            // The outcome decides which limit applies. Once 4 trades call for action, further ones
            // of that kind are passed over and the search goes on for holding ones, and the
            // reverse after 8.
            const bool act = stop_loss(r, settings).act;
            // Four positions at most call for action; the rest of the dozen hold.
            if (act ? acting >= 4 : holding >= 8) continue;
            // Keys follow the number of trades stored in this account. A failed store leaves that
            // number unchanged, so the next candidate takes the same key and the sequence has no
            // gap.
            if (file.store(transaction_key(FIRST_TRANSACTION_NUMBER + stored), bytes) == StoreResult::failed)
                continue;
            ++stored;
            ++written;
            (act ? acting : holding) += 1;
        }
        file.close();
    }
    return written;
}

// One line per day, oldest first, in the order of `days`. The adjusted close repeats the close,
// and lines end in a bare newline, unlike those of demo_inbox_files.
std::string demo_series_csv(const std::vector<DemoDay>& days) {
    std::string csv = "Date,Open,High,Low,Close,Adj Close,Volume\n";
    for (const DemoDay& d : days) {
        int m, dd, y;
        split_day_number(d.day, m, dd, y);
        char line[160];
        std::snprintf(line, sizeof line, "%04d-%02d-%02d,%.4f,%.4f,%.4f,%.4f,%.4f,%.0f\n", y + 1900, m, dd, d.open,
                      d.high, d.low, d.close, d.close, d.volume);
        csv += line;
    }
    return csv;
}

}  // namespace tw
