// bench-libs: tw_reports tw_analysis tw_graphics tw_tui tw_storage tw_platform
// The expert analysis over a security list of 5,000 on the headless back end: the whole
// run (list walk, load, indicators, rating, ranking, progress screen, the printout to a
// memory printer) per security, beside the analysis alone (load, indicators, rating) for
// the same files.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/expert.h"
#include "analysis/history.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "platform/printer_port.h"
#include "printing/printer.h"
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
constexpr int SECURITIES = 5000;
constexpr int CALENDAR_DAYS = 400;

struct Database {
    std::string path;
    std::vector<std::string> tickers;
    tw::DayNumber market = 0;

    Database() {
        char pattern[] = "/tmp/twbench-reports-XXXXXX";
        if (!::mkdtemp(pattern)) std::abort();
        path = pattern;
        tw::testing::start_bench_platform();
        tw::dos_set_drive('C', path);
        tw::dos_make_directory("C:\\ORV");
        tw::dos_make_directory("C:\\ORV\\DATA");
        tw::system_settings.data_path = "C:\\ORV\\DATA\\";
        market = tw::testing::write_bench_security_list(SECURITIES, 'S', FIRST, CALENDAR_DAYS, tickers);
        tw::printer_use_memory_sink();
    }
    ~Database() {
        tw::platform_stop();
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

Database& database() {
    static Database d;
    return d;
}

void per_security(benchmark::State& state) { tw::testing::count_per_security(state, SECURITIES); }

// The unattended run: progress screen, every security rated and ranked, the printout.
void BM_ExpertAnalysisRun(benchmark::State& state) {
    Database& d = database();
    for (auto _ : state) {
        tw::forget_security_ratings();  // every round analyses each security
        if (tw::run_expert_analysis(tw::system_settings.data_path, 0, 0, d.market) != SECURITIES) {
            state.SkipWithError("not every security was rated");
            return;
        }
        benchmark::DoNotOptimize(tw::printer_memory_bytes(true).size());
    }
    per_security(state);
}
BENCHMARK(BM_ExpertAnalysisRun)->Unit(benchmark::kMillisecond);

// The analysis alone: load, indicators and rating of each security.
void BM_AnalysisOnly(benchmark::State& state) {
    Database& d = database();
    double sink = 0;
    for (auto _ : state) {
        if (!tw::testing::read_and_rate_each(d.tickers, d.market, sink)) {
            state.SkipWithError("load failed");
            return;
        }
    }
    benchmark::DoNotOptimize(sink);
    per_security(state);
}
BENCHMARK(BM_AnalysisOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
