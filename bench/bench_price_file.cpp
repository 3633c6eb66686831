// bench-libs: tw_storage tw_platform
// Reading one security's analysis window: 166 consecutive trading days through the
// one-block read cache, as the history loader does for every security of a run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/dos.h"
#include "storage/price_file.h"

namespace {

constexpr tw::DayNumber FIRST = 3290;  // a Monday
constexpr int YEARS_OF_DAYS = 2 * 365;

struct Home {
    std::string path;
    Home() {
        char pattern[] = "/tmp/twbench-price-XXXXXX";
        if (!::mkdtemp(pattern)) std::abort();
        path = pattern;
        tw::dos_set_drive('C', path);
        tw::holiday_table = {};
        int h = tw::create_price_file("C:\\", "IBM", "Bench Security", FIRST, 'S', "NY", "", 'N');
        if (h < 0) std::abort();
        for (int d = 0; d < YEARS_OF_DAYS; ++d) {
            auto day = static_cast<tw::DayNumber>(FIRST + d);
            if (!tw::is_trading_day(day)) continue;
            float p = 50.0f + static_cast<float>(d % 40) / 4.0f;
            tw::write_day_buffered(h, FIRST, day, tw::DayRecord{p + 1, p - 1, p, 1000 + d});
        }
        if (tw::flush_price_file(h) != 0) std::abort();
    }
    ~Home() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

Home& home() {
    static Home h;
    return h;
}

// The 166 trading days ending at the file's last date, oldest first.
void read_window(int handle, tw::DayNumber last, benchmark::State& state) {
    tw::DayNumber day = last;
    tw::DayNumber days[166];
    for (int i = 165; i >= 0; --i) {
        while (!tw::is_trading_day(day)) --day;
        days[i] = day--;
    }
    tw::DayRecord rec;
    double sum = 0;
    tw::read_day_record(false, 0, FIRST, 0, rec);  // a new security: reset the cache
    for (tw::DayNumber d : days) {
        if (tw::read_day_record(false, handle, FIRST, d, rec) != 1) state.SkipWithError("read failed");
        sum += rec.close;
    }
    benchmark::DoNotOptimize(sum);
}

// Open, read the window, close: the whole per-security cost of the loader's file work.
void BM_ReadWindowWithOpen(benchmark::State& state) {
    home();
    tw::PriceHeader header;
    for (auto _ : state) {
        int h = tw::open_price_file("C:\\IBM", &header);
        if (h < 0) {
            state.SkipWithError("open failed");
            break;
        }
        read_window(h, header.last_date, state);
        tw::dos_close(h);
    }
    state.SetItemsProcessed(state.iterations() * 166);
}
BENCHMARK(BM_ReadWindowWithOpen);

// The window alone on an open file.
void BM_ReadWindow(benchmark::State& state) {
    home();
    tw::PriceHeader header;
    int h = tw::open_price_file("C:\\IBM", &header);
    if (h < 0) {
        state.SkipWithError("open failed");
        return;
    }
    for (auto _ : state) read_window(h, header.last_date, state);
    tw::dos_close(h);
    state.SetItemsProcessed(state.iterations() * 166);
}
BENCHMARK(BM_ReadWindow);

}  // namespace

BENCHMARK_MAIN();
