#pragma once
// Reading a host file from any thread: a reader shares no state with the DOS services
// (no handle table, no folder cache, no change counters) nor with other readers, so the
// workers of a run read the files named to them while the run's thread goes on with the
// DOS services; the run's thread reads price files this way too, by the name as spelt,
// before it pays for the DOS lookup. The file is opened as dos_open opens one for reading
// and writing (a price file's read may extend it, so one that cannot be written is not
// read here either), by its host path as spelt; it is only read. A name that does not
// open as spelt goes the DOS way, whose case-insensitive lookup may still find it.
//
// Only plain files are read, without a status call of its own: the open never follows a
// symbolic link (O_NOFOLLOW), never blocks (O_NONBLOCK) and fails on a folder (it asks
// for writing) or a socket; a FIFO or a terminal opens but cannot be read at an offset,
// so the first read fails and the file counts as not there. A device node (only the
// system's administrator makes one) that reads at an offset is read, never written:
// whatever is written goes through the DOS services, which check the type first.
#include <string>

namespace tw {

enum class SharedOpen {
    opened,   // open, ready to read
    missing,  // no such name as spelt (another spelling may still exist)
    refused,  // there, but not to be read here (no access, a link, a folder, ...)
};

class SharedFileReader {
public:
    SharedFileReader() = default;
    ~SharedFileReader();
    SharedFileReader(const SharedFileReader&) = delete;
    SharedFileReader& operator=(const SharedFileReader&) = delete;

    [[nodiscard]] SharedOpen open(const char* host_path);
    // Up to `count` bytes from `offset` in one read (fewer at the end of the file), or
    // -1: also for a file that cannot be read at an offset (a FIFO, a terminal).
    long read_at(long offset, void* buffer, long count);

private:
    int fd_ = -1;
};

}  // namespace tw
