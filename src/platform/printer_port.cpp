// Host side of the printer ports: port 0 feeds a spool folder, a file or device, a
// command, or (in tests) a memory buffer.
#include "platform/printer_port.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "platform/dos.h"

namespace tw {
namespace {

enum class SinkKind { spool, file, command, memory };

struct PortZero {
    SinkKind kind = SinkKind::spool;
    std::string target;  // spool folder, file path or command text
    std::string home;    // home folder (default spool folder lives there)
    bool pdf = false;
    bool unusable = false;  // the destination itself is not usable
    bool memory_fail = false;
    std::string memory;

    bool job_open = false;
    bool job_failed = false;  // bytes of this job were lost
    FILE* out = nullptr;
    bool out_is_pipe = false;
    std::string job_path;  // host path of the current job file (spool and file sinks)
    std::string last_job_path;
    std::string last_job_place;
};

PortZero g_port;
bool g_exit_hook = false;

bool is_directory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_regular_or_missing(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return true;
    return S_ISREG(st.st_mode);
}

// Creates a folder and its missing parents.
bool make_folders(const std::string& path) {
    if (path.empty() || is_directory(path)) return !path.empty();
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !make_folders(path.substr(0, slash))) return false;
    return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// Opens the next free job file "YYYYMMDD-NNN.prn" of the spool folder, without ever
// overwriting an existing one; the job is its owner's only (0600). The spool folder of the
// home is never reached through a symbolic link (`in_home`), so a link left there cannot
// send a job outside the home; a folder the user named is taken as named.
FILE* open_spool_job(const std::string& folder, bool in_home, std::string& path) {
    if (!make_folders(folder)) return nullptr;
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (in_home ? O_NOFOLLOW : 0));
    if (dir < 0) return nullptr;
    ClockDate d = clock_today();
    char stem[32];
    std::snprintf(stem, sizeof stem, "%04d%02d%02d", d.year % 10000, d.month % 100, d.day % 100);
    FILE* job = nullptr;
    for (int seq = 1; seq <= 99999; ++seq) {
        char name[48];
        std::snprintf(name, sizeof name, "%s-%03d.prn", stem, seq);
        int fd = ::openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            path = folder + "/" + name;
            job = ::fdopen(fd, "wb");
            if (!job) ::close(fd);
            break;
        }
        if (errno != EEXIST) break;
    }
    ::close(dir);
    return job;
}

std::string spool_folder() {
    if (g_port.kind == SinkKind::spool && !g_port.target.empty()) return g_port.target;
    if (!g_port.home.empty()) return g_port.home + "/PRINT";
    return dos_host_path("C:\\PRINT");
}

void end_job_at_exit() { printer_end_job(); }

void start_job() {
    if (!g_exit_hook) {
        // A job still open when the program ends is finished like any other.
        std::atexit(end_job_at_exit);
        g_exit_hook = true;
    }
    g_port.job_open = true;
    g_port.job_failed = false;
    g_port.job_path.clear();
    g_port.out = nullptr;
    g_port.out_is_pipe = false;
    if (g_port.unusable) {
        g_port.job_failed = true;
        return;
    }
    switch (g_port.kind) {
        case SinkKind::memory:
            if (g_port.memory_fail) g_port.job_failed = true;
            return;
        case SinkKind::spool:
            g_port.out = open_spool_job(spool_folder(), g_port.target.empty(), g_port.job_path);
            break;
        case SinkKind::file: {
            int fd = ::open(g_port.target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
            if (fd >= 0) {
                g_port.out = ::fdopen(fd, "ab");
                if (!g_port.out) ::close(fd);
            }
            if (g_port.out && is_regular_or_missing(g_port.target)) g_port.job_path = g_port.target;
            break;
        }
        case SinkKind::command:
            // The command is the user's own --printer option; it is run by the shell on
            // purpose so that options and pipelines work as they would at the prompt.
            std::fflush(nullptr);
            g_port.out = ::popen(g_port.target.c_str(), "w");
            g_port.out_is_pipe = g_port.out != nullptr;
            break;
    }
    if (!g_port.out) g_port.job_failed = true;
}

int port_zero_status() {
    return g_port.job_failed || (!g_port.job_open && g_port.unusable) ? PRINTER_STATUS_FAILED
                                                                      : PRINTER_STATUS_READY;
}

// Runs the installed prnview on a finished job: FILE.prn becomes FILE.pdf beside it.
void render_pdf(const std::string& job) {
    std::string program = dos_program_folder();
    program = (program.empty() ? std::string(".") : program) + "/prnview";
    if (::access(program.c_str(), X_OK) != 0) return;
    std::string pdf = job;
    size_t dot = pdf.find_last_of('.');
    size_t slash = pdf.find_last_of('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) pdf.erase(dot);
    pdf += ".pdf";
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::umask(077);  // the PDF of a job is as private as the job
        int null_fd = ::open("/dev/null", O_RDWR);
        if (null_fd >= 0) {
            ::dup2(null_fd, 0);
            ::dup2(null_fd, 1);
            ::dup2(null_fd, 2);
        }
        const char* argv[] = {program.c_str(), job.c_str(), "-o", pdf.c_str(), nullptr};
        ::execv(program.c_str(), const_cast<char* const*>(argv));
        ::_exit(127);
    }
    if (pid > 0) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }
}

}  // namespace

