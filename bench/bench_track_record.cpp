// bench-libs: tw_reports tw_analysis tw_graphics tw_tui tw_storage tw_platform
// The expert's track record over a security list (250 market dates, each security rated
// on every one of them, and the forward changes of its closes) beside the loop it is
// measured against: one expert analysis a day, each security of the list read and rated
// for that market date on one thread. The ratio of the two per pair is the cost of the
// track record's own work; the track record reads each file once and rates on every core.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/worker_pool.h"
#include "reports/report_common.h"
#include "reports/track_record.h"
#include "storage/system_parameters.h"
#include "support/bench_securities.h"

namespace {

constexpr tw::DayNumber FIRST = 3290;  // Monday 01/02/89
// Room for the 166-day history of the first rated day, 250 rated days and 60 after them.
constexpr int CALENDAR_DAYS = 700;

using Home = tw::testing::BenchListHome;

Home& home(int securities) {
    Home& h = tw::testing::bench_list_home(securities, 'T', FIRST, CALENDAR_DAYS);
    return h;
}

void per_pair(benchmark::State& state, long pairs) {
    state.counters["per_pair"] = benchmark::Counter(static_cast<double>(state.iterations()) * pairs,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// On every core (rating_jobs(): one job per processor), or on one job when range(1) is 1.
void BM_TrackRecord(benchmark::State& state) {
    Home& h = home(static_cast<int>(state.range(0)));
    const int jobs_before = tw::rating_jobs();
    if (state.range(1) > 0) tw::set_rating_jobs(static_cast<int>(state.range(1)));
    state.counters["jobs"] = tw::rating_jobs();
    const tw::TrackRecordRange range = tw::default_track_record_range(h.market);
    std::vector<tw::TrackRecordRow> rows;
    for (auto _ : state) {
        if (tw::compute_track_record(tw::system_settings.data_path, range, h.market, rows) !=
            tw::TrackRecordResult::done)
            std::abort();
        benchmark::DoNotOptimize(tw::summarise_track_record(rows));
    }
    per_pair(state, static_cast<long>(rows.size()));
    tw::set_rating_jobs(jobs_before);
}

// One expert analysis a day over the same dates: each security read and rated once for
// each market date.
void BM_ExpertAnalysisEachDay(benchmark::State& state) {
    Home& h = home(static_cast<int>(state.range(0)));
    const std::vector<tw::DayNumber> dates = tw::track_record_dates(tw::default_track_record_range(h.market));
    double sink = 0;
    for (auto _ : state) {
        for (const tw::DayNumber date : dates)
            if (!tw::testing::read_and_rate_each(h.tickers, date, sink)) std::abort();
    }
    benchmark::DoNotOptimize(sink);
    per_pair(state, static_cast<long>(dates.size() * h.tickers.size()));
}

// {securities, jobs}: jobs 0 is one per processor. 10,000 securities over 250 days is
// the size the run is meant to finish in under 30 s.
BENCHMARK(BM_TrackRecord)
    ->Args({200, 1})
    ->Args({1000, 1})
    ->Args({200, 0})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_ExpertAnalysisEachDay)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
