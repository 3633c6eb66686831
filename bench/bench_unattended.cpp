// bench-libs: tw_reports tw_analysis tw_graphics tw_tui tw_storage tw_platform
// The unattended run after a data update (the expert analysis printed, then the action
// list on the same job) over security lists of 1,000 and 10,000 on the headless back
// end, beside a loop in the same program that reads and rates each security once (load,
// indicators, the rating of the last day). The run shares one analysis per security
// between its two reports, so it should stay close to that loop.
#include <benchmark/benchmark.h>

#include <chrono>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysis/expert.h"
#include "analysis/history.h"
#include "graphics/printer.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "platform/printer_port.h"
#include "reports/action_list.h"
#include "reports/expert_analysis.h"
#include "reports/security_rating.h"
#include "storage/keyed_file.h"
#include "storage/price_file.h"
#include "storage/records.h"
#include "storage/system_parameters.h"
#include "support/bench_securities.h"
#include "tui/colours.h"

namespace {

constexpr tw::DayNumber FIRST = 3290;  // Monday 01/02/89
constexpr int CALENDAR_DAYS = 400;

struct Home {
    std::string path;
    std::vector<std::string> tickers;
    tw::DayNumber market = 0;

    explicit Home(int securities) {
        char pattern[] = "/tmp/twbench-unattended-XXXXXX";
        if (!::mkdtemp(pattern)) std::abort();
        path = pattern;
        tw::dos_set_drive('C', path);
        tw::dos_make_directory("C:\\ORV");
        tw::dos_make_directory("C:\\ORV\\DATA");
        tw::system_settings.data_path = "C:\\ORV\\DATA\\";
        char base[tw::KEYED_MAX_KEY + 1];
        std::snprintf(base, sizeof base, "%s", tw::security_list_base_name(tw::system_settings.data_path).c_str());
        if (tw::keyed_file_command('O', base, sizeof base, 0, nullptr, nullptr, tw::keyed_field_map, 0) < 0)
            std::abort();
        uint32_t seed = 11;
        for (int s = 0; s < securities; ++s) {
            char ticker[16];
            std::snprintf(ticker, sizeof ticker, "U%05d", s % 100000);
            const char* group = s % 7 == 0 ? "DJ" : s % 11 == 0 ? "SP" : "";
            market = tw::testing::write_random_walk_prices(tw::system_settings.data_path, ticker, group, FIRST,
                                                           CALENDAR_DAYS, 400 + s % 300, seed);
            tw::SecurityRecord record;
            std::snprintf(record.ticker, sizeof record.ticker, "%s", ticker);
            std::snprintf(record.name, sizeof record.name, "Bench Security %d", s);
            std::strcpy(record.type, "S");
            std::strcpy(record.market, "NY");
            std::strcpy(record.group, group);
            std::strcpy(record.options, "N");
            std::strcpy(record.status, "A");
            std::strcpy(record.first_date, tw::format_date_text(FIRST));
            char key[tw::KEYED_MAX_KEY + 1];
            std::snprintf(key, sizeof key, "%s", ticker);
            if (tw::security_list_command('S', key, sizeof key, record) < 0) std::abort();
            tickers.push_back(ticker);
        }
        char none[2] = {};
        tw::keyed_file_command('C', none, sizeof none, 0, nullptr, nullptr, tw::keyed_field_map, 0);
    }
    ~Home() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// The homes, made once each; the platform started once for all.
Home& home(int securities) {
    static bool started = [] {
        tw::PlatformOptions options;
        options.backend = "headless";
        if (tw::platform_start(options) != 0) std::abort();
        tw::reset_colours();
        tw::holiday_table = {};
        tw::init_keyed_field_map();
        tw::printer_use_memory_sink();
        return true;
    }();
    (void)started;
    static std::map<int, std::unique_ptr<Home>> homes;
    auto& h = homes[securities];
    if (!h) h = std::make_unique<Home>(securities);
    tw::dos_set_drive('C', h->path);
    tw::system_settings.data_path = "C:\\ORV\\DATA\\";
    return *h;
}

void per_security(benchmark::State& state, int securities) {
    tw::testing::count_per_security(state, securities);
}

// Both reports as the restart after a complete run prints them.
void BM_UnattendedRun(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Home& h = home(n);
    for (auto _ : state) {
        tw::forget_security_ratings();  // every round analyses each security
        if (tw::run_expert_analysis(0, 0, h.market) != n) {
            state.SkipWithError("not every security was rated");
            return;
        }
        tw::run_action_list(0, h.market);
        benchmark::DoNotOptimize(tw::printer_memory_bytes(true).size());
    }
    per_security(state, n);
}
BENCHMARK(BM_UnattendedRun)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: each security read and rated once.
void BM_ReadAndRateOnce(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Home& h = home(n);
    tw::DayNumber first, last;
    char name[40];
    double sink = 0;
    for (auto _ : state) {
        for (const auto& ticker : h.tickers) {
            if (tw::load_history(ticker.c_str(), h.market, first, last, name) != tw::LOAD_OK) {
                state.SkipWithError("load failed");
                return;
            }
            tw::run_standard_indicators();
            sink += tw::expert_rating(tw::LAST_DAY).up;
        }
    }
    benchmark::DoNotOptimize(sink);
    per_security(state, n);
}
BENCHMARK(BM_ReadAndRateOnce)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The two side by side in interleaved rounds, so that a busy machine slows both alike:
// the run's time over the loop's.
void BM_UnattendedOverReadAndRate(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Home& h = home(n);
    tw::DayNumber first, last;
    char name[40];
    double sink = 0, run = 0, floor = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (const auto& ticker : h.tickers) {
            if (tw::load_history(ticker.c_str(), h.market, first, last, name) == tw::LOAD_OK) {
                tw::run_standard_indicators();
                sink += tw::expert_rating(tw::LAST_DAY).up;
            }
        }
        const auto t1 = std::chrono::steady_clock::now();
        tw::forget_security_ratings();
        tw::run_expert_analysis(0, 0, h.market);
        tw::run_action_list(0, h.market);
        benchmark::DoNotOptimize(tw::printer_memory_bytes(true).size());
        const auto t2 = std::chrono::steady_clock::now();
        floor += std::chrono::duration<double>(t1 - t0).count();
        run += std::chrono::duration<double>(t2 - t1).count();
    }
    benchmark::DoNotOptimize(sink);
    const double rounds = static_cast<double>(state.iterations());
    state.counters["run_per_security_us"] = run / rounds / n * 1e6;
    state.counters["floor_per_security_us"] = floor / rounds / n * 1e6;
    state.counters["ratio"] = floor > 0 ? run / floor : 0;
}
BENCHMARK(BM_UnattendedOverReadAndRate)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
