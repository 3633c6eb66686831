// The start-up check of the home folder and its rewritten files.
#include "platform/home_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dos.h"

namespace tw {

// Checks the folder first and then each listed file, stopping at the first failure; its text goes
// to the caller's string when one is given. Nothing is created or changed, as files are only
// looked at and opened.
bool check_home_access(const std::string& home_folder, const std::vector<HomeFile>& files, std::string* problem) {
    auto fail = [problem](const std::string& text) {
        if (problem) *problem = text;
        return false;
    };
    if (::access(home_folder.c_str(), R_OK | W_OK | X_OK) != 0) {
        return fail("the home folder '" + home_folder + "' cannot be written: " + std::strerror(errno));
    }
    for (const HomeFile& file : files) {
        const std::string host = dos_host_path("C:\\" + file.dos_name);
        if (host.empty()) continue;
        struct stat st {};
        if (::lstat(host.c_str(), &st) != 0) {
            if (errno == ENOENT) continue;  // made when first needed
            return fail(file.what + " '" + host + "' cannot be read: " + std::strerror(errno));
        }
        if (!S_ISREG(st.st_mode)) return fail(file.what + " '" + host + "' is not a plain file");
        // The open tests reading and writing together and, without O_CREAT or O_TRUNC, leaves the
        // contents alone. The lstat above does not follow links, so a symbolic link has already
        // been refused here.
        const int fd = ::open(host.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            return fail(file.what + " '" + host + "' cannot be read and written: " + std::strerror(errno));
        }
        ::close(fd);
    }
    return true;
}

}  // namespace tw
