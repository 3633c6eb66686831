#pragma once
// Reading a host file from any thread: a reader shares no state with the DOS services
// (no handle table, no folder cache, no change counters) nor with other readers, so the
// workers of a run read the files named to them while the run's thread goes on with the
// DOS services. The file is opened as dos_open opens one for reading and writing (a price
// file's read may extend it, so one that cannot be written is not read here either), by
// its host path as spelt; it is only read. A name that does not open as spelt goes the
// DOS way, whose case-insensitive lookup may still find it.
#include <string>

namespace tw {

class SharedFileReader {
public:
    SharedFileReader() = default;
    ~SharedFileReader();
    SharedFileReader(const SharedFileReader&) = delete;
    SharedFileReader& operator=(const SharedFileReader&) = delete;

    // false when the file does not open as a plain file.
    [[nodiscard]] bool open(const std::string& host_path);
    // Up to `count` bytes from `offset` (fewer at the end of the file), or -1.
    long read_at(long offset, void* buffer, long count);

private:
    int fd_ = -1;
};

}  // namespace tw
