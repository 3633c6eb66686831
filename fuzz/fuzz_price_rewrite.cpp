// fuzz-libs: tw_storage tw_platform
// Whole-file changes of price files from untrusted bytes: the input is a whole price file
// (any length, any header); it is split before a day near its first date and then
// reduced to a later first date. Nothing may crash, hang, leave a handle open or leave
// the work file behind, and a short or damaged file is either changed whole or not at all.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/price_input.h"
#include "platform/dos.h"
#include "storage/price_file.h"
#include "storage/price_rewrite.h"

extern "C" size_t tw_fuzz_seed(int index, std::vector<uint8_t>* out) {
    if (index > 0) return 0;
    tw_fuzz::use_price_home("rewrite");
    *out = tw_fuzz::seed_price_file(120, 1000);
    return out->size();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tw_fuzz::use_price_home("rewrite");
    tw::holiday_table = {};
    if (!tw_fuzz::write_price_input(data, size)) return 0;
    tw::reset_price_cache();
    tw::PriceHeader header;
    int h = tw::open_price_file("C:\\FUZZ", &header);
    if (h < 0) std::abort();
    tw::dos_close(h);
    // Wild dates would make every run a walk over decades of days: such files are only
    // split close to their first date and reduced over a short span. A change writes its
    // file through to the disk: one input in four is changed.
    static unsigned runs = 0;
    if (runs++ % 4 != 0) return 0;
    const uint8_t pick = size > 0 ? data[size - 1] : 0;
    const auto effective = static_cast<tw::DayNumber>(header.first_date + pick % 90);
    const double factor = 0.5 + pick % 7;
    (void)tw::split_price_file("C:\\", "FUZZ", effective, factor, nullptr);
    if (header.last_date >= header.first_date && header.last_date - header.first_date < 3000) {
        std::snprintf(header.ticker, sizeof header.ticker, "FUZZ");
        const auto first = static_cast<tw::DayNumber>(header.first_date + pick % 40);
        (void)tw::reduce_price_file_days("C:\\", header, first, nullptr);
    }
    if (tw::dos_file_exists(tw::price_work_file_path("C:\\"))) std::abort();
    if (tw::dos_open_handle_count() != 0) std::abort();
    return 0;
}
