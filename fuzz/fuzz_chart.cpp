// fuzz-libs: tw_graphics tw_analysis tw_tui tw_storage tw_platform
// The stock chart drawn from whatever a price file can hold: the input's bytes become the
// raw 32-bit prices and volumes of the 264 positions (NaN, infinities, huge and negative
// values included), the range and the days, and a last byte picks one indicator series;
// the price panel, that series' images and the month letters are made, and now and then
// the whole page is printed into memory. Nothing may crash or
// overflow, and every page has all of its strips.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/history.h"
#include "graphics/chart_image.h"
#include "graphics/chart_panels.h"
#include "graphics/chart_print.h"
#include "graphics/chart_series.h"
#include "platform/printer_port.h"
#include "printing/printer.h"

namespace {

// Reads the next 4 bytes (zero past the end).
uint32_t take(const uint8_t*& p, const uint8_t* end) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | (p < end ? *p++ : 0u);
    return v;
}

float as_float(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

size_t count(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

extern "C" size_t tw_fuzz_seed(int index, std::vector<uint8_t>* out) {
    if (index > 7) return 0;
    // A plain rising series for each indicator, one with no positive low, and one that
    // prints the page.
    out->clear();
    auto put = [out](uint32_t v) {
        for (int i = 3; i >= 0; --i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto put_float = [&put](float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        put(bits);
    };
    put(0);
    for (int k = 0; k < tw::CHART_DAYS; ++k) {
        const float f = 10.0f + k * 0.125f;
        put_float(f + 0.25f);
        put_float(index == 6 ? 0.0f : f - 0.25f);
        put_float(f);
        put(1000 + static_cast<uint32_t>(k));
    }
    put_float(1.0E10f);
    put_float(0.99f);
    out->push_back(index == 7 ? 0x7F : static_cast<uint8_t>(index));
    return out->size();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    tw::History h{};
    const uint32_t first = take(p, end);
    for (int k = 0; k < tw::CHART_DAYS; ++k) {
        h.high[k] = as_float(take(p, end));
        h.low[k] = as_float(take(p, end));
        h.close[k] = as_float(take(p, end));
        h.volume[k] = static_cast<int32_t>(take(p, end) & 0xFFFFFF);  // 24 bits, as stored
        h.day[k] = static_cast<tw::DayNumber>(static_cast<int16_t>(first & 0xFFFF) + k);
    }
    // The range as the loader sets it, or from the input when it has bytes left.
    h.range_low = p < end ? as_float(take(p, end)) : 1.0E10f;
    h.range_high = p < end ? as_float(take(p, end)) : 0.99f;
    // The byte after the range picks the work of this input: one indicator series with
    // its three panel images (all six cost a run six times as much and reach nothing
    // more), and one input in 64 the whole printed page besides.
    const uint8_t pick = p < end ? *p : 0;

    // The price panel, the month letters and the picked series' images.
    const tw::ChartImage price = tw::price_panel_image(h);
    tw::ChartSeries s;
    switch (pick % 6) {
        case 0: tw::chart_accumulation_series(h, s); break;
        case 1: tw::chart_volume_oscillator_series(h, s); break;
        case 2: tw::chart_relative_strength_series(h, s); break;
        case 3: tw::chart_price_phase_series(h, s); break;
        case 4: tw::chart_stochastic_series(h, s); break;
        default: tw::chart_on_balance_volume_series(h, s); break;
    }
    const tw::ChartImage histogram = tw::histogram_panel_image(s);
    const tw::ChartImage fixed = tw::line_panel_image(s, tw::LinePanelKind::fixed_percent, 26, 63);
    const tw::ChartImage scaled = tw::line_panel_image(s, tw::LinePanelKind::scaled, 0, 0);
    if (histogram.rows() != tw::INDICATOR_PANEL_ROWS || fixed.rows() != scaled.rows()) __builtin_trap();
    for (tw::PrinterKind kind : {tw::PrinterKind::dot_matrix, tw::PrinterKind::laserjet})
        if (tw::month_line_text(kind, h, h.day[tw::CHART_REFERENCE_POSITION]).size() != tw::MONTH_LINE_WIDTH)
            __builtin_trap();
    if (price.rows() != tw::PRICE_PANEL_ROWS) __builtin_trap();

    // Now and then the whole page, in the family the input picks.
    if ((pick & 0x3F) == 0x3F) {
        const tw::PrinterKind kind = pick & 0x40 ? tw::PrinterKind::laserjet : tw::PrinterKind::dot_matrix;
        tw::printer_use_memory_sink();
        tw::set_printer_kind(kind);
        if (!tw::print_chart_page(h, "FUZZ", "Fuzzed Prices")) __builtin_trap();
        const std::string page = tw::printer_memory_bytes(true);
        const size_t strips = kind == tw::PrinterKind::laserjet ? count(page, "\x1b*b60W") / 8
                                                                : count(page, "\x1bK\xe0\x01");
        if (strips != static_cast<size_t>(tw::PRICE_PANEL_STRIPS + 1 + 6 * (tw::INDICATOR_PANEL_STRIPS + 1)))
            __builtin_trap();
        tw::clear_printer_kind();
    }
    return 0;
}
