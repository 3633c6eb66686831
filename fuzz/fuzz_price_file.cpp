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

#include "driver/scratch_folder.h"
#include "platform/dos.h"
#include "storage/price_file.h"

namespace {

// The input is the price file FUZZ.DAT of drive C, a scratch folder of the target.
void ensure_home() {
    static bool done = false;
    if (done) return;
    tw::dos_set_drive('C', tw_fuzz::scratch_folder("price"));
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
    if (index > 1) return 0;
    ensure_home();
    tw::holiday_table = {};
    tw::dos_delete("C:\\FUZZ.DAT");
    int h = tw::create_price_file("C:\\", "FUZZ", "Seed Security", 3290, 'S', "NY", "CO", 'Y');
    if (h < 0) return 0;
    int days = index == 0 ? 60 : 300;
    for (int d = 0; d < days; ++d) {
        float p = 10.0f + static_cast<float>(d % 17) / 8.0f;
        tw::write_day_buffered(h, 3290, static_cast<tw::DayNumber>(3290 + d), tw::DayRecord{p + 1, p - 1, p, d * 10});
    }
    tw::flush_price_file(h);
    *out = read_back();
    if (index == 1 && out->size() > 700) out->resize(out->size() - 300);  // cut inside a block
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
        tw::write_day_buffered(h, first, static_cast<tw::DayNumber>(first + i * 2 - 4), tw::DayRecord{1, 2, 0, 1 << 25});
    if (tw::flush_price_file(h) != 0) std::abort();  // a writable file in a temp folder

    tw::DayNumber f = 0, l = 0;
    if (tw::update_price_header("C:\\FUZZ", header, &f, &l) != 0) std::abort();
    if (tw::dos_open_handle_count() != 0) std::abort();
    return 0;
}
