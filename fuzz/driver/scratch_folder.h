#pragma once
// The scratch folder of a fuzz target that turns its input into files: made on first use
// under /tmp ("twfuzz-<name>-XXXXXX") and removed with everything in it at exit; whole
// files written from the input and read back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace tw_fuzz {

inline char g_scratch[96];  // plain storage: still there when the exit handler runs

inline void remove_scratch_folder() {
    std::error_code ec;
    std::filesystem::remove_all(g_scratch, ec);
}

// On a memory file system where there is one (/dev/shm): every input of a target that
// works on files is written, read and changed there, and a real disk (its journal, its
// forced writes) would make each run many times slower. `in_memory` false keeps the
// folder under /tmp.
inline std::string scratch_folder(const char* name, bool in_memory = true) {
    if (!g_scratch[0]) {
        bool made = false;
        if (in_memory) {
            std::snprintf(g_scratch, sizeof g_scratch, "/dev/shm/twfuzz-%s-XXXXXX", name);
            made = ::mkdtemp(g_scratch) != nullptr;
        }
        if (!made) {
            std::snprintf(g_scratch, sizeof g_scratch, "/tmp/twfuzz-%s-XXXXXX", name);
            if (!::mkdtemp(g_scratch)) std::abort();
        }
        std::atexit(remove_scratch_folder);
    }
    return g_scratch;
}

inline void write_scratch(const std::string& file, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen((std::string(g_scratch) + "/" + file).c_str(), "wb");
    if (!f) return;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

inline std::vector<uint8_t> read_scratch(const std::string& file) {
    std::vector<uint8_t> out;
    std::FILE* f = std::fopen((std::string(g_scratch) + "/" + file).c_str(), "rb");
    if (!f) return out;
    int c;
    while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    return out;
}

// A keyed pair as one input: two bytes giving the index file's length, the index bytes,
// then the data bytes. Writes the two files of an input.
inline void write_pair_input(const uint8_t* data, size_t size, const std::string& index, const std::string& records) {
    size_t idx_len = size >= 2 ? data[0] + 256u * data[1] : 0;
    const uint8_t* rest = size >= 2 ? data + 2 : data;
    size_t rest_len = size >= 2 ? size - 2 : 0;
    if (idx_len > rest_len) idx_len = rest_len;
    write_scratch(index, rest, idx_len);
    write_scratch(records, rest + idx_len, rest_len - idx_len);
}

// The input of the two files (a seed); its length, 0 when the index is too long.
inline size_t read_pair_input(const std::string& index, const std::string& records, std::vector<uint8_t>* out) {
    const std::vector<uint8_t> idx = read_scratch(index), dat = read_scratch(records);
    if (idx.size() > 65535) return 0;
    out->clear();
    out->push_back(static_cast<uint8_t>(idx.size() & 0xFF));
    out->push_back(static_cast<uint8_t>(idx.size() >> 8));
    out->insert(out->end(), idx.begin(), idx.end());
    out->insert(out->end(), dat.begin(), dat.end());
    return out->size();
}

}  // namespace tw_fuzz
