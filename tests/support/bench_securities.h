#pragma once
// Folders of generated securities for the benchmarks: price files filled with a seeded
// random walk, so every run measures the same data. Header-only, since it needs
// tw_storage and Google Benchmark, which tw_testsupport does not link.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "storage/calendar.h"
#include "storage/price_file.h"

namespace tw::testing {

// Creates the price file of `ticker` ("Bench Security", a stock of market "NY" in
// `group`) and writes a day for every trading day of the `calendar_days` days from
// `first`: the close walks from `close8` eighths by -5..+5 eighths a day (never below 5),
// high and low lie up to 4/8 around it, the volume is 200 to 5,199. `seed` carries the
// generator from one security to the next. Returns the last day written; aborts when the
// file cannot be written, as a benchmark without its data measures nothing.
inline DayNumber write_random_walk_prices(const std::string& data_path, const std::string& ticker,
                                          const char* group, DayNumber first, int calendar_days, int close8,
                                          uint32_t& seed) {
    int h = create_price_file(data_path, ticker, "Bench Security", first, 'S', "NY", group, 'N');
    if (h < 0) std::abort();
    DayNumber last = 0;
    for (int d = 0; d < calendar_days; ++d) {
        auto day = static_cast<DayNumber>(first + d);
        if (!is_trading_day(day)) continue;
        seed = seed * 1103515245u + 12345u;
        uint32_t r = seed >> 8;
        close8 += static_cast<int>(r % 11) - 5;
        if (close8 < 40) close8 = 40;
        float c = static_cast<float>(close8 / 8.0);
        DayRecord rec{c + static_cast<float>(r % 5) / 8.0f, c - static_cast<float>((r >> 4) % 5) / 8.0f, c,
                      static_cast<int32_t>(200 + (r >> 8) % 5000)};
        write_day_buffered(h, first, day, rec);
        last = day;
    }
    if (flush_price_file(h) != 0) std::abort();
    return last;
}

// The benchmark's time per security of a run over `securities` of them.
inline void count_per_security(benchmark::State& state, int securities) {
    state.counters["per_security"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * securities,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace tw::testing
