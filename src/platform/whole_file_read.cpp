// The whole-file read of the worker threads.
#include "platform/whole_file_read.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/host_open.h"

namespace tw {

namespace {

// Reads from `offset` until the end of the file or `want` bytes; the bytes read, or -1.
long read_from(int fd, char* out, size_t want, off_t offset) {
    size_t total = 0;
    while (total < want) {
        const ssize_t n = ::pread(fd, out + total, want - total, offset + static_cast<off_t>(total));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        total += static_cast<size_t>(n);
    }
    return static_cast<long>(total);
}

WholeFileRead read_open_file(int fd, size_t limit, std::string& bytes) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return WholeFileRead::failed;
    if (!S_ISREG(st.st_mode)) return WholeFileRead::not_plain;
    const size_t size = static_cast<size_t>(st.st_size);
    if (size > limit) return WholeFileRead::too_large;
    // One byte more than the size asks the read to say the end was reached, so a file
    // that kept its size costs one read.
    bytes.resize(size + 1);
    long got = read_from(fd, bytes.data(), size + 1, 0);
    if (got < 0) return WholeFileRead::failed;
    size_t have = static_cast<size_t>(got);
    // A file that grew since the look: read on to its end, within the limit.
    while (have == bytes.size()) {
        if (have > limit) return WholeFileRead::too_large;
        bytes.resize(std::min(limit + 1, have * 2));
        got = read_from(fd, bytes.data() + have, bytes.size() - have, static_cast<off_t>(have));
        if (got < 0) return WholeFileRead::failed;
        if (got == 0) break;
        have += static_cast<size_t>(got);
    }
    if (have > limit) return WholeFileRead::too_large;
    bytes.resize(have);
    return WholeFileRead::ok;
}

}  // namespace

WholeFileRead read_whole_file(const std::string& host_path, size_t limit, std::string& bytes) {
    bytes.clear();
    if (host_path.empty()) return WholeFileRead::missing;
    const int fd = ::open(host_path.c_str(), O_RDONLY | host_open::flags(false));
    if (fd < 0) return errno == ENOENT ? WholeFileRead::missing : WholeFileRead::failed;
    const WholeFileRead result = read_open_file(fd, limit, bytes);
    ::close(fd);
    if (result != WholeFileRead::ok) bytes.clear();
    return result;
}

}  // namespace tw
