#pragma once
// A small security database for the report tests: a security list and price files
// written through the price-file writer from day records made by formula, in a
// temporary home's C:\ORV\DATA\.
//
// The list (key order): ALPHA, BETA, BLANKY, DELTA, ECHO, FOXT, GHOST, GOLF, HOTEL,
// INACT, KILO, LIMA, MIKE, NOVBND, TWINA, TWINB. GHOST is active with no price file and
// BLANKY has a file whose first and last dates are equal (both are skipped); INACT is
// inactive and NOVBND a bond (neither is analysed); TWINA and TWINB carry the same days
// (their ratings and changes tie everywhere). No security is in the group "SP".
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "storage/calendar.h"
#include "storage/keyed_file.h"
#include "storage/price_file.h"
#include "storage/records.h"
#include "storage/system_parameters.h"

namespace tw::testing {

struct FixtureSecurity {
    const char* ticker;
    const char* name;
    const char* type;
    const char* group;
    const char* options;
    const char* status;
    int shape;  // price series; -1 none written; -2 a file with a single day
};

inline const std::vector<FixtureSecurity>& fixture_securities() {
    static const std::vector<FixtureSecurity> list = {
        {"ALPHA", "Alpha Industries", "S", "DJ", "Y", "A", 0},
        {"BETA", "Beta Mining", "S", "CO", "N", "A", 1},
        {"BLANKY", "Blank Year Holdings", "S", "CO", "N", "A", -2},
        {"DELTA", "Delta Air Freight", "S", "DJ", "N", "A", 2},
        {"ECHO", "Echo Broadcasting", "S", "CO", "Y", "A", 3},
        {"FOXT", "Fox Textiles", "S", "DJ", "Y", "A", 4},
        {"GHOST", "Ghost Town Realty", "S", "CO", "N", "A", -1},
        {"GOLF", "Golf Index", "P", "CO", "N", "A", 5},
        {"HOTEL", "Hotel Properties", "S", "DJ", "N", "A", 6},
        {"INACT", "Inactive Corp", "S", "CO", "N", "I", 7},
        {"KILO", "Kilo Chemicals", "S", "CO", "Y", "A", 8},
        {"LIMA", "Lima Foods", "S", "DJ", "N", "A", 9},
        {"MIKE", "Mike Motors", "S", "CO", "N", "A", 10},
        {"NOVBND", "Nova Bond Fund", "B", "CO", "N", "A", 11},
        {"TWINA", "Twin Alpha Shares", "S", "CO", "N", "A", 12},
        {"TWINB", "Twin Beta Shares", "S", "CO", "N", "A", 12},
    };
    return list;
}

// The close of series `shape` on trading day i (0 the oldest): a trend with two waves
// whose lengths and sizes depend on the shape.
inline double fixture_close(int shape, int i) {
    const double base = 10.0 + 7.0 * shape;
    const double trend = (shape % 3 - 1) * 0.0015 * (1 + shape % 4);
    const double wave1 = 0.08 + 0.01 * (shape % 5);
    const double period1 = 9.0 + 2.5 * shape;
    const double wave2 = 0.03 + 0.005 * (shape % 3);
    const double period2 = 4.0 + shape % 4;
    return base * std::exp(trend * i) *
           (1.0 + wave1 * std::sin(i / period1 + shape) + wave2 * std::sin(i / period2 + 2 * shape));
}

// The ten-thousandths the golden printouts were made from: each float cut (not rounded)
// to the ten-thousandth below, so the stored bytes stay those of the first fixture.
inline FixedUnits fixture_units(float price) {
    const long double v = price;
    const int whole = static_cast<int>(v);
    return whole * FIXED_UNITS_PER_ONE + static_cast<int>((v - whole) * 10000.0L);
}

inline DayRecord fixture_day(int shape, int i) {
    const double close = fixture_close(shape, i);
    const double previous = i > 0 ? fixture_close(shape, i - 1) : close;
    DayRecord r;
    set_day_price(r, DayPrice::close, fixture_units(static_cast<float>(close)));
    set_day_price(r, DayPrice::high, fixture_units(static_cast<float>(close * (1.012 + 0.002 * (i % 3)))));
    set_day_price(r, DayPrice::low, fixture_units(static_cast<float>(close * (0.988 - 0.002 * (i % 4)))));
    // Volume heavier on up days for the even shapes, on down days for the odd ones.
    const bool up = close >= previous;
    const bool heavy = (shape % 2 == 0) ? up : !up;
    r.volume = static_cast<int32_t>(800 + 40 * shape + (heavy ? 700 : 150) + 37 * (i % 7));
    return r;
}

// Writes the security list and the price files: `days` trading days ending on `last`.
inline void write_fixture(DayNumber last, int days = 300) {
    system_settings.data_path = "C:\\ORV\\DATA\\";
    dos_make_directory("C:\\ORV");
    dos_make_directory("C:\\ORV\\DATA");
    std::vector<DayNumber> dates;
    for (int d = last; static_cast<int>(dates.size()) < days; --d)
        if (is_trading_day(static_cast<DayNumber>(d))) dates.insert(dates.begin(), static_cast<DayNumber>(d));

    char base[KEYED_MAX_KEY + 1];
    std::snprintf(base, sizeof base, "%s", security_list_base_name(system_settings.data_path).c_str());
    keyed_file_command('O', base, sizeof base, 0, nullptr, nullptr, keyed_field_map, 0);
    // Stored in reverse so that key order differs from the order of storing.
    const auto& list = fixture_securities();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        SecurityRecord r;
        std::snprintf(r.ticker, sizeof r.ticker, "%s", it->ticker);
        std::snprintf(r.name, sizeof r.name, "%s", it->name);
        std::snprintf(r.type, sizeof r.type, "%s", it->type);
        std::snprintf(r.market, sizeof r.market, "%s", "NY");
        std::snprintf(r.group, sizeof r.group, "%s", it->group);
        std::snprintf(r.options, sizeof r.options, "%s", it->options);
        std::snprintf(r.status, sizeof r.status, "%s", it->status);
        std::snprintf(r.first_date, sizeof r.first_date, "%s", format_date_text(dates.front()));
        char key[KEYED_MAX_KEY + 1];
        std::snprintf(key, sizeof key, "%s", it->ticker);
        security_list_command('S', key, sizeof key, r);
    }
    char none[2] = {};
    keyed_file_command('C', none, sizeof none, 0, nullptr, nullptr, keyed_field_map, 0);

    for (const FixtureSecurity& s : list) {
        if (s.shape == -1) continue;
        if (s.shape == -2) {
            int h = create_price_file(system_settings.data_path, s.ticker, s.name, dates.back(), s.type[0], "NY",
                                      s.group, s.options[0]);
            write_day_buffered(h, dates.back(), dates.back(), fixture_day(0, 0));
            flush_price_file(h);
            continue;
        }
        int h = create_price_file(system_settings.data_path, s.ticker, s.name, dates.front(), s.type[0], "NY",
                                  s.group, s.options[0]);
        for (size_t i = 0; i < dates.size(); ++i)
            write_day_buffered(h, dates.front(), dates[i], fixture_day(s.shape, static_cast<int>(i)));
        flush_price_file(h);
    }
    reset_price_cache();
}

}  // namespace tw::testing
