#pragma once
// Folders of generated securities for the benchmarks: price files filled with a seeded
// random walk, so every run measures the same data, and the read-and-rate floor the
// report benchmarks compare with. Header-only, since it needs tw_storage, tw_analysis and
// Google Benchmark, which tw_testsupport does not link.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/expert.h"
#include "analysis/history.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "storage/keyed_file.h"
#include "storage/records.h"
#include "storage/system_parameters.h"
#include "tui/colours.h"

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

// Starts the headless platform once for the benchmark program, with the standard
// colours, no holidays and the identity field map.
inline void start_bench_platform() {
    static const bool started = [] {
        PlatformOptions options;
        options.backend = "headless";
        if (platform_start(options) != 0) std::abort();
        reset_colours();
        holiday_table = {};
        init_keyed_field_map();
        return true;
    }();
    (void)started;
}

// A security list of `count` stocks in the data path of system_settings (the keyed pair
// must be closed): tickers `prefix` and a number, every seventh in the group "DJ", each
// with a random-walk price file of `calendar_days` days from `first`. The tickers go
// into `tickers`; returns the last day written.
inline DayNumber write_bench_security_list(int count, char prefix, DayNumber first, int calendar_days,
                                           std::vector<std::string>& tickers) {
    char base[KEYED_MAX_KEY + 1];
    std::snprintf(base, sizeof base, "%s", security_list_base_name(system_settings.data_path).c_str());
    if (keyed_file_command('O', base, sizeof base, 0, nullptr, nullptr, keyed_field_map, 0) < 0) std::abort();
    uint32_t seed = 11;
    DayNumber market = 0;
    for (int s = 0; s < count; ++s) {
        char ticker[16];
        std::snprintf(ticker, sizeof ticker, "%c%05d", prefix, s % 100000);
        const char* group = s % 7 == 0 ? "DJ" : "";
        market = write_random_walk_prices(system_settings.data_path, ticker, group, first, calendar_days,
                                          400 + s % 300, seed);
        SecurityRecord record;
        std::snprintf(record.ticker, sizeof record.ticker, "%s", ticker);
        std::snprintf(record.name, sizeof record.name, "Bench Security %d", s);
        std::strcpy(record.type, "S");
        std::strcpy(record.market, "NY");
        std::strcpy(record.group, group);
        std::strcpy(record.options, "N");
        std::strcpy(record.status, "A");
        std::strcpy(record.first_date, format_date_text(first));
        char key[KEYED_MAX_KEY + 1];
        std::snprintf(key, sizeof key, "%s", ticker);
        if (security_list_command('S', key, sizeof key, record) < 0) std::abort();
        tickers.push_back(ticker);
    }
    char none[2] = {};
    keyed_file_command('C', none, sizeof none, 0, nullptr, nullptr, keyed_field_map, 0);
    return market;
}

// A home of the benchmarks in a temporary folder (removed at the end), with a security
// list as write_bench_security_list makes it: `securities` stocks of `calendar_days`
// days from `first`, tickers `prefix` and a number.
struct BenchListHome {
    std::string path;
    std::vector<std::string> tickers;
    DayNumber market = 0;

    BenchListHome(int securities, char prefix, DayNumber first, int calendar_days) {
        char pattern[] = "/tmp/twbench-list-XXXXXX";
        if (!::mkdtemp(pattern)) std::abort();
        path = pattern;
        select();
        dos_make_directory("C:\\ORV");
        dos_make_directory("C:\\ORV\\DATA");
        market = write_bench_security_list(securities, prefix, first, calendar_days, tickers);
    }
    ~BenchListHome() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    // Drive C and the data path of this home.
    void select() const {
        dos_set_drive('C', path);
        system_settings.data_path = "C:\\ORV\\DATA\\";
    }
    std::string data_folder() const { return path + "/ORV/DATA"; }
};

