// bench-libs: tw_maintenance tw_graphics tw_tui tw_storage tw_platform
// Reduce Data File Size over every file of the list, through its screen as a user runs it
// (Y, the first date, Y): each iteration moves the first date of every price file one
// trading day on. The time per security must stay the same from 500 to 5,000 securities:
// each file is found, rewritten and put in place at a cost that does not grow with the
// number of files beside it in the data folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "maintenance/bulk_change_screens.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "storage/calendar.h"
#include "storage/system_parameters.h"
#include "support/bench_securities.h"

namespace {

constexpr tw::DayNumber FIRST = 16073;  // Tuesday 01/02/2024
constexpr int CALENDAR_DAYS = 120;

struct Home {
    std::string path;
    tw::DayNumber market = 0;
    explicit Home(int securities) {
        char pattern[] = "/tmp/twbench-reduce-XXXXXX";
        if (!::mkdtemp(pattern)) std::abort();
        path = pattern;
        tw::dos_set_drive('C', path);
        tw::dos_make_directory("C:\\DATA");
        tw::system_settings.data_path = "C:\\DATA\\";
        tw::testing::start_bench_platform();
        std::vector<std::string> tickers;
        market = tw::testing::write_bench_security_list(securities, 'R', FIRST, CALENDAR_DAYS, tickers);
    }
    ~Home() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// The date as the date field takes it: MMDDYY.
std::string typed_date(tw::DayNumber day) {
    std::string text = tw::format_date_text(day);  // MM/DD/YY
    return text.substr(0, 2) + text.substr(3, 2) + text.substr(6, 2);
}

void BM_ReduceAllFiles(benchmark::State& state) {
    const int securities = static_cast<int>(state.range(0));
    Home home(securities);
    tw::DayNumber first = FIRST;
    for (auto _ : state) {
        state.PauseTiming();
        do ++first;
        while (!tw::is_trading_day(first));
        tw::PlatformOptions options;
        options.backend = "headless";
        options.keys = "Y" + typed_date(first) + "Y<Esc>";
        if (tw::platform_start(options) != 0) std::abort();
        state.ResumeTiming();
        tw::reduce_data_file_size("C:\\DATA\\", home.market);
    }
    // Every file now starts at the last first date.
    tw::PriceHeader header;
    if (!tw::read_price_file_header("C:\\DATA\\R00001", header) || header.first_date != first)
        state.SkipWithError("the files were not reduced");
    tw::testing::count_per_security(state, securities);
}
BENCHMARK(BM_ReduceAllFiles)->Arg(500)->Arg(5000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
