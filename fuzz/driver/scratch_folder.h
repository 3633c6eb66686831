#pragma once
// The scratch folder of a fuzz target that turns its input into files: a folder
// ("/fuzz-<name>") of the memory file system under the DOS services (host_files.h), made
// on first use. Nothing reaches the disk and no input costs a system call, so a target
// that works on files runs as fast as its code allows; whole files are written from the
// input and read back through the same calls.
#include <fcntl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host_files.h"

namespace tw_fuzz {

inline std::string scratch_folder(const char* name) {
    static const std::string folder = [name] {
        tw::host_files::use_memory(true);
        const std::string made = std::string("/fuzz-") + name;
        if (tw::host_files::mkdir(made.c_str(), 0700) != 0) std::abort();
        return made;
    }();
    return folder;
}

// A file of the scratch folder (made under the name its target gave first).
inline std::string scratch_path(const std::string& file) { return scratch_folder("files") + "/" + file; }

inline void write_scratch(const std::string& file, const uint8_t* data, size_t size) {
    const int fd = tw::host_files::open(scratch_path(file).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return;
    if (size) (void)tw::host_files::pwrite(fd, data, size, 0);
    tw::host_files::close(fd);
}

inline std::vector<uint8_t> read_scratch(const std::string& file) {
    std::vector<uint8_t> out;
    const int fd = tw::host_files::open(scratch_path(file).c_str(), O_RDONLY);
    if (fd < 0) return out;
    uint8_t buffer[4096];
    for (off_t at = 0;;) {
        const ssize_t n = tw::host_files::pread(fd, buffer, sizeof buffer, at);
        if (n <= 0) break;
        out.insert(out.end(), buffer, buffer + n);
        at += n;
    }
    tw::host_files::close(fd);
    return out;
}

inline void remove_scratch(const std::string& file) { tw::host_files::unlink(scratch_path(file).c_str()); }

// Empties a folder of the scratch folder and the folders in it (the folders stay).
inline void empty_scratch_folder(const std::string& folder) {
    const std::string path = scratch_path(folder);
    std::vector<std::string> names;
    if (tw::host_files::list_folder(path.c_str(), names) != 0) return;
    for (const std::string& n : names)
        if (tw::host_files::unlink((path + "/" + n).c_str()) != 0) empty_scratch_folder(folder + "/" + n);
}

// A keyed pair as one input: two bytes giving the index file's length, the index bytes,
// then the data bytes. Writes the two files of an input.
inline void write_pair_input(const uint8_t* data, size_t size, const std::string& index,
                             const std::string& records) {
    size_t idx_len = size >= 2 ? data[0] + 256u * data[1] : 0;
    const uint8_t* rest = size >= 2 ? data + 2 : data;
    size_t rest_len = size >= 2 ? size - 2 : 0;
    if (idx_len > rest_len) idx_len = rest_len;
    write_scratch(index, rest, idx_len);
    write_scratch(records, rest + idx_len, rest_len - idx_len);
}

// A pair input with the index header's counts of blocks and records (bytes 18 and 22)
// held to at most 64 past what its files hold: a header that claims tens of thousands
// more sends the check and the repair through the same few lines for each of them,
// writing megabytes per input, and reaches nothing a nearer claim does not.
inline std::vector<uint8_t> bounded_pair_input(const uint8_t* data, size_t size) {
    std::vector<uint8_t> input(data, data + size);
    if (size < 2 + 26) return input;
    const size_t idx_len = std::min<size_t>(data[0] + 256u * data[1], size - 2);
    const size_t blocks = idx_len / 512, records = (size - 2 - idx_len) / 128;
    auto bound = [&input, idx_len](size_t offset, size_t most) {
        if (offset + 2 > idx_len) return;
        uint8_t* word = input.data() + 2 + offset;
        if (static_cast<size_t>(word[0] | word[1] << 8) <= most) return;
        word[0] = static_cast<uint8_t>(most & 0xFF);
        word[1] = static_cast<uint8_t>(most >> 8);
    };
    bound(18, blocks + 64);
    bound(22, records + 64);
    return input;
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
