// bench-libs: tw_backend_terminal tw_machine
// Converting one 640 x 350 graphics frame (a plot-like picture: a frame, a price line,
// bars and text-sized specks in several colours) into the bytes a terminal draws it
// with, per protocol: the cost of showing one cursor step of the plot screen.
#include <benchmark/benchmark.h>

#include "platform/backend/terminal/frame_picture.h"
#include "platform/video.h"

namespace {

const tw::DisplayFrame& plot_like_frame() {
    static const tw::DisplayFrame frame = [] {
        tw::video_install(tw::Adapter::vga);
        tw::bios_set_mode(16);
        for (int x = 0; x < 640; ++x) {
            tw::video_write_pixel(x, 0, 15);
            tw::video_write_pixel(x, 349, 15);
            tw::video_write_pixel(x, 60 + static_cast<int>((x * 37) % 97), 14);  // a jagged price line
            if (x % 3 == 0) tw::video_write_span(300 - (x * 7) % 40, x, x, 10);  // bar tops
        }
        for (int y = 0; y < 350; ++y) {
            tw::video_write_pixel(0, y, 15);
            tw::video_write_pixel(639, y, 15);
            if (y % 7 < 5) tw::video_write_span(y, 560, 560 + y % 50, static_cast<uint8_t>(1 + y % 14));
        }
        return tw::display_frame();
    }();
    return frame;
}

void convert(benchmark::State& state, tw::GraphicsProtocol protocol, tw::TerminalColours colours) {
    const tw::DisplayFrame& frame = plot_like_frame();
    tw::FramePicture picture(protocol, colours, tw::SymbolSet::unicode);
    // A 160 x 50 terminal with cells of 9 x 18 pixels.
    const tw::PictureArea area = tw::fit_picture(160, 49, 9, 18);
    size_t bytes = 0;
    for (auto _ : state) {
        std::string out = picture.draw(frame, area, 9, 18);
        bytes = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_FrameAsSymbols256(benchmark::State& s) {
    convert(s, tw::GraphicsProtocol::symbols, tw::TerminalColours::indexed_256);
}
void BM_FrameAsSymbolsDirect(benchmark::State& s) {
    convert(s, tw::GraphicsProtocol::symbols, tw::TerminalColours::direct);
}
void BM_FrameAsSixel(benchmark::State& s) { convert(s, tw::GraphicsProtocol::sixel, tw::TerminalColours::direct); }
void BM_FrameAsKittyPng(benchmark::State& s) {
    convert(s, tw::GraphicsProtocol::kitty, tw::TerminalColours::direct);
}

BENCHMARK(BM_FrameAsSymbols256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameAsSymbolsDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameAsSixel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameAsKittyPng)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
