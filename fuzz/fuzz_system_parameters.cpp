// fuzz-libs: tw_storage tw_platform
// The parameters block from untrusted bytes: decoded, applied, encoded again (which must
// give back the texts as decoded), and loaded at start-up from a file of those bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver/scratch_folder.h"
#include "platform/dos.h"
#include "storage/system_parameters.h"

namespace {

// Both entry points call this first, so drive C is mapped once per process and every later input
// works in the same folder.
void ensure_home() {
    static bool done = false;
    if (done) return;
    tw::dos_set_drive('C', tw_fuzz::scratch_folder("sysparms"));
    done = true;
}

}  // namespace

extern "C" size_t tw_fuzz_seed(int index, std::vector<uint8_t>* out) {
    if (index > 0) return 0;
    ensure_home();
    tw::SystemParameters p = tw::default_system_parameters();
    out->assign(p.block, p.block + tw::BLOCK_SIZE);
    return out->size();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensure_home();
    tw::Block block = {};
    // Input shorter than a block leaves zeros in the tail, and longer input is cut, so the copy
    // stays inside both buffers.
    std::memcpy(block, data, size < sizeof block ? size : sizeof block);
    tw::SystemParameters p;
    tw::decode_system_parameters(block, p);
    for (int i = 0; i < tw::SYSPARMS_TEXT_FIELDS; ++i)
        if (std::strlen(p.text[i]) > static_cast<size_t>(tw::sysparm_field_width(i))) std::abort();
    tw::apply_system_parameters(p);
    if (tw::system_settings.data_path.empty() || tw::system_settings.data_path.back() != '\\') std::abort();
    // The comparison below needs the texts as first decoded, so the encoder works on a copy of p.
    tw::SystemParameters copy = p;
    tw::Block encoded;
    tw::encode_system_parameters(copy, encoded);
    tw::SystemParameters again;
    tw::decode_system_parameters(encoded, again);
    for (int i = 0; i < tw::SYSPARMS_TEXT_FIELDS; ++i)
        if (std::strcmp(p.text[i], again.text[i]) != 0) std::abort();

    // The file gets the raw input, neither padded nor cut, so the loader also meets empty files
    // and lengths other than one block.
    int h = tw::dos_create_truncate(tw::SYSTEM_PARAMETERS_FILE);
    if (h < 0) std::abort();
    if (size) tw::dos_write(h, data, static_cast<long>(size));
    tw::dos_close(h);
    int r = tw::load_system_parameters();
    if (r < 0 || tw::dos_open_handle_count() != 0) std::abort();
    // Only a result of 0 has to come with the valid marker; a positive result is accepted as well.
    if (r == 0 && tw::system_settings.marker != tw::SYSPARMS_VALID_MARKER) std::abort();
    return 0;
}
