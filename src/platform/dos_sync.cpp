// The syncs of the DOS services that reach past one handle: a disk and a folder.
#include <fcntl.h>

#include <cerrno>

#include "platform/dos.h"
#include "platform/host_files.h"

namespace tw {

namespace {

// Opens the host folder of a DOS folder path, runs `sync` on it and closes it again.
template <class Sync>
int sync_folder(const std::string& dos_folder, Sync&& sync) {
    std::string host = dos_host_path(dos_folder);
    while (host.size() > 1 && host.back() == '/') host.pop_back();
    if (host.empty()) return -1;
    const int fd = host_files::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    const int r = sync(fd);
    host_files::close(fd);
    return r;
}

}  // namespace

int dos_commit_disk(const std::string& dos_folder) {
    return sync_folder(dos_folder, [](int fd) { return host_files::syncfs(fd); });
}

int dos_commit_folder(const std::string& dos_folder) {
    return sync_folder(dos_folder, [](int fd) { return host_files::fsync(fd); });
}

}  // namespace tw
