#pragma once
// The rules every open of a host file follows in the virtual PC, for the DOS services and
// for the shared read path alike: a FIFO, device or socket never blocks the open
// (O_NONBLOCK), a file that is written is never reached through a symbolic link
// (O_NOFOLLOW), and only plain files are files.
#include <fcntl.h>
#include <sys/stat.h>

namespace tw::host_open {

inline int flags(bool writes) { return O_CLOEXEC | O_NONBLOCK | (writes ? O_NOFOLLOW : 0); }

// Whether an open descriptor is a plain file.
inline bool is_plain_file(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace tw::host_open
