// The shared read path.
#include "platform/shared_read.h"

#include <unistd.h>

#include <cerrno>

#include "platform/host_open.h"

namespace tw {

SharedFileReader::~SharedFileReader() {
    if (fd_ >= 0) ::close(fd_);
}

SharedOpen SharedFileReader::open(const char* host_path) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (host_path == nullptr || *host_path == '\0') return SharedOpen::refused;
    fd_ = ::open(host_path, O_RDWR | O_NOCTTY | host_open::flags(true));
    if (fd_ >= 0) return SharedOpen::opened;
    return errno == ENOENT ? SharedOpen::missing : SharedOpen::refused;
}

long SharedFileReader::read_at(long offset, void* buffer, long count) {
    if (fd_ < 0 || offset < 0) return -1;
    if (count <= 0) return 0;
    // One call: a plain file gives fewer bytes than asked only where it ends, so a short
    // count is the end and needs no second call to confirm it.
    for (;;) {
        const ssize_t n = ::pread(fd_, buffer, static_cast<size_t>(count), offset);
        if (n >= 0) return static_cast<long>(n);
        if (errno != EINTR) return -1;  // ESPIPE for a FIFO or a terminal
    }
}

}  // namespace tw
