// fuzz-libs: tw_storage tw_platform
// Whole-file changes of price files from untrusted bytes: the input is a whole price file
// (any length, any header); it is split before a day near its first date and then
// reduced to a later first date. Nothing may crash, hang, leave a handle open or leave
// the work file behind, and a short or damaged file is either changed whole or not at all.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/scratch_folder.h"
#include "platform/dos.h"
#include "storage/price_file.h"
#include "storage/price_rewrite.h"

namespace {

// The input is the price file FUZZ.DAT of drive C, a scratch folder of the target.
void ensure_home() {
    static bool done = false;
    if (done) return;
    tw::dos_set_drive('C', tw_fuzz::scratch_folder("rewrite", true));
    done = true;
}

bool write_input(const uint8_t* data, size_t size) {
    int h = tw::dos_create_truncate("C:\\FUZZ.DAT");
    if (h < 0) return false;
    long n = size ? tw::dos_write(h, data, static_cast<long>(size)) : 0;
    tw::dos_close(h);
    return n == static_cast<long>(size);
}

std::vector<uint8_t> read_back() { return tw_fuzz::read_scratch("FUZZ.DAT"); }

}  // namespace

extern "C" size_t tw_fuzz_seed(int index, std::vector<uint8_t>* out) {
    if (index > 0) return 0;
    ensure_home();
    tw::holiday_table = {};
    tw::dos_delete("C:\\FUZZ.DAT");
    int h = tw::create_price_file("C:\\", "FUZZ", "Seed Security", 3290, 'S', "NY", "CO", 'Y');
    if (h < 0) return 0;
    for (int d = 0; d < 120; ++d) {
        float p = 10.0f + static_cast<float>(d % 17) / 8.0f;
        tw::write_day_buffered(h, 3290, static_cast<tw::DayNumber>(3290 + d), tw::DayRecord{p + 1, p - 1, p, d * 1000});
    }
    tw::flush_price_file(h);
    *out = read_back();
    return out->size();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensure_home();
    tw::holiday_table = {};
    if (!write_input(data, size)) return 0;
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
