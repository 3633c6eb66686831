#pragma once
// The price file input of a fuzz target: the file FUZZ.DAT of drive C, which is a scratch
// folder of the target, written from the input bytes; and a seed price file of a run of
// days, as bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "driver/scratch_folder.h"
#include "platform/dos.h"
#include "storage/price_file.h"

namespace tw_fuzz {

// Makes drive C the scratch folder `name` on first use (see scratch_folder).
inline void use_price_home(const char* name) {
    static bool done = false;
    if (done) return;
    tw::dos_set_drive('C', scratch_folder(name));
    done = true;
}

// False when the file could not be written whole.
inline bool write_price_input(const uint8_t* data, size_t size) {
    int h = tw::dos_create_truncate("C:\\FUZZ.DAT");
    if (h < 0) return false;
    long n = size ? tw::dos_write(h, data, static_cast<long>(size)) : 0;
    tw::dos_close(h);
    return n == static_cast<long>(size);
}

// FUZZ.DAT made afresh with `days` days from day 3290, the volume rising by
// `volume_step` a day; its bytes (none when it could not be made).
inline std::vector<uint8_t> seed_price_file(int days, int volume_step) {
    tw::holiday_table = {};
    tw::dos_delete("C:\\FUZZ.DAT");
    int h = tw::create_price_file("C:\\", "FUZZ", "Seed Security", 3290, 'S', "NY", "CO", 'Y');
    if (h < 0) return {};
    for (int d = 0; d < days; ++d) {
        float p = 10.0f + static_cast<float>(d % 17) / 8.0f;
        tw::write_day_buffered(h, 3290, static_cast<tw::DayNumber>(3290 + d),
                               tw::DayRecord{p + 1, p - 1, p, d * volume_step});
    }
    tw::flush_price_file(h);
    return read_scratch("FUZZ.DAT");
}

}  // namespace tw_fuzz
