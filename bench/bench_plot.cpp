// bench-libs: tw_reports tw_analysis tw_graphics tw_tui tw_storage tw_platform GTest::gtest
// The Stock Plots screen per resolution class: the whole first picture of a security
// (ticker entry, load, indicators with their drawing passes, both panels, the values and
// the rating), and cursor steps (each redraws the date, the 21 value rows, the arrows,
// the cursor marks and rates the day). Keys come from a scripted back end.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/backend/backend.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "platform/video.h"
#include "reports/plot_screen.h"
#include "storage/system_parameters.h"
#include "support/bench_securities.h"
#include "support/scripted_backend.h"
#include "tui/colours.h"
#include "tui/screen.h"

namespace {

constexpr tw::DayNumber FIRST = 3290;  // Monday 01/02/89

struct Home {
    tw::DayNumber market = 0;
    Home() {
        char pattern[] = "/tmp/twbench-plot-XXXXXX";
        if (!::mkdtemp(pattern)) std::abort();
        tw::PlatformOptions options;
        options.backend = "headless";
        if (tw::platform_start(options) != 0) std::abort();
        tw::dos_set_drive('C', pattern);
        tw::holiday_table = {};
        tw::dos_make_directory("C:\\ORV");
        tw::dos_make_directory("C:\\ORV\\DATA");
        tw::system_settings.data_path = "C:\\ORV\\DATA\\";
        uint32_t seed = 7;
        market = tw::testing::write_random_walk_prices(tw::system_settings.data_path, "BENCH", "CO", FIRST, 400,
                                                       400, seed);
    }
};

Home& home() {
    static Home h;
    return h;
}

const tw::Adapter ADAPTERS[3] = {tw::Adapter::hercules, tw::Adapter::cga, tw::Adapter::vga};

// One run of the screen on the keys: the ticker, `steps` cursor steps, Esc.
void run_screen(int resolution, int steps) {
    tw::video_install(ADAPTERS[resolution]);
    tw::current_video_mode = 0;
    int mode = 3;
    tw::detect_display(mode, tw::board_code, tw::colour_display);
    auto& keys = tw::testing::scripted_keys();
    keys.keys.clear();
    keys.screens.clear();
    for (char c : std::string("BENCH")) keys.keys.push_back({static_cast<uint8_t>(c), 0});
    keys.keys.push_back({13, 0});
    for (int i = 0; i < steps; ++i) keys.keys.push_back({0, 75});
    keys.keys.push_back({27, 1});
    tw::run_plots(tw::system_settings.data_path, home().market, mode);
}

void BM_PlotFirstPicture(benchmark::State& state) {
    home();
    tw::reset_colours();
    tw::backend_install(&tw::testing::SCRIPTED_BACKEND);
    for (auto _ : state) run_screen(static_cast<int>(state.range(0)), 0);
    tw::backend_install(nullptr);
}
BENCHMARK(BM_PlotFirstPicture)->DenseRange(0, 2)->ArgName("class")->Unit(benchmark::kMillisecond);

// 100 cursor steps per run; the time per step is this less the first picture, over 100.
void BM_PlotCursorSteps(benchmark::State& state) {
    home();
    tw::reset_colours();
    tw::backend_install(&tw::testing::SCRIPTED_BACKEND);
    for (auto _ : state) run_screen(static_cast<int>(state.range(0)), 100);
    state.SetItemsProcessed(state.iterations() * 100);
    tw::backend_install(nullptr);
}
BENCHMARK(BM_PlotCursorSteps)->DenseRange(0, 2)->ArgName("class")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
