// bench-libs: tw_reports tw_analysis tw_graphics tw_tui tw_storage tw_platform
// The unattended run after a data update (the expert analysis printed, then the action
// list on the same job) over security lists of 1,000 and 10,000 on the headless back
// end, beside a loop in the same program that reads and rates each security once (load,
// indicators, the rating of the last day). The run shares one analysis per security
// between its two reports, so it should stay close to that loop.
#include <benchmark/benchmark.h>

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
#include "platform/dos.h"
#include "platform/platform.h"
#include "platform/printer_port.h"
#include "printing/printer.h"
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

using Home = tw::testing::BenchListHome;

Home& home(int securities) {
    Home& h = tw::testing::bench_list_home(securities, 'U', FIRST, CALENDAR_DAYS);
    tw::printer_use_memory_sink();
    return h;
}

void per_security(benchmark::State& state, int securities) { tw::testing::count_per_security(state, securities); }

// Both reports as the restart after a complete run prints them.
void BM_UnattendedRun(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Home& h = home(n);
    for (auto _ : state) {
        tw::forget_security_ratings();  // every round analyses each security
        if (tw::run_expert_analysis(tw::system_settings.data_path, 0, 0, h.market) != n) {
            state.SkipWithError("not every security was rated");
            return;
        }
        tw::run_action_list(tw::system_settings.data_path, 0, h.market);
        benchmark::DoNotOptimize(tw::printer_memory_bytes(true).size());
    }
    per_security(state, n);
}
BENCHMARK(BM_UnattendedRun)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: each security read and rated once.
void BM_ReadAndRateOnce(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Home& h = home(n);
    double sink = 0;
    for (auto _ : state) {
        if (!tw::testing::read_and_rate_each(h.tickers, h.market, sink)) {
            state.SkipWithError("load failed");
            return;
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
    double sink = 0, run = 0, floor = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!tw::testing::read_and_rate_each(h.tickers, h.market, sink)) {
            state.SkipWithError("load failed");
            return;
        }
        const auto t1 = std::chrono::steady_clock::now();
        tw::forget_security_ratings();
        tw::run_expert_analysis(tw::system_settings.data_path, 0, 0, h.market);
        tw::run_action_list(tw::system_settings.data_path, 0, h.market);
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
