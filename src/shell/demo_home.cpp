// The demo home.
#include "shell/demo_home.h"

#include <cstdio>

#include "demo/demogen.h"
#include "maintenance/price_notation_setting.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "shell/parameters.h"
#include "shell/shell.h"
#include "storage/calendar.h"
#include "storage/system_parameters.h"

namespace tw {

namespace {

bool g_demo = false;
constexpr int DEMO_DAYS = 520;  // two years of trading days
constexpr uint32_t DEMO_SEED = 1987;

// The n-th given weekday of a month (n = -1: the last one).
DayNumber nth_weekday(int year, int month, int wanted, int n) {
    if (n > 0) {
        DayNumber d = day_number_of(year, month, 1);
        while (plain_weekday(d) != wanted) ++d;
        return static_cast<DayNumber>(d + 7 * (n - 1));
    }
    DayNumber d = static_cast<DayNumber>(
        day_number_of(month == 12 ? year + 1 : year, month == 12 ? 1 : month + 1, 1) - 1);
    while (plain_weekday(d) != wanted) --d;
    return d;
}

// A fixed-date holiday on a weekend is kept on the Friday before or the Monday after.
DayNumber observed(DayNumber d) {
    if (plain_weekday(d) == 5) return static_cast<DayNumber>(d - 1);
    if (plain_weekday(d) == 6) return static_cast<DayNumber>(d + 1);
    return d;
}

DayNumber good_friday(int year) {
    // Gregorian Easter Sunday (the anonymous algorithm), less two days.
    const int a = year % 19, b = year / 100, c = year % 100, d = b / 4, e = b % 4;
    const int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int month = (h + l - 7 * m + 114) / 31, day = (h + l - 7 * m + 114) % 31 + 1;
    return static_cast<DayNumber>(day_number_of(year, month, day) - 2);
}

}  // namespace

void exchange_holidays(int year, DayNumber* slots) {
    DayNumber new_year = day_number_of(year, 1, 1);
    // On a Sunday it is kept on the Monday; on a Saturday it is not moved back a year.
    if (plain_weekday(new_year) == 6) ++new_year;
    slots[0] = new_year;
    slots[1] = nth_weekday(year, 2, 0, 3);  // Washington's Birthday: third Monday
    slots[2] = good_friday(year);
    slots[3] = nth_weekday(year, 5, 0, -1);  // Memorial Day: last Monday
    slots[4] = observed(day_number_of(year, 7, 4));
    slots[5] = nth_weekday(year, 9, 0, 1);   // Labor Day: first Monday
    slots[6] = nth_weekday(year, 11, 3, 4);  // Thanksgiving: fourth Thursday
    slots[7] = observed(day_number_of(year, 12, 25));
    slots[8] = 0;
    slots[9] = 0;
}

void set_demo_run(bool demo) { g_demo = demo; }
bool demo_run() { return g_demo; }

// The parameters of a new demo home (below).
static void write_demo_parameters();

// The inbox of a new demo home: the day after `last` for every security still traded.
// A file already there is left as it is. Start-up has made the inbox folder.
static void write_demo_inbox(DayNumber last) {
    for (const DemoFile& file : demo_inbox_files(last, DEMO_DAYS, DEMO_SEED)) {
        const std::string name = std::string(INBOX_FOLDER) + file.name;
        if (dos_file_exists(name)) continue;
        const int handle = dos_create_truncate(name);
        if (handle < 0) continue;
        dos_write(handle, file.bytes.data(), static_cast<long>(file.bytes.size()));
        dos_close(handle);
    }
}

void prepare_demo_home() {
    if (!dos_file_exists(SYSTEM_PARAMETERS_FILE)) write_demo_parameters();
    // The database: about 50 securities with two years of days up to the market date.
    SystemParameters params;
    if (read_system_parameters(params) != 0) return;
    std::string data_path = params.text[SP_DATA_PATH];
    if (data_path.empty()) return;
    if (data_path.back() != '\\') data_path += '\\';
    if (dos_file_exists(data_path + "SECLIST.IDX")) return;
    const HolidayTable saved = holiday_table;
    for (int i = 0; i < HOLIDAY_SLOTS; ++i) holiday_table.day[i] = params.holidays[i];
    // Make the folders of the path one by one.
    for (size_t at = data_path.find('\\', 3); at != std::string::npos; at = data_path.find('\\', at + 1)) {
        const std::string folder = data_path.substr(0, at + 1);
        if (!dos_directory_exists(folder)) dos_make_directory(folder);
    }
    // The data end one trading day before today's: the inbox holds today's, so that a
    // Telephone Update brings in a new day at once.
    const DayNumber today = previous_trading_day_or_same(market_date);
    const DayNumber last = previous_trading_day_or_same(static_cast<DayNumber>(today - 1));
    generate_demo_data(data_path, last, DEMO_DAYS, DEMO_SEED);
    write_demo_inbox(last);
    if (!dos_file_exists(data_path + "ACCLIST.IDX")) generate_demo_portfolio(data_path, last);
    // The communication log starts empty: it holds only runs the data update made here.
    // The demo's prices are decimal, so its home shows them in decimal notation (unless
    // the home already says otherwise).
    // A settings file that cannot be written leaves the demo in fractions, the default.
    HomeSettings settings;
    if (load_home_settings(settings) && !settings.has(PRICES_SETTING))
        (void)save_home_price_notation(PriceNotation::decimal);
    holiday_table = saved;
}

static void write_demo_parameters() {
    install_parameter_hooks(startup_video_mode);
    SystemParameters params = default_system_parameters();
    // The holidays of the year the demo runs in (the next year once its Christmas is
    // past), so the start does not report outdated holidays.
    const ClockDate today = clock_today();
    int year = today.year;
    if (today.month == 12 && today.day > 25) ++year;
    if (year > 2068) year = 2068;
    exchange_holidays(year, params.holidays);
    // Placeholders for the CSV data source, which dials nothing and needs no account:
    // with them the Telephone Update items pass the settings check at once.
    std::snprintf(params.text[SP_PHONE], sizeof params.text[SP_PHONE], "%s", "CSV INBOX");
    std::snprintf(params.text[SP_HALE_USER], sizeof params.text[SP_HALE_USER], "%s", "CSV");
    std::snprintf(params.text[SP_DOW_JONES_PASSWORD], sizeof params.text[SP_DOW_JONES_PASSWORD], "%s", "CSV");
    save_system_parameters(params);
}

}  // namespace tw
