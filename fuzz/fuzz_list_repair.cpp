// fuzz-libs: tw_storage tw_platform
// The check and repair of the security list on a pair made of untrusted bytes. Input:
// two bytes giving the index file's length, the index bytes, then the data bytes (the
// header's block and record counts held near what the files hold: bounded_pair_input). The
// repair must end, leave no handle open, and leave a list that a second check finds
// sound with the same records (unless it said it could not repair it).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/scratch_folder.h"
#include "platform/dos.h"
#include "storage/keyed_file.h"
#include "storage/list_repair.h"
#include "storage/records.h"

namespace {

std::string folder() { return tw_fuzz::scratch_folder("lists"); }

void clear_folder() {
    for (const char* name :
         {"SECLIST.IDX", "SECLIST.DAT", "SECLBAD.IDX", "SECLBAD.DAT", "SECLNEW.IDX", "SECLNEW.DAT"})
        tw_fuzz::remove_scratch(name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tw::dos_set_drive('C', folder());
    clear_folder();
    const std::vector<uint8_t> input = tw_fuzz::bounded_pair_input(data, size);
    tw_fuzz::write_pair_input(input.data(), input.size(), "SECLIST.IDX", "SECLIST.DAT");

    const tw::ListCheckResult first = tw::check_and_repair_lists("C:\\")[0];
    if (tw::dos_open_handle_count() != 0) std::abort();
    const tw::ListCheckResult second = tw::check_and_repair_lists("C:\\")[0];
    if (first.state == tw::ListCheck::absent) {
        if (second.state != tw::ListCheck::absent) std::abort();
    } else if (first.state != tw::ListCheck::failed) {
        // One repair settles it: the next check finds nothing to repair, and the records
        // the repair left are all still there.
        if (second.state != tw::ListCheck::sound) std::abort();
        if (second.records != first.records) std::abort();
    }
    if (tw::dos_open_handle_count() != 0) std::abort();
    return 0;
}

// A sound list of 40 securities with some deleted (free records and blocks), to mutate.
extern "C" size_t tw_fuzz_seed(int index, std::vector<uint8_t>* out) {
    if (index > 0) return 0;
    tw::dos_set_drive('C', folder());
    clear_folder();
    char key[128];
    tw::SecurityRecord r;
    std::snprintf(key, sizeof key, "C:\\SECLIST");
    if (tw::security_list_command('O', key, sizeof key, r) < 0) return 0;
    for (int i = 0; i < 40; ++i) {
        r = tw::SecurityRecord{};
        std::snprintf(r.ticker, sizeof r.ticker, "S%02d", i);
        std::snprintf(r.name, sizeof r.name, "Security %d", i);
        std::snprintf(r.type, sizeof r.type, "S");
        std::snprintf(r.status, sizeof r.status, "A");
        std::snprintf(key, sizeof key, "S%02d", i);
        tw::security_list_command('S', key, sizeof key, r);
    }
    for (int i = 0; i < 40; i += 7) {
        std::snprintf(key, sizeof key, "S%02d", i);
        tw::security_list_command('D', key, sizeof key, r);
    }
    tw::security_list_command('C', key, sizeof key, r);
    return tw_fuzz::read_pair_input("SECLIST.IDX", "SECLIST.DAT", out);
}
