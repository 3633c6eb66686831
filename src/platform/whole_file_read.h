#pragma once
// Reading a whole host file from any thread, in as few calls as the file allows: one open,
// one look at what it is, one read (a second only for a file that grew since), one close.
// Like the shared read path it shares no state with the DOS services, so the workers of a
// run read the files named to them while the run's thread goes on with the DOS services.
// Only plain files are read: a FIFO, device or socket never blocks the open.
#include <cstddef>
#include <string>

namespace tw {

enum class WholeFileRead {
    ok,
    missing,    // no file by that host path (spelt as given)
    not_plain,  // a folder, FIFO, device or socket
    too_large,  // more than the limit: nothing kept
    failed,     // it opened but could not be read
};

// The bytes of the file at `host_path` into `bytes` (emptied first); at most `limit` bytes.
[[nodiscard]] WholeFileRead read_whole_file(const std::string& host_path, size_t limit, std::string& bytes);

}  // namespace tw
