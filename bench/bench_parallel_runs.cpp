// bench-libs: tw_tool_twdump tw_reports tw_analysis tw_graphics tw_tui tw_storage tw_platform
// The loading and the runs over the security list against their anchor, the plain pass
// (tests/support/bench_securities.h: POSIX open, two reads, the records decoded straight
// into a History, indicators and the rating of the last day), over the same files of
// 1,000 and 10,000 securities, in rounds that interleave the two sides so a busy machine
// slows both alike. Each benchmark reports the ratio of its side over the plain pass:
// - the whole analysis of each security through load_history (one thread);
// - the unattended run after a data update (the expert analysis printed, then the action
//   list), on one job and on one job per processor;
// - twdump --all's rating of the list, on one job and on every processor.
// With --large (left out of a default run, as its home of 50,000 price files takes a few
// minutes to write): the unattended run over 50,000 securities on eight jobs against the
// plain pass on one core.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/printer_port.h"
#include "platform/worker_pool.h"
#include "printing/printer.h"
#include "reports/action_list.h"
#include "reports/expert_analysis.h"
#include "reports/security_rating.h"
#include "support/bench_securities.h"
#include "twdump/twdump_all.h"

namespace {

constexpr tw::DayNumber FIRST = 3290;  // Monday 01/02/89
constexpr int CALENDAR_DAYS = 400;

using Home = tw::testing::BenchListHome;

Home& home(int securities) {
    Home& h = tw::testing::bench_list_home(securities, 'P', FIRST, CALENDAR_DAYS);
    tw::printer_use_memory_sink();
    return h;
}

// Rounds of the plain pass and then `side`, timed apart; the ratio of the sums.
void against_plain_pass(benchmark::State& state, Home& h, int jobs, const std::function<bool()>& side) {
    const int jobs_before = tw::rating_jobs();
    tw::set_rating_jobs(jobs > 0 ? jobs : tw::host_processor_count());
    const std::string folder = h.data_folder();
    double sink = 0, plain = 0, timed = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!tw::testing::plain_read_and_rate_each(folder, h.tickers, h.market, sink)) {
            state.SkipWithError("the plain pass failed");
            break;
        }
        const auto t1 = std::chrono::steady_clock::now();
        if (!side()) {
            state.SkipWithError("the run failed");
            break;
        }
        const auto t2 = std::chrono::steady_clock::now();
        plain += std::chrono::duration<double>(t1 - t0).count();
        timed += std::chrono::duration<double>(t2 - t1).count();
    }
    benchmark::DoNotOptimize(sink);
    const double rounds = static_cast<double>(state.iterations());
    const double n = static_cast<double>(h.tickers.size());
    state.counters["jobs"] = tw::rating_jobs();
    state.counters["per_security_us"] = timed / rounds / n * 1e6;
    state.counters["plain_per_security_us"] = plain / rounds / n * 1e6;
    state.counters["ratio"] = plain > 0 ? timed / plain : 0;
    tw::set_rating_jobs(jobs_before);
}

// load_history, the indicators and the rating of each security, on this thread.
void BM_LoadAndRateOverPlainPass(benchmark::State& state) {
    Home& h = home(static_cast<int>(state.range(0)));
    // The anchor rates what the loader rates.
    double ours = 0, plain = 0;
    if (!tw::testing::read_and_rate_each(h.tickers, h.market, ours) ||
        !tw::testing::plain_read_and_rate_each(h.data_folder(), h.tickers, h.market, plain) || ours != plain) {
        state.SkipWithError("the plain pass does not rate as the loader does");
        return;
    }
    double sink = 0;
    against_plain_pass(state, h, 1, [&] { return tw::testing::read_and_rate_each(h.tickers, h.market, sink); });
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_LoadAndRateOverPlainPass)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// {securities, jobs}: 1,000 and 10,000 securities, one job and one per processor (0).
void sizes_and_jobs(benchmark::internal::Benchmark* b) {
    for (const int securities : {1000, 10000})
        for (const int jobs : {1, 0}) b->Args({securities, jobs});
}

// Both reports of the unattended run, as the restart after a complete run prints them.
// {securities, jobs}; jobs 0 is one per processor.
void BM_UnattendedOverPlainPass(benchmark::State& state) {
    Home& h = home(static_cast<int>(state.range(0)));
    const int n = static_cast<int>(h.tickers.size());
    against_plain_pass(state, h, static_cast<int>(state.range(1)), [&] {
        tw::forget_security_ratings();  // every round analyses each security
        if (tw::run_expert_analysis(tw::system_settings.data_path, 0, 0, h.market) != n) return false;
        tw::run_action_list(tw::system_settings.data_path, 0, h.market);
        benchmark::DoNotOptimize(tw::printer_memory_bytes(true).size());
        return true;
    });
}
BENCHMARK(BM_UnattendedOverPlainPass)->Apply(sizes_and_jobs)->Unit(benchmark::kMillisecond)->UseRealTime();

// twdump --all's rows for the whole list (the output itself left out).
void BM_TwdumpAllOverPlainPass(benchmark::State& state) {
    Home& h = home(static_cast<int>(state.range(0)));
    std::vector<tw::ListResult> results;
    against_plain_pass(state, h, static_cast<int>(state.range(1)), [&] {
        return tw::rate_security_list(h.market, results) && results.size() == h.tickers.size();
    });
}
BENCHMARK(BM_TwdumpAllOverPlainPass)->Apply(sizes_and_jobs)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // --large is this program's own flag: taken out before Google Benchmark reads the rest.
    bool large = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--large") == 0) large = true;
        else argv[kept++] = argv[i];
    }
    argc = kept;
    if (large)
        benchmark::RegisterBenchmark("BM_UnattendedOverPlainPass", BM_UnattendedOverPlainPass)
            ->Args({50000, 8})
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
