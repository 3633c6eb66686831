// bench-libs: tw_tele tw_demo tw_maintenance tw_storage tw_platform
// CSV import: 20 years of daily rows (about 5,000) for each of 500 tickers into a fresh
// data folder (price files through the buffered writer and security-list records), beside
// the floor of a plain copy of the same CSV bytes into a fresh folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/demogen.h"
#include "platform/dos.h"
#include "storage/calendar.h"
#include "tele/csv_import.h"

namespace {

// Names stay distinct as long as this is at most 26 * 26 * 26 = 17,576, the number of endings
// ticker_name can form.
constexpr int TICKERS = 500;
constexpr int ROWS = 5000;

struct Inbox {
    std::string home;
    std::vector<std::string> names;
    long rows = 0;
    long bytes = 0;
};

// Writes i as three base-26 digits after the T, the lowest digit first: 27 gives B (27 % 26), then
// B (27 / 26 = 1), then A, so TBBA.
std::string ticker_name(int i) {
    std::string t = "T";
    for (int k = 0; k < 3; ++k, i /= 26) t += static_cast<char>('A' + i % 26);
    return t;
}

// The inbox of 500 CSV files, made once.
const Inbox& inbox() {
    // The lambda runs on the first call alone, so both benchmarks read the same files and the cost
    // of making them falls outside their timed loops.
    static Inbox box = [] {
        Inbox b;
        char pattern[] = "/tmp/twbench-csv-XXXXXX";
        if (!::mkdtemp(pattern)) std::abort();
        b.home = pattern;
        tw::dos_set_drive('C', b.home);
        tw::dos_make_directory("C:\\INBOX");
        const tw::DayNumber last = tw::parse_date_text("12/31/24");
        // The range is counted back from a fixed last day, so it does not move with the day of the
        // run.
        const tw::DayNumber first = tw::demo_first_day(last, ROWS);
        for (int i = 0; i < TICKERS; ++i) {
            const std::string ticker = ticker_name(i);
            const auto days = tw::demo_series(ticker, 7, first, last, 20 + i % 80, 1e6);
            const std::string csv = tw::demo_series_csv(days);
            const std::string name = ticker + ".CSV";
            const int h = tw::dos_create_truncate("C:\\INBOX\\" + name);
            tw::dos_write(h, csv.data(), static_cast<long>(csv.size()));
            tw::dos_close(h);
            b.names.push_back(name);
            // Rows are counted from the series itself, not taken as TICKERS * ROWS, so the copy's
            // row rate rests on what was really written.
            b.rows += static_cast<long>(days.size());
            b.bytes += static_cast<long>(csv.size());
        }
        return b;
    }();
    // Each call points drive C at the inbox's folder again, as the DOS paths in the benchmarks
    // resolve through that mapping.
    tw::dos_set_drive('C', box.home);
    return box;
}

// Both arguments must name the same directory, once as a DOS path and once as a host path. A
// folder that does not exist yet, as in the first round, is no error.
void fresh_folder(const std::string& dos_folder, const std::string& host) {
    std::error_code ec;
    std::filesystem::remove_all(host, ec);
    tw::dos_make_directory(dos_folder);
}

// Each round imports into an emptied folder with its own counts, so the problem check concerns
// that round, while days adds up over the rounds for the rates.
void BM_ImportCsv(benchmark::State& state) {
    const Inbox& box = inbox();
    long days = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fresh_folder("C:\\DATA", box.home + "/DATA");
        state.ResumeTiming();
        tw::ImportOptions options;
        options.data_path = "C:\\DATA\\";
        options.add_new = true;
        tw::ImportCounts counts;
        for (const std::string& name : box.names) tw::import_csv_file("C:\\INBOX\\" + name, name, options, counts);
        if (counts.problems != 0) state.SkipWithError("the import logged problems");
        days += counts.days_stored;
    }
    state.SetItemsProcessed(days);
    // Bytes are those of the CSV files read, not of the price files written, which keeps the
    // figure comparable with the plain copy.
    state.SetBytesProcessed(state.iterations() * box.bytes);
    state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(days), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImportCsv)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_PlainCopy(benchmark::State& state) {
    const Inbox& box = inbox();
    std::vector<char> buffer(1 << 16);
    for (auto _ : state) {
        state.PauseTiming();
        fresh_folder("C:\\COPY", box.home + "/COPY");
        state.ResumeTiming();
        for (const std::string& name : box.names) {
            const int in = tw::dos_open("C:\\INBOX\\" + name, tw::DosAccess::read);
            const int out = tw::dos_create_truncate("C:\\COPY\\" + name);
            long n;
            // A result of 0 at the end of the file, or a negative one, ends the loop. The last
            // block is usually short, so n bytes are written and not the whole buffer.
            while ((n = tw::dos_read(in, buffer.data(), static_cast<long>(buffer.size()))) > 0) {
                tw::dos_write(out, buffer.data(), n);
            }
            tw::dos_close(in);
            tw::dos_close(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * box.rows);
    state.SetBytesProcessed(state.iterations() * box.bytes);
    state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(state.iterations() * box.rows),
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
