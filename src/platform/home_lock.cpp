// The home lock: flock on "TW.LCK" in the home folder, handed over across exec.
#include "platform/home_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host_open.h"

namespace tw {
namespace {

int g_fd = -1;

bool same_file(int fd, const std::string& path) {
    struct stat a {
    }, b{};
    return ::fstat(fd, &a) == 0 && ::lstat(path.c_str(), &b) == 0 && S_ISREG(b.st_mode) && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

// The descriptor a program replacement left open for this program (-1 when none), taken
// out of the environment so that it travels no further than it was sent.
int handed_over_fd() {
    const char* text = std::getenv(HOME_LOCK_FD_SETTING);
    int fd = -1;
    if (text && *text) {
        char* end = nullptr;
        const long n = std::strtol(text, &end, 10);
        if (end && *end == '\0' && n > 2 && n < 1 << 20 && ::fcntl(static_cast<int>(n), F_GETFD) >= 0)
            fd = static_cast<int>(n);
    }
    ::unsetenv(HOME_LOCK_FD_SETTING);
    return fd;
}

// "pid program" as the holder writes it.
HomeLockHolder read_holder(int fd) {
    HomeLockHolder holder;
    char text[96] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return holder;
    char name[64] = {};
    long pid = 0;
    if (std::sscanf(text, "%ld %63[A-Za-z0-9._-]", &pid, name) >= 1 && pid > 0) {
        holder.pid = pid;
        holder.program = name;
    }
    return holder;
}

void write_holder(int fd, const std::string& program) {
    char text[96];
    const int n = std::snprintf(text, sizeof text, "%ld %s\n", static_cast<long>(::getpid()), program.c_str());
    if (::ftruncate(fd, 0) == 0 && n > 0) {
        const ssize_t written = ::pwrite(fd, text, static_cast<size_t>(n), 0);
        (void)written;  // the holder's name only informs; the lock is what counts
    }
}

bool fail(std::string* problem, const std::string& text) {
    if (problem) *problem = text;
    return false;
}

}  // namespace

HomeLock home_lock_take(const std::string& home_folder, const std::string& program, HomeLockHolder* holder,
                        std::string* problem) {
    const std::string path = home_folder + "/" + HOME_LOCK_FILE;
    const int given = handed_over_fd();
    if (given >= 0) {
        // The previous program of this process held the home and kept the lock open for
        // us: the same lock goes on (flock on a description that holds it succeeds).
        if (same_file(given, path) && ::flock(given, LOCK_EX | LOCK_NB) == 0) {
            if (g_fd != given) home_lock_release();
            g_fd = given;
            ::fcntl(g_fd, F_SETFD, FD_CLOEXEC);
            write_holder(g_fd, program);
            return HomeLock::taken;
        }
        if (given != g_fd) ::close(given);  // a lock of another home, or none at all
    }
    if (g_fd >= 0 && same_file(g_fd, path)) return HomeLock::taken;
    home_lock_release();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOCTTY | host_open::flags(true), 0600);
    if (fd < 0) {
        fail(problem, "the lock file '" + path + "' cannot be made: " + std::strerror(errno));
        return HomeLock::failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        fail(problem, "the lock file '" + path + "' is not a plain file");
        return HomeLock::failed;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const int why = errno;
        if (why == EWOULDBLOCK) {
            // A holder that has only just taken the lock writes its name a moment later.
            for (int tries = 0; holder && tries < 40; ++tries) {
                *holder = read_holder(fd);
                if (holder->pid > 0) break;
                ::usleep(5000);
            }
            ::close(fd);
            return HomeLock::in_use;
        }
        ::close(fd);
        fail(problem, "the lock file '" + path + "' cannot be locked: " + std::strerror(why));
        return HomeLock::failed;
    }
    g_fd = fd;
    write_holder(g_fd, program);
    return HomeLock::taken;
}

void home_lock_release() {
    if (g_fd < 0) return;
    ::close(g_fd);
    g_fd = -1;
}

bool home_lock_held() { return g_fd >= 0; }

void home_lock_pass_on() {
    if (g_fd < 0) return;
    ::fcntl(g_fd, F_SETFD, 0);
    ::setenv(HOME_LOCK_FD_SETTING, std::to_string(g_fd).c_str(), 1);
}

void home_lock_pass_on_failed() {
    ::unsetenv(HOME_LOCK_FD_SETTING);
    if (g_fd >= 0) ::fcntl(g_fd, F_SETFD, FD_CLOEXEC);
}

std::string home_in_use_text(const std::string& home_folder, const HomeLockHolder& holder) {
    std::string who = "another program";
    if (holder.pid > 0) {
        who = (holder.program.empty() ? std::string("process ") : holder.program + " (process ") +
              std::to_string(holder.pid) + (holder.program.empty() ? "" : ")");
    }
    return "the home folder '" + home_folder + "' is in use by " + who +
           "; one program at a time works on a home, start again when it has ended";
}

}  // namespace tw
