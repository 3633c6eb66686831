// fuzz-libs: tw_storage tw_platform
// Price files from untrusted bytes: the input is a whole file (header and day blocks, any
// length); it is opened, its header decoded, days around its first and last dates read
// through the cache (extending a short file), rewritten with both writers and the header
// updated. Nothing may crash, hang or leave a handle open.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/price_input.h"
#include "platform/dos.h"
#include "storage/price_file.h"

extern "C" size_t tw_fuzz_seed(int index, std::vector<uint8_t>* out) {
    if (index > 1) return 0;
    tw_fuzz::use_price_home("price");
    *out = tw_fuzz::seed_price_file(index == 0 ? 60 : 300, 10);
    if (index == 1 && out->size() > 700) out->resize(out->size() - 300);  // cut inside a block
    return out->size();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tw_fuzz::use_price_home("price");
    tw::holiday_table = {};
    if (!tw_fuzz::write_price_input(data, size)) return 0;
    tw::reset_price_cache();

    tw::PriceHeader header;
    int h = tw::open_price_file("C:\\FUZZ", &header);
    if (h < 0) std::abort();
    // The days read stay near the header's dates, so that a wild first date does not turn
    // every run into a megabyte of extension (a single far read is still tried below).
    const tw::DayNumber first = header.first_date;
    uint8_t pick = size > 0 ? data[0] : 0;
    tw::DayRecord rec;
    for (int i = 0; i < 40; ++i) {
        auto day = static_cast<tw::DayNumber>(first + (pick * 7 + i * 13) % 400 - 20);
        tw::read_day_record(i % 5 == 0, h, first, day, rec);
    }
    if (header.last_date > first && header.last_date - first < 3000)
        tw::read_day_record(false, h, first, header.last_date, rec);
    if (pick == 0xFF) tw::read_day_record(true, h, first, static_cast<tw::DayNumber>(first + 30000), rec);

    tw::write_day_record(h, first, static_cast<tw::DayNumber>(first + pick), tw::DayRecord{2, 3, 1, -5});
    for (int i = 0; i < 50; ++i)
        tw::write_day_buffered(h, first, static_cast<tw::DayNumber>(first + i * 2 - 4),
                               tw::DayRecord{1, 2, 0, 1 << 25});
    if (tw::flush_price_file(h) != 0) std::abort();  // a writable file in a temp folder

    tw::DayNumber f = 0, l = 0;
    if (tw::update_price_header("C:\\FUZZ", header, &f, &l) != 0) std::abort();
    if (tw::dos_open_handle_count() != 0) std::abort();
    return 0;
}
