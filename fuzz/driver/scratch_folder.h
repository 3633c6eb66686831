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

inline std::string scratch_folder(const char* name) {
    if (!g_scratch[0]) {
        std::snprintf(g_scratch, sizeof g_scratch, "/tmp/twfuzz-%s-XXXXXX", name);
        if (!::mkdtemp(g_scratch)) std::abort();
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

}  // namespace tw_fuzz
