// bench-libs: tw_analysis tw_storage tw_platform
// The whole analysis of one security, as every report run does it for each entry of the
// security list: open the price file, load the 166-day window, run the standard
// indicators, rate position 165, close. Measured over a folder of 1,000 securities with a
// warm page cache, beside the floor: the same open, the same blocks read and the same close
// with nothing computed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "analysis/expert.h"
#include "analysis/history.h"
#include "platform/dos.h"
#include "storage/price_file.h"
#include "storage/system_parameters.h"
#include "support/bench_securities.h"

namespace {

constexpr tw::DayNumber FIRST = 3290;  // Monday 01/02/89
constexpr int SECURITIES = 1000;
constexpr int CALENDAR_DAYS = 2 * 365;

struct Folder {
    std::string path;
    std::vector<std::string> tickers;
    std::vector<std::string> bases;  // data path and ticker
    tw::DayNumber market = 0;
    std::vector<long> window_blocks;  // block 1 and the blocks the window's days lie in

    Folder() {
        char pattern[] = "/tmp/twbench-analysis-XXXXXX";
        if (!::mkdtemp(pattern)) std::abort();
        path = pattern;
        tw::dos_set_drive('C', path);
        tw::holiday_table = {};
        tw::dos_make_directory("C:\\ORV");
        tw::dos_make_directory("C:\\ORV\\DATA");
        tw::system_settings.data_path = "C:\\ORV\\DATA\\";
        uint32_t seed = 7;
        for (int s = 0; s < SECURITIES; ++s) {
            char ticker[16];
            std::snprintf(ticker, sizeof ticker, "S%04d", s);
            market = tw::testing::write_random_walk_prices(tw::system_settings.data_path, ticker, "", FIRST,
                                                           CALENDAR_DAYS, 400 + s % 300, seed);
            tickers.push_back(ticker);
            bases.push_back(tw::system_settings.data_path + ticker);
        }
        // The blocks a 166-day walk back from the market date reads.
        std::set<long> blocks = {1};
        int found = 0;
        for (tw::DayNumber d = market; found < tw::ANALYSIS_DAYS; --d) {
            if (!tw::is_trading_day(d)) continue;
            blocks.insert(tw::price_record_address(FIRST, d).block);
            ++found;
        }
        window_blocks.assign(blocks.begin(), blocks.end());
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

Folder& folder() {
    static Folder f;
    return f;
}

void per_security(benchmark::State& state) { tw::testing::count_per_security(state, SECURITIES); }

// Open, load, indicators, rating of position 165, close: for each of the 1,000.
void BM_AnalyseSecurities(benchmark::State& state) {
    Folder& f = folder();
    tw::History history{};
    tw::DayNumber first, last;
    char name[40];
    double sink = 0;
    for (auto _ : state) {
        for (const auto& ticker : f.tickers) {
            if (tw::load_history(history, tw::system_settings.data_path, ticker.c_str(), f.market, first, last,
                                 name) != tw::LOAD_OK) {
                state.SkipWithError("load failed");
                return;
            }
            tw::run_standard_indicators(history);
            tw::Posterior p = tw::expert_rating(history, tw::LAST_DAY);
            sink += p.up;
        }
    }
    benchmark::DoNotOptimize(sink);
    per_security(state);
}
BENCHMARK(BM_AnalyseSecurities)->Unit(benchmark::kMillisecond);

// The floor: the same open and close, reading the header and the window's blocks.
void BM_ReadWindowBlocksOnly(benchmark::State& state) {
    Folder& f = folder();
    tw::Block block;
    long sink = 0;
    for (auto _ : state) {
        for (const auto& base : f.bases) {
            int h = tw::dos_open(tw::price_file_name(base), tw::DosAccess::read_write);
            if (h < 0) {
                state.SkipWithError("open failed");
                return;
            }
            for (long b : f.window_blocks) sink += tw::read_block(h, b, block);
            tw::dos_close(h);
        }
    }
    benchmark::DoNotOptimize(sink);
    state.counters["blocks"] = static_cast<double>(f.window_blocks.size());
    per_security(state);
}
BENCHMARK(BM_ReadWindowBlocksOnly)->Unit(benchmark::kMillisecond);

// The floor of the load's own reading: the same open and close, the header, then the
// window's blocks in one read (the price read cache takes up to eight blocks a call).
void BM_ReadWindowOneCall(benchmark::State& state) {
    Folder& f = folder();
    tw::Block block;
    static uint8_t span[8 * tw::BLOCK_SIZE];
    const long first = f.window_blocks.size() > 1 ? f.window_blocks[1] : 1;
    // The window's blocks follow one another; at most eight of them in the one read.
    const long count = std::min<long>(static_cast<long>(f.window_blocks.size()) - 1, 8);
    long sink = 0;
    for (auto _ : state) {
        for (const auto& base : f.bases) {
            int h = tw::dos_open(tw::price_file_name(base), tw::DosAccess::read_write);
            if (h < 0) {
                state.SkipWithError("open failed");
                return;
            }
            sink += tw::read_block(h, 1, block);
            tw::dos_seek(h, (first - 1) * tw::BLOCK_SIZE);
            sink += tw::dos_read(h, span, count * tw::BLOCK_SIZE);
            tw::dos_close(h);
        }
    }
    benchmark::DoNotOptimize(sink);
    per_security(state);
}
BENCHMARK(BM_ReadWindowOneCall)->Unit(benchmark::kMillisecond);

// Where the floor goes: the open and close alone.
void BM_OpenCloseOnly(benchmark::State& state) {
    Folder& f = folder();
    for (auto _ : state) {
        for (const auto& base : f.bases) {
            int h = tw::dos_open(tw::price_file_name(base), tw::DosAccess::read_write);
            if (h < 0) {
                state.SkipWithError("open failed");
                return;
            }
            tw::dos_close(h);
        }
    }
    per_security(state);
}
BENCHMARK(BM_OpenCloseOnly)->Unit(benchmark::kMillisecond);

// The load alone (open, walk, close), without the indicators and the rating.
void BM_LoadOnly(benchmark::State& state) {
    Folder& f = folder();
    tw::History history{};
    tw::DayNumber first, last;
    char name[40];
    for (auto _ : state) {
        for (const auto& ticker : f.tickers) {
            if (tw::load_history(history, tw::system_settings.data_path, ticker.c_str(), f.market, first, last,
                                 name) != tw::LOAD_OK) {
                state.SkipWithError("load failed");
                return;
            }
        }
    }
    per_security(state);
}
BENCHMARK(BM_LoadOnly)->Unit(benchmark::kMillisecond);

// The load's two halves: the read of the window (open, header and blocks, close) ...
void BM_ReadPriceWindowOnly(benchmark::State& state) {
    Folder& f = folder();
    tw::PriceWindowRequest request;
    request.newest = f.market;
    request.records_back = tw::history_records_back(tw::ANALYSIS_DAYS);
    tw::PriceFileWindow window;
    for (auto _ : state) {
        for (const auto& base : f.bases) {
            if (tw::read_price_window(base, request, window) != tw::PriceWindowRead::ok) {
                state.SkipWithError("read failed");
                return;
            }
        }
    }
    per_security(state);
}
BENCHMARK(BM_ReadPriceWindowOnly)->Unit(benchmark::kMillisecond);

// ... and the walk that decodes the days from it, over windows read before.
void BM_FillFromWindowOnly(benchmark::State& state) {
    Folder& f = folder();
    tw::PriceWindowRequest request;
    request.newest = f.market;
    request.records_back = tw::history_records_back(tw::ANALYSIS_DAYS);
    constexpr size_t WINDOWS = 64;  // more than the caches hold of one, fewer than the files
    std::vector<tw::PriceFileWindow> windows(WINDOWS);
    for (size_t i = 0; i < WINDOWS; ++i)
        if (tw::read_price_window(f.bases[i], request, windows[i]) != tw::PriceWindowRead::ok) {
            state.SkipWithError("read failed");
            return;
        }
    tw::History history{};
    tw::DayNumber first, last;
    char name[40];
    for (auto _ : state) {
        for (const auto& window : windows)
            if (tw::history_from_window(history, window, f.market, tw::holiday_table, first, last, name) !=
                tw::LOAD_OK) {
                state.SkipWithError("load failed");
                return;
            }
    }
    state.counters["per_security"] = benchmark::Counter(static_cast<double>(state.iterations()) * WINDOWS,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FillFromWindowOnly)->Unit(benchmark::kMicrosecond);

// The floor without any layer: POSIX open, the header and the window's blocks in two
// reads, close, nothing decoded.
void BM_PlainReadOnly(benchmark::State& state) {
    Folder& f = folder();
    const long first = f.window_blocks.size() > 1 ? f.window_blocks[1] : 1;
    const long count = std::min<long>(static_cast<long>(f.window_blocks.size()) - 1, 8);
    static uint8_t bytes[9 * tw::BLOCK_SIZE];
    std::vector<std::string> paths;
    for (const auto& ticker : f.tickers) paths.push_back(f.path + "/ORV/DATA/" + ticker + ".DAT");
    long sink = 0;
    for (auto _ : state) {
        for (const auto& path : paths) {
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                state.SkipWithError("open failed");
                return;
            }
            sink += ::pread(fd, bytes, tw::BLOCK_SIZE, 0);
            sink += ::pread(fd, bytes + tw::BLOCK_SIZE, static_cast<size_t>(count) * tw::BLOCK_SIZE,
                            (first - 1) * tw::BLOCK_SIZE);
            ::close(fd);
        }
    }
    benchmark::DoNotOptimize(sink);
    per_security(state);
}
BENCHMARK(BM_PlainReadOnly)->Unit(benchmark::kMillisecond);

// The walk the loads took before they read the window in one or two calls: day by day
// through read_day_record's one-block cache (the stock charts still walk this way).
void BM_LoadThroughDayCache(benchmark::State& state) {
    Folder& f = folder();
    tw::History history{};
    tw::PriceHeader header;
    for (auto _ : state) {
        for (const auto& base : f.bases) {
            const int h = tw::open_price_file(base, &header);
            tw::WindowExtremes extremes;
            if (h < 0 ||
                !tw::fill_history_days(history, h, header.first_date, f.market, tw::ANALYSIS_DAYS, extremes)) {
                state.SkipWithError("load failed");
                return;
            }
            tw::dos_close(h);
        }
    }
    per_security(state);
}
BENCHMARK(BM_LoadThroughDayCache)->Unit(benchmark::kMillisecond);

// The computation alone on a loaded window: indicators and the rating of position 165.
void BM_IndicatorsAndRating(benchmark::State& state) {
    Folder& f = folder();
    tw::History history{};
    tw::DayNumber first, last;
    char name[40];
    if (tw::load_history(history, tw::system_settings.data_path, f.tickers[0].c_str(), f.market, first, last,
                         name) != tw::LOAD_OK) {
        state.SkipWithError("load failed");
        return;
    }
    double sink = 0;
    for (auto _ : state) {
        tw::run_standard_indicators(history);
        sink += tw::expert_rating(history, tw::LAST_DAY).up;
    }
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_IndicatorsAndRating);

}  // namespace

BENCHMARK_MAIN();
