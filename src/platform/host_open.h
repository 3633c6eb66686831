#pragma once
// The rules every open of a host file follows in the virtual PC, for the DOS services and
// for the shared read path alike: a FIFO, device or socket never blocks the open
// (O_NONBLOCK), a file that is written is never reached through a symbolic link
// (O_NOFOLLOW, so a link left in a folder the user fills cannot send a write outside the
// home; reading through a link stays allowed), and only plain files are files (the DOS
// services check the type of what they opened; the shared read path relies on the reads,
// see shared_read.h).
#include <fcntl.h>

namespace tw::host_open {

inline int flags(bool writes) { return O_CLOEXEC | O_NONBLOCK | (writes ? O_NOFOLLOW : 0); }

}  // namespace tw::host_open
