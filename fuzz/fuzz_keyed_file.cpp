// Opens a keyed pair made of the input bytes and walks, reads, stores and deletes on it.
// Input: two bytes giving the index file's length, the index bytes, then the data bytes (the
// header's block and record counts held near what the files hold: bounded_pair_input).
// fuzz-libs: tw_storage tw_platform
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/scratch_folder.h"
#include "platform/dos.h"
#include "storage/keyed_file.h"

namespace {

constexpr int OFFSETS[4] = {0, 0, 40, 128};

std::string folder() { return tw_fuzz::scratch_folder("keyed"); }

struct Pair {
    char value[41] = {};
    char other[89] = {};
    char* fields[3] = {nullptr, value, other};
    char key[64] = {};
    int run(char c, const char* k = "") {
        std::snprintf(key, sizeof key, "%s", k);
        return tw::keyed_file_command(c, key, sizeof key, 2, fields, OFFSETS, tw::keyed_field_map, 128);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tw::dos_set_drive('C', folder());
    const std::vector<uint8_t> input = tw_fuzz::bounded_pair_input(data, size);
    tw_fuzz::write_pair_input(input.data(), input.size(), "FZ.IDX", "FZ.DAT");

    Pair p;
    if (p.run('O', "C:\\FZ") < 0) return 0;
    std::vector<std::string> seen;
    int steps = 0;
    for (int r = p.run('F'); r != 0; r = p.run('N')) {
        if (++steps > 20000) std::abort();  // a walk that does not end
        if (seen.size() < 16) seen.push_back(p.key);
    }
    steps = 0;
    for (int r = p.run('L'); r != 0; r = p.run('P'))
        if (++steps > 20000) std::abort();
    for (const auto& k : seen) p.run('G', k.c_str());
    p.run('S', "FUZZ");
    p.run('S', seen.empty() ? "A" : seen.front().c_str());
    if (seen.size() > 1) p.run('D', seen[1].c_str());
    p.run('D', "FUZZ");
    std::string problem;
    tw::keyed_file_check(&problem);
    tw::keyed_file_check(&problem, 128);
    if (tw::keyed_tree_readable()) {
        tw::KeyedReclaimed back;
        tw::keyed_file_reclaim(128, back);
    }
    p.run('C');
    if (tw::dos_open_handle_count() != 0) std::abort();
    return 0;
}

// Well-formed pairs to mutate: one leaf, and a two-level tree with freed blocks and records.
extern "C" size_t tw_fuzz_seed(int index, std::vector<uint8_t>* out) {
    if (index > 1) return 0;
    tw::dos_set_drive('C', folder());
    tw_fuzz::remove_scratch("SEED.IDX");
    tw_fuzz::remove_scratch("SEED.DAT");
    Pair p;
    if (p.run('O', "C:\\SEED") < 0) return 0;
    int count = index == 0 ? 12 : 150;  // one leaf; a root over six leaves
    for (int i = 0; i < count; ++i) {
        char k[32];
        std::snprintf(k, sizeof k, "%c%05d-%d", 'A' + i % 26, i * 7919 % 10007, i % 3);
        p.run('S', k);
    }
    for (int i = 0; i < count; i += 5) {
        char k[32];
        std::snprintf(k, sizeof k, "%c%05d-%d", 'A' + i % 26, i * 7919 % 10007, i % 3);
        p.run('D', k);
    }
    p.run('C');
    return tw_fuzz::read_pair_input("SEED.IDX", "SEED.DAT", out);
}
