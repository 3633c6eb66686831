// The shared read path.
#include "platform/shared_read.h"

#include <unistd.h>

#include <cerrno>

#include "platform/host_open.h"

namespace tw {

SharedFileReader::~SharedFileReader() {
    if (fd_ >= 0) ::close(fd_);
}

bool SharedFileReader::open(const std::string& host_path) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = host_path.empty() ? -1 : ::open(host_path.c_str(), O_RDWR | host_open::flags(true));
    if (fd_ >= 0 && !host_open::is_plain_file(fd_)) {
        ::close(fd_);
        fd_ = -1;
    }
    return fd_ >= 0;
}

long SharedFileReader::read_at(long offset, void* buffer, long count) {
    if (fd_ < 0 || offset < 0) return -1;
    auto* out = static_cast<char*>(buffer);
    long total = 0;
    while (total < count) {
        const ssize_t n = ::pread(fd_, out + total, static_cast<size_t>(count - total), offset + total);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        total += n;
    }
    return total;
}

}  // namespace tw