int printer_configure(const std::string& dest, bool pdf, const std::string& home) {
    printer_end_job();
    g_port = PortZero{};
    g_port.home = home;
    g_port.pdf = pdf;
    if (dest.empty()) {
        g_port.kind = SinkKind::spool;
        return 0;
    }
    if (dest[0] == '|') {
        g_port.kind = SinkKind::command;
        g_port.target = dest.substr(1);
        size_t start = g_port.target.find_first_not_of(" \t");
        if (start == std::string::npos) {
            g_port.unusable = true;
            return -1;
        }
        // A command that quits early must not kill the program with SIGPIPE; the lost
        // bytes show in the status byte instead.
        ::signal(SIGPIPE, SIG_IGN);
        return 0;
    }
    if (dest.back() == '/' || is_directory(dest)) {
        g_port.kind = SinkKind::spool;
        g_port.target = dest;
        while (g_port.target.size() > 1 && g_port.target.back() == '/') g_port.target.pop_back();
        if (!make_folders(g_port.target)) {
            g_port.unusable = true;
            return -1;
        }
        return 0;
    }
    g_port.kind = SinkKind::file;
    g_port.target = dest;
    size_t slash = dest.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !is_directory(dest.substr(0, slash))) {
        g_port.unusable = true;  // the folder of the file does not exist
        return -1;
    }
    return 0;
}

void printer_use_memory_sink(bool fail) {
    printer_end_job();
    g_port = PortZero{};
    g_port.kind = SinkKind::memory;
    g_port.memory_fail = fail;
}

std::string printer_memory_bytes(bool clear) {
    std::string bytes = g_port.memory;
    if (clear) g_port.memory.clear();
    return bytes;
}

namespace {

// A spool job that lost bytes must not look like a finished one: an empty file goes, a
// partial one keeps its bytes under the name ending ".part" instead of ".prn".
void set_aside_failed_job(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    if (st.st_size == 0) {
        ::unlink(path.c_str());
        return;
    }
    std::string partial = path;
    const size_t dot = partial.find_last_of('.');
    if (dot != std::string::npos) partial.erase(dot);
    ::rename(path.c_str(), (partial + ".part").c_str());
}

}  // namespace

int printer_end_job() {
    if (!g_port.job_open) return 0;
    bool lost = g_port.job_failed;
    if (g_port.out) {
        if (std::fflush(g_port.out) != 0 || std::ferror(g_port.out)) lost = true;
        if (g_port.out_is_pipe) {
            int status = ::pclose(g_port.out);
            if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) lost = true;
        } else if (std::fclose(g_port.out) != 0) {
            lost = true;
        }
    }
    g_port.out = nullptr;
    g_port.job_open = false;
    g_port.job_failed = false;
    g_port.last_job_place.clear();
    if (!lost) {
        switch (g_port.kind) {
            case SinkKind::memory: g_port.last_job_place = "the printer"; break;
            case SinkKind::command: g_port.last_job_place = "the command " + g_port.target; break;
            case SinkKind::spool:
            case SinkKind::file: {
                std::string place = g_port.job_path;
                const std::string home = g_port.home.empty() || g_port.home.back() == '/' ? g_port.home
                                                                                          : g_port.home + "/";
                if (!home.empty() && place.compare(0, home.size(), home) == 0) place.erase(0, home.size());
                g_port.last_job_place = place;
                break;
            }
        }
    }
    if (lost && g_port.kind == SinkKind::spool && !g_port.job_path.empty()) {
        set_aside_failed_job(g_port.job_path);
    } else if (!g_port.job_path.empty() && !lost) {
        g_port.last_job_path = g_port.job_path;
        if (g_port.pdf) render_pdf(g_port.job_path);
    }
    g_port.job_path.clear();
    return lost ? -1 : 0;
}

std::string printer_last_job_path() { return g_port.last_job_path; }

bool printer_job_open() { return g_port.job_open; }

std::string printer_last_job_place() { return g_port.last_job_place; }

int printer_port_write(int port, uint8_t byte) {
    if (port < 0 || port > 2) return -1;
    if (port != 0) return PRINTER_STATUS_ABSENT;
    if (!g_port.job_open) start_job();
    if (g_port.job_failed) return PRINTER_STATUS_FAILED;
    if (g_port.kind == SinkKind::memory) {
        g_port.memory.push_back(static_cast<char>(byte));
        return PRINTER_STATUS_READY;
    }
    if (std::fputc(byte, g_port.out) == EOF || std::ferror(g_port.out)) {
        g_port.job_failed = true;
        return PRINTER_STATUS_FAILED;
    }
    return PRINTER_STATUS_READY;
}

int printer_port_init(int port) {
    if (port < 0 || port > 2) return -1;
    if (port != 0) return PRINTER_STATUS_ABSENT;
    if (!g_port.job_open) start_job();
    // A file or device that takes bytes but cannot flush them shows up here too.
    if (!g_port.job_failed && g_port.out && std::fflush(g_port.out) != 0) g_port.job_failed = true;
    return port_zero_status();
}

int printer_port_status(int port) {
    if (port < 0 || port > 2) return -1;
    if (port != 0) return PRINTER_STATUS_ABSENT;
    return port_zero_status();
}

}  // namespace tw