// The home of `securities` for a benchmark program, made at its first use and kept for
// the program's other benchmarks; the platform started once for all.
inline BenchListHome& bench_list_home(int securities, char prefix, DayNumber first, int calendar_days) {
    start_bench_platform();
    static std::map<int, std::unique_ptr<BenchListHome>> homes;
    auto& h = homes[securities];
    if (!h) h = std::make_unique<BenchListHome>(securities, prefix, first, calendar_days);
    h->select();
    return *h;
}

// The floor of the analysis reports: each security read and rated once (load,
// indicators, the rating of the last day). false when a history did not load.
inline bool read_and_rate_each(const std::vector<std::string>& tickers, DayNumber market, double& sink) {
    DayNumber first, last;
    char name[PRICE_NAME_WIDTH + 1];
    History history{};
    for (const auto& ticker : tickers) {
        if (load_history(history, system_settings.data_path, ticker.c_str(), market, first, last, name) != LOAD_OK)
            return false;
        run_standard_indicators(history);
        sink += expert_rating(history, LAST_DAY).up;
    }
    return true;
}

// The anchor of the loading benchmarks: a plain C++ pass over the same files with no
// layer in between. POSIX open, the header in one read and the window's blocks in a
// second, close; the records decoded back from the market date straight into the
// History (the benchmark files have no holidays and a day for every weekday), then the
// standard indicators and the rating of the last day. false when a file does not read.
inline bool plain_read_and_rate_each(const std::string& host_folder, const std::vector<std::string>& tickers,
                                     DayNumber market, double& sink) {
    History h{};
    uint8_t header[BLOCK_SIZE];
    constexpr long SPAN = 8;  // blocks: room for the 166 records and the block boundary
    static uint8_t blocks[SPAN * BLOCK_SIZE];
    for (const auto& ticker : tickers) {
        const std::string path = host_folder + "/" + ticker + ".DAT";
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        if (::pread(fd, header, BLOCK_SIZE, 0) != BLOCK_SIZE) {
            ::close(fd);
            return false;
        }
        const DayNumber first = static_cast<DayNumber>(header[47] | header[48] << 8);
        long record = static_cast<long>(trading_index(market)) - trading_index(first) + 1;
        const long last_block = (record - 1) / DAY_RECORDS_PER_BLOCK + 2;
        const long first_block = std::max(2L, last_block - SPAN + 1);
        const ssize_t got = ::pread(fd, blocks, static_cast<size_t>((last_block - first_block + 1) * BLOCK_SIZE),
                                    (first_block - 1) * BLOCK_SIZE);
        ::close(fd);
        if (got <= 0) return false;
        DayNumber day = market;
        for (int k = LAST_DAY; k >= 0; --k, --record) {
            const long block = (record - 1) / DAY_RECORDS_PER_BLOCK + 2;
            const uint8_t* r = blocks + (block - first_block) * BLOCK_SIZE +
                               ((record - 1) % DAY_RECORDS_PER_BLOCK) * 15;
            auto price = [r](int at) {
                const auto whole = static_cast<int16_t>(r[at] | r[at + 1] << 8);
                const auto part = static_cast<int16_t>(r[at + 2] | r[at + 3] << 8);
                return static_cast<float>(whole + part / 10000.0);
            };
            h.high[k] = price(0);
            h.low[k] = price(4);
            h.close[k] = price(8);
            h.volume[k] = r[12] | r[13] << 8 | r[14] << 16;
            h.day[k] = day;
            day = static_cast<DayNumber>(day - (day % 7 == 0 ? 3 : 1));  // day 1 is a Tuesday: Mondays are 0 mod 7
        }
        run_standard_indicators(h);
        sink += expert_rating(h, LAST_DAY).up;
    }
    return true;
}

// The benchmark's time per security of a run over `securities` of them.
inline void count_per_security(benchmark::State& state, int securities) {
    state.counters["per_security"] = benchmark::Counter(static_cast<double>(state.iterations()) * securities,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace tw::testing
