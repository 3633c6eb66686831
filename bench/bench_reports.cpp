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
#include "graphics/printer.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "platform/printer_port.h"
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
        tw::PlatformOptions options;
        options.backend = "headless";
        if (tw::platform_start(options) != 0) std::abort();
        tw::dos_set_drive('C', path);
        tw::reset_colours();
        tw::holiday_table = {};
        tw::init_keyed_field_map();
        tw::dos_make_directory("C:\\ORV");
        tw::dos_make_directory("C:\\ORV\\DATA");
        tw::system_settings.data_path = "C:\\ORV\\DATA\\";
        char base[tw::KEYED_MAX_KEY + 1];
        std::snprintf(base, sizeof base, "%s",
                      tw::security_list_base_name(tw::system_settings.data_path).c_str());
        if (tw::keyed_file_command('O', base, sizeof base, 0, nullptr, nullptr, tw::keyed_field_map, 0) < 0)
            std::abort();
        uint32_t seed = 11;
        for (int s = 0; s < SECURITIES; ++s) {
            char ticker[9];  // fits the record's ticker field
            std::snprintf(ticker, sizeof ticker, "S%04d", s);
            market = tw::testing::write_random_walk_prices(tw::system_settings.data_path, ticker,
                                                           s % 7 == 0 ? "DJ" : "", FIRST, CALENDAR_DAYS,
                                                           400 + s % 300, seed);
            tw::SecurityRecord record;
            std::snprintf(record.ticker, sizeof record.ticker, "%s", ticker);
            std::snprintf(record.name, sizeof record.name, "Bench Security %d", s);
            std::strcpy(record.type, "S");
            std::strcpy(record.market, "NY");
            std::strcpy(record.group, s % 7 == 0 ? "DJ" : "");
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
        if (tw::run_expert_analysis(0, 0, d.market) != SECURITIES) {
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
    tw::DayNumber first, last;
    char name[40];
    double sink = 0;
    for (auto _ : state) {
        for (const auto& ticker : d.tickers) {
            if (tw::load_history(ticker.c_str(), d.market, first, last, name) != tw::LOAD_OK) {
                state.SkipWithError("load failed");
                return;
            }
            tw::run_standard_indicators();
            sink += tw::expert_rating(tw::LAST_DAY).up;
        }
    }
    benchmark::DoNotOptimize(sink);
    per_security(state);
}
BENCHMARK(BM_AnalysisOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
