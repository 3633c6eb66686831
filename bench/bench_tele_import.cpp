// bench-libs: tw_tele tw_demo tw_maintenance tw_analysis tw_tui tw_storage tw_platform
// The inbox import as a Complete Run does it (inbox scan, read, check, price files,
// security-list records, the move to DONE): 1,000 and 10,000 new files of 166 days into
// an empty home and into a home that already holds 10,000 securities, so a cost that
// grows with what is stored shows as a ratio; and the whole tele.exe program on 1,000
// files of 500 rows, in rows per second.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "demo/demogen.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "storage/calendar.h"
#include "storage/system_parameters.h"
#include "support/bench_securities.h"
#include "tele/tele.h"
#include "tui/colours.h"

namespace {

namespace fs = std::filesystem;

const tw::DayNumber LAST_DAY = tw::parse_date_text("12/18/26");

std::string root() {
    static const std::string path = [] {
        char pattern[] = "/tmp/twbench-tele-XXXXXX";
        if (!::mkdtemp(pattern)) std::abort();
        return std::string(pattern);
    }();
    return path;
}

// A folder of `files` CSV files of `rows` trading days up to LAST_DAY, named after
// tickers `prefix`00000 on; made once.
const std::string& csv_folder(int files, int rows, char prefix) {
    static std::map<std::string, std::string> made;
    const std::string name = std::string(1, prefix) + std::to_string(files) + "x" + std::to_string(rows);
    auto it = made.find(name);
    if (it != made.end()) return it->second;
    const std::string folder = root() + "/csv-" + name;
    fs::create_directories(folder);
    const tw::DayNumber first = tw::demo_first_day(LAST_DAY, rows);
    for (int i = 0; i < files; ++i) {
        char ticker[16];
        std::snprintf(ticker, sizeof ticker, "%c%05d", prefix, i % 100000);
        const auto days = tw::demo_series(ticker, 7, first, LAST_DAY, 20 + i % 80, 1e6);
        const std::string csv = tw::demo_series_csv(days);
        std::ofstream(folder + "/" + ticker + ".csv", std::ios::binary) << csv;
    }
    return made[name] = folder;
}

tw::TeleCommand complete_run() {
    tw::TeleCommand c;
    c.item = 2;
    c.data_path = "C:\\ORV\\DATA\\";
    return c;
}

// A home holding `securities` imported securities, made once by importing them.
const std::string& stocked_home(int securities) {
    static std::map<int, std::string> made;
    auto it = made.find(securities);
    if (it != made.end()) return it->second;
    const std::string home = root() + "/stocked-" + std::to_string(securities);
    fs::create_directories(home + "/ORV/DATA");
    fs::create_directories(home + "/INBOX");
    const std::string& csv = csv_folder(securities, 166, 'H');
    for (const auto& e : fs::directory_iterator(csv))
        fs::create_hard_link(e.path(), home + "/INBOX/" + e.path().filename().string());
    tw::dos_set_drive('C', home);
    const tw::TeleResult r = tw::import_inbox(complete_run(), nullptr, true, false);
    if (r.counts.securities_added != securities) std::abort();
    return made[securities] = home;
}

// The working home for one round: a data folder as stocked (price files linked, the
// security list copied, since the import changes only it) and the inbox linked in. Each
// round gets a folder of its own, removed with the rest at the end: a home removed just
// before the next is made leaves the file system with thousands of freshly freed inodes,
// which it passes over one by one for each new file for a while.
std::string prepare_round(const std::string& csv, int stocked) {
    static int round = 0;
    const std::string home = root() + "/work" + std::to_string(++round);
    fs::create_directories(home + "/ORV/DATA");
    fs::create_directories(home + "/INBOX");
    if (stocked > 0) {
        for (const auto& e : fs::directory_iterator(stocked_home(stocked) + "/ORV/DATA")) {
            const std::string name = e.path().filename().string();
            const std::string to = home + "/ORV/DATA/" + name;
            if (name.rfind("SECLIST", 0) == 0) fs::copy_file(e.path(), to);
            else fs::create_hard_link(e.path(), to);
        }
    }
    for (const auto& e : fs::directory_iterator(csv))
        fs::create_hard_link(e.path(), home + "/INBOX/" + e.path().filename().string());
    tw::dos_set_drive('C', home);
    return home;
}

double import_seconds(int files) {
    const auto t0 = std::chrono::steady_clock::now();
    const tw::TeleResult r = tw::import_inbox(complete_run(), nullptr, true, false);
    const auto t1 = std::chrono::steady_clock::now();
    if (r.counts.securities_added != files || r.counts.problems != 0) std::abort();
    return std::chrono::duration<double>(t1 - t0).count();
}

// One import of `files` new files into a home holding `stocked` securities.
void BM_ImportInbox(benchmark::State& state) {
    tw::testing::start_bench_platform();
    const int files = static_cast<int>(state.range(0));
    const int stocked = static_cast<int>(state.range(1));
    const std::string& csv = csv_folder(files, 166, 'N');
    if (stocked > 0) stocked_home(stocked);
    for (auto _ : state) {
        state.PauseTiming();
        prepare_round(csv, stocked);
        state.ResumeTiming();
        import_seconds(files);
    }
    state.counters["per_file"] = benchmark::Counter(static_cast<double>(state.iterations()) * files,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ImportInbox)
    ->Args({1000, 0})
    ->Args({1000, 10000})
    ->Args({10000, 0})
    ->Args({10000, 10000})
    ->ArgNames({"files", "stocked"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The same two imports in interleaved rounds: the stocked home's time over the empty one's.
void BM_ImportGrowth(benchmark::State& state) {
    tw::testing::start_bench_platform();
    const int files = static_cast<int>(state.range(0));
    const std::string& csv = csv_folder(files, 166, 'N');
    stocked_home(10000);
    double empty = 0, stocked = 0;
    for (auto _ : state) {
        prepare_round(csv, 0);
        empty += import_seconds(files);
        prepare_round(csv, 10000);
        stocked += import_seconds(files);
    }
    state.counters["empty_ms"] = empty / static_cast<double>(state.iterations()) * 1e3;
    state.counters["stocked_ms"] = stocked / static_cast<double>(state.iterations()) * 1e3;
    state.counters["ratio"] = empty > 0 ? stocked / empty : 0;
}
BENCHMARK(BM_ImportGrowth)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The whole tele.exe program (start, screen, Complete Run, summary) on 1,000 files of
// 500 rows. It runs from a folder of its own, so its hand-back to trendwright finds no
// program and ends there.
void BM_TeleProgram(benchmark::State& state) {
    const std::string& csv = csv_folder(1000, 500, 'P');
    const fs::path built = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tele.exe";
    if (!fs::exists(built)) {
        state.SkipWithError("tele.exe is not built");
        return;
    }
    const std::string bin = root() + "/bin";
    fs::create_directories(bin);
    fs::copy_file(built, bin + "/tele.exe", fs::copy_options::overwrite_existing);
    std::string home;
    long rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        home = prepare_round(csv, 0);
        const std::string command = "TW_HOME='" + home + "' '" + bin +
                                    "/tele.exe' --backend headless --today 12/19/2026 --keys '<ahead>x' "
                                    "'DS 2 3 A 555-0100 1 1200 C:\\ORV\\DATA\\ \"x\"' 2>/dev/null";
        state.ResumeTiming();
        if (std::system(command.c_str()) == -1) std::abort();
        rows += 1000L * 500;
    }
    if (!fs::exists(home + "/ORV/DATA/P00999.DAT")) state.SkipWithError("the import did not run");
    state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TeleProgram)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(root(), ec);
    return 0;
}
