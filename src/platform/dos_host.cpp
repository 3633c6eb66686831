// Host implementation of the DOS file services: drive letters map onto folders, names are
// matched case-insensitively, errno becomes a DOS error code. Every host file call goes
// through host_files.h.
#include "platform/ascii_case.h"
#include "platform/dos.h"
#include "platform/dos_faults.h"
#include "platform/dos_names.h"
#include "platform/home_lock.h"
#include "platform/host_files.h"
#include "platform/host_open.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

extern char** environ;

namespace tw {
namespace {

// A home holds a portfolio and passwords: what the services make is its owner's alone.
constexpr mode_t PRIVATE_FILE_MODE = 0600;
constexpr mode_t PRIVATE_FOLDER_MODE = 0700;

int g_last_error = 0;
std::map<char, std::string> g_drives;
std::string g_program_folder;

// Each handle keeps its own file position, so a seek costs no system call and a block
// read is one pread.
struct OpenFile {
    int fd = -1;
    bool text = false;
    off_t pos = 0;
    std::string fault_path;  // the host path, kept only while a fault is armed
};
constexpr int MAX_OPEN_FILES = 20;
// The open files in a fixed table (handle 0 = a free slot): an open or a close allocates
// nothing, and a lookup runs over at most twenty numbers.
struct OpenSlot {
    int handle = 0;
    OpenFile file;
};
OpenSlot g_files[MAX_OPEN_FILES];
int g_open_count = 0;
unsigned long g_write_calls = 0;  // dos_write calls since start-up
int g_next_handle = 5;            // 0..4 are the DOS standard handles

struct FindState {
    std::vector<DosFindEntry> entries;
    size_t next = 0;
} g_find;

int fail(int code) {
    g_last_error = code;
    return -1;
}

int error_from_errno(int e) {
    switch (e) {
        case ENOENT: return DOS_FILE_NOT_FOUND;
        case ENOTDIR: return DOS_PATH_NOT_FOUND;
        case EMFILE:
        case ENFILE: return DOS_TOO_MANY_OPEN_FILES;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ELOOP:
        case ENXIO: return DOS_ACCESS_DENIED;
        case EBADF: return DOS_INVALID_HANDLE;
        case ENOMEM: return DOS_NOT_ENOUGH_MEMORY;
        case ENOSPC:
        case EDQUOT: return DOS_DISK_FULL;
        default: return DOS_WRITE_FAULT;
    }
}

// Splits a DOS path into drive letter and components; resolves "." and "..".
bool split_path(const std::string& dos_path, char& drive, std::vector<std::string>& parts) {
    std::string p = dos_path;
    drive = dos_current_drive();
    if (p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]))) {
        drive = ascii_upper(p[0]);
        p = p.substr(2);
    }
    std::string cur;
    auto push = [&](std::string s) {
        if (s.empty() || s == ".") return true;
        if (s == "..") {
            if (parts.empty()) return false;  // never above the drive's root
            parts.pop_back();
            return true;
        }
        parts.push_back(std::move(s));
        return true;
    };
    for (char c : p) {
        if (c == '\\' || c == '/') {
            if (!push(cur)) return false;
            cur.clear();
        } else {
            if (c == '\0') return false;
            cur += c;
        }
    }
    return push(cur);
}

// A change the armed fault refuses: true, with the DOS error set.
bool change_refused(const std::string& host_path) {
    if (!detail::fault_armed()) return false;
    DosFaultKind kind;
    long partial = 0;
    if (!detail::fault_check(DosFaultCalls::changes, host_path, kind, partial)) return false;
    g_last_error = kind == DosFaultKind::disk_full ? DOS_DISK_FULL : DOS_WRITE_FAULT;
    return true;
}

// A write the armed fault cuts short: true, with `size` lowered to what reaches the disk
// and `error` set (DOS_WRITE_FAULT, also for a stop: nothing is written then).
bool write_refused(const OpenFile& f, long& size, int& error) {
    if (!detail::fault_armed()) return false;
    DosFaultKind kind;
    long partial = 0;
    if (!detail::fault_check(DosFaultCalls::writes, f.fault_path, kind, partial)) return false;
    if (kind == DosFaultKind::disk_full) {
        size = std::min(size, partial);
        error = DOS_DISK_FULL;
    } else {
        size = 0;
        error = DOS_WRITE_FAULT;
    }
    return true;
}

// Only plain files are files here: anything else that an open reached (a FIFO, a device,
// a socket, a folder) is closed again and refused. True when `fd` may be used.
bool keep_only_plain_file(int fd) {
    struct stat st {};
    if (host_files::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return true;
    host_files::close(fd);
    g_last_error = DOS_ACCESS_DENIED;
    return false;
}

int to_handle(int fd, bool text, const std::string& host_path) {
    OpenSlot* slot = nullptr;
    for (auto& s : g_files)
        if (s.handle == 0) {
            slot = &s;
            break;
        }
    if (!slot) {
        host_files::close(fd);
        return fail(DOS_TOO_MANY_OPEN_FILES);
    }
    int h = g_next_handle++;
    *slot = OpenSlot{h, OpenFile{fd, text, 0, detail::fault_armed() ? host_path : std::string()}};
    ++g_open_count;
    g_last_error = 0;
    return h;
}

OpenSlot* find_slot(int handle) {
    if (handle <= 0) return nullptr;
    for (auto& s : g_files)
        if (s.handle == handle) return &s;
    return nullptr;
}

OpenFile* lookup(int handle) {
    OpenSlot* s = find_slot(handle);
    return s ? &s->file : nullptr;
}

// The host path with every component as written (no lookup); empty when not mappable.
// The same reading of the path as split_path (drive letter, either slash, "." and ".."
// never above the drive's root, no NUL), built in one string.
bool direct_host_path_into(const std::string& dos_path, std::string& path) {
    path.clear();
    const char* p = dos_path.data();
    const size_t n = dos_path.size();
    size_t i = 0;
    char drive = dos_current_drive();
    if (n >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]))) {
        drive = ascii_upper(p[0]);
        i = 2;
    }
    auto it = g_drives.find(drive);
    if (it == g_drives.end()) return false;
    path.reserve(it->second.size() + n + 2);
    path = it->second;
    const size_t root = path.size();
    while (i <= n) {
        size_t j = i;
        for (; j < n && p[j] != '\\' && p[j] != '/'; ++j)
            if (p[j] == '\0') return path.clear(), false;
        const size_t len = j - i;
        if (len == 2 && p[i] == '.' && p[i + 1] == '.') {
            if (path.size() == root) return path.clear(), false;  // never above the drive's root
            path.resize(path.rfind('/'));
        } else if (len > 0 && !(len == 1 && p[i] == '.')) {
            path += '/';
            path.append(p + i, len);
        }
        i = j + 1;
    }
    return true;
}

std::string direct_host_path(const std::string& dos_path) {
    std::string path;
    direct_host_path_into(dos_path, path);
    return path;
}

}  // namespace

int dos_last_error() { return g_last_error; }

void dos_set_drive(char drive, const std::string& host_folder) { g_drives[ascii_upper(drive)] = host_folder; }

char dos_current_drive() { return 'C'; }

std::string dos_direct_host_path(const std::string& dos_path) { return direct_host_path(dos_path); }

bool dos_direct_host_path(const std::string& dos_path, std::string& host_path) {
    return direct_host_path_into(dos_path, host_path);
}

namespace {

// The host path of `dos_path` once its spelling as written (`direct`) was found missing.
// Most often the folder exists as written and only the last name differs in case or is
// new: one look at that folder's cached names answers it. Otherwise every component is
// looked up in turn. `found` tells whether the last name exists (in some spelling); a
// name that does not comes back in capitals.
std::string host_path_after_miss(const std::string& dos_path, const std::string& direct, bool& found) {
    found = false;
    const size_t cut = direct.rfind('/');
    if (cut != std::string::npos && cut > 0 && cut + 1 < direct.size()) {
        const std::string dir = direct.substr(0, cut), name = direct.substr(cut + 1);
        std::string stored;
        const int known = dos_names::lookup(dir, name, stored);
        if (known >= 0) {
            found = known == 1;
            return dir + "/" + (found ? stored : ascii_upper(name));
        }
    }
    char drive;
    std::vector<std::string> parts;
    if (!split_path(dos_path, drive, parts)) return {};
    auto it = g_drives.find(drive);
    if (it == g_drives.end()) return {};
    std::string path = it->second;
    bool exists = true;
    for (const auto& part : parts) {
        std::string name = exists ? dos_names::find(path, part) : std::string();
        if (name.empty()) {
            exists = false;
            name = ascii_upper(part);
        }
        path += "/" + name;
    }
    found = exists;
    return path;
}

// dos_host_path, also telling whether the last name exists (so an existence test needs
// no second look).
std::string host_path_of(const std::string& dos_path, bool& found) {
    // A path spelt as it is stored costs one lstat.
    std::string direct = direct_host_path(dos_path);
    if (direct.empty()) {
        found = false;
        return {};
    }
    struct stat st {};
    if (host_files::lstat(direct.c_str(), &st) == 0) {
        found = true;
        return direct;
    }
    return host_path_after_miss(dos_path, direct, found);
}

}  // namespace

std::string dos_host_path(const std::string& dos_path) {
    bool found = false;
    return host_path_of(dos_path, found);
}

int dos_open(const std::string& dos_path, DosAccess access, bool text_mode) {
    int flags = (access == DosAccess::read    ? O_RDONLY
                 : access == DosAccess::write ? O_WRONLY
                                              : O_RDWR) |
                host_open::flags(access != DosAccess::read);
    // The common case, a name spelt as it is stored, costs one open; only a miss pays for
    // the case-insensitive walk.
    int fd = -1;
    std::string direct = direct_host_path(dos_path);
    if (direct.empty()) return fail(DOS_PATH_NOT_FOUND);
    fd = host_files::open(direct.c_str(), flags);
    if (fd < 0) {
        const int why = errno;
        if (why != ENOENT) return fail(error_from_errno(why));
        bool found = false;
        const std::string stored = host_path_after_miss(dos_path, direct, found);
        if (!found || stored == direct) return fail(stored.empty() ? DOS_PATH_NOT_FOUND : DOS_FILE_NOT_FOUND);
        direct = stored;
        fd = host_files::open(direct.c_str(), flags);
        if (fd < 0) return fail(error_from_errno(errno));
    }
    if (!keep_only_plain_file(fd)) return -1;
    return to_handle(fd, text_mode, direct);
}

int dos_create(const std::string& dos_path, bool text_mode, bool owner_only) {
    // Reopening a file spelt as it is stored (the keyed files reopen after every store)
    // costs one open; only a new or differently spelt name pays for the walk.
    int fd = -1;
    std::string direct = direct_host_path(dos_path);
    if (direct.empty()) return fail(DOS_PATH_NOT_FOUND);
    fd = host_files::open(direct.c_str(), O_RDWR | host_open::flags(true));
    if (fd < 0) {
        const int why = errno;
        bool found = false;
        direct = why == ENOENT ? host_path_after_miss(dos_path, direct, found) : dos_host_path(dos_path);
        if (direct.empty()) return fail(DOS_PATH_NOT_FOUND);
        if (change_refused(direct)) return -1;
        dos_names::before_change(direct);
        fd = host_files::open(direct.c_str(), O_RDWR | O_CREAT | host_open::flags(true), PRIVATE_FILE_MODE);
        if (fd < 0) return fail(error_from_errno(errno));
        dos_names::added_path(direct);
    }
    if (!keep_only_plain_file(fd)) return -1;
    // A file that holds secrets is narrowed to its owner even when an older copy was
    // readable by others.
    if (owner_only) host_files::fchmod(fd, 0600);
    return to_handle(fd, text_mode, direct);
}

int dos_create_truncate(const std::string& dos_path, bool text_mode) {
    std::string host = dos_host_path(dos_path);
    if (host.empty()) return fail(DOS_PATH_NOT_FOUND);
    if (change_refused(host)) return -1;
    // A FIFO or device is refused before the truncation could touch it.
    struct stat st {};
    if (host_files::lstat(host.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return fail(DOS_ACCESS_DENIED);
    dos_names::before_change(host);
    int fd = host_files::open(host.c_str(), O_RDWR | O_CREAT | O_TRUNC | host_open::flags(true), PRIVATE_FILE_MODE);
    if (fd < 0) return fail(error_from_errno(errno));
    dos_names::added_path(host);
    if (!keep_only_plain_file(fd)) return -1;
    return to_handle(fd, text_mode, host);
}

long dos_read(int handle, void* buffer, long count) {
    OpenFile* f = lookup(handle);
    if (!f) return fail(DOS_INVALID_HANDLE);
    if (count <= 0) return 0;
    if (!f->text) {
        long total = 0;
        auto* out = static_cast<char*>(buffer);
        while (total < count) {
            ssize_t n = host_files::pread(f->fd, out + total, static_cast<size_t>(count - total), f->pos);
            if (n < 0) {
                if (errno == EINTR) continue;
                return fail(error_from_errno(errno));
            }
            if (n == 0) break;
            total += n;
            f->pos += n;
        }
        return total;
    }
    // Text mode: drop CR before LF, stop at Ctrl-Z (and leave the position on it).
    auto* out = static_cast<char*>(buffer);
    long total = 0;
    while (total < count) {
        char c;
        ssize_t n = host_files::pread(f->fd, &c, 1, f->pos);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(error_from_errno(errno));
        }
        if (n == 0 || c == 0x1A) break;  // the position stays on a Ctrl-Z
        ++f->pos;
        if (c == '\r') {
            char next;
            if (host_files::pread(f->fd, &next, 1, f->pos) == 1 && next == '\n') {
                c = '\n';
                ++f->pos;
            }
        }
        out[total++] = c;
    }
    return total;
}

long dos_write(int handle, const void* buffer, long count) {
    OpenFile* f = lookup(handle);
    if (!f) return fail(DOS_INVALID_HANDLE);
    if (count <= 0) return 0;
    ++g_write_calls;
    std::string converted;
    const char* data = static_cast<const char*>(buffer);
    long size = count;
    if (f->text) {
        for (long i = 0; i < count; ++i) {
            if (data[i] == '\n') converted += '\r';
            converted += data[i];
        }
        data = converted.data();
        size = static_cast<long>(converted.size());
    }
    long total = 0;
    long reach = size;  // the bytes the disk takes
    int fault_error = 0;
    if (write_refused(*f, reach, fault_error) && fault_error == DOS_WRITE_FAULT) return fail(DOS_WRITE_FAULT);
    g_last_error = 0;
    while (total < reach) {
        ssize_t n = host_files::pwrite(f->fd, data + total, static_cast<size_t>(reach - total), f->pos);
        if (n < 0) {
            if (errno == EINTR) continue;
            g_last_error = error_from_errno(errno);
            break;
        }
        total += n;
        f->pos += n;
    }
    if (total < size && g_last_error == 0) g_last_error = fault_error ? fault_error : DOS_DISK_FULL;
    if (!f->text) return total;
    return total == size ? count : total;  // a short text write reports what reached disk
}

long dos_seek(int handle, long offset) {
    OpenFile* f = lookup(handle);
    if (!f) return fail(DOS_INVALID_HANDLE);
    if (offset < 0) return fail(DOS_INVALID_HANDLE);
    f->pos = offset;
    return offset;
}

long dos_seek_end(int handle) {
    OpenFile* f = lookup(handle);
    if (!f) return fail(DOS_INVALID_HANDLE);
    struct stat st {};
    if (host_files::fstat(f->fd, &st) < 0) return fail(error_from_errno(errno));
    f->pos = st.st_size;
    return static_cast<long>(st.st_size);
}

int dos_close(int handle) {
    OpenSlot* s = find_slot(handle);
    if (!s) return fail(DOS_INVALID_HANDLE);
    int r = host_files::close(s->file.fd);
    *s = OpenSlot{};
    --g_open_count;
    if (r < 0) return fail(error_from_errno(errno));
    return 0;
}

int dos_commit(int handle) {
    OpenFile* f = lookup(handle);
    if (!f) return fail(DOS_INVALID_HANDLE);
    if (host_files::fsync(f->fd) < 0) return fail(error_from_errno(errno));
    return 0;
}

int dos_open_handle_count() { return g_open_count; }

int dos_delete(const std::string& dos_path) {
    std::string host = dos_host_path(dos_path);
    if (host.empty()) return fail(DOS_PATH_NOT_FOUND);
    if (change_refused(host)) return -1;
    dos_names::before_change(host);
    if (host_files::unlink(host.c_str()) < 0) return fail(error_from_errno(errno));
    dos_names::removed_path(host);
    return 0;
}

namespace {

// A file is never moved into another folder that is a symbolic link: it would leave the
// home. A rename inside one folder stays where the folder is (a data folder the user
// linked elsewhere keeps working).
bool into_linked_folder(const std::string& a, const std::string& b) {
    const size_t slash = b.find_last_of('/');
    const std::string to_folder = slash == std::string::npos ? std::string() : b.substr(0, slash);
    const size_t from_slash = a.find_last_of('/');
    const bool same_folder = from_slash != std::string::npos && a.compare(0, from_slash, to_folder) == 0 &&
                             from_slash == to_folder.size();
    struct stat st {};
    return !same_folder && !to_folder.empty() && host_files::lstat(to_folder.c_str(), &st) == 0 &&
           S_ISLNK(st.st_mode);
}

// The host rename of a DOS rename or replace, with the folder name cache kept right.
int rename_host(const std::string& a, const std::string& b) {
    if (change_refused(a)) return -1;
    dos_names::before_change(a);
    if (!dos_names::same_folder(a, b)) dos_names::before_change(b);
    if (host_files::rename(a.c_str(), b.c_str()) < 0) return fail(error_from_errno(errno));
    dos_names::moved_path(a, b);
    return 0;
}

}  // namespace

int dos_rename(const std::string& from, const std::string& to) {
    bool to_exists = false;
    std::string a = dos_host_path(from), b = host_path_of(to, to_exists);
    if (a.empty() || b.empty()) return fail(DOS_PATH_NOT_FOUND);
    if (to_exists) return fail(DOS_ACCESS_DENIED);  // DOS never replaces
    if (into_linked_folder(a, b)) return fail(DOS_ACCESS_DENIED);
    return rename_host(a, b);
}

int dos_replace(const std::string& from, const std::string& to) {
    std::string a = dos_host_path(from), b = dos_host_path(to);
    if (a.empty() || b.empty()) return fail(DOS_PATH_NOT_FOUND);
    if (into_linked_folder(a, b)) return fail(DOS_ACCESS_DENIED);
    return rename_host(a, b);
}

unsigned long dos_change_count() { return dos_names::changes(); }

unsigned long dos_changes_at(const std::string& host_path) { return dos_names::changes_at(host_path); }

unsigned long dos_write_count() { return g_write_calls; }

bool dos_file_exists(const std::string& dos_path) {
    bool found = false;
    std::string host = host_path_of(dos_path, found);
    struct stat st {};
    return found && !host.empty() && host_files::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool dos_is_link(const std::string& dos_path) {
    bool found = false;
    std::string host = host_path_of(dos_path, found);
    if (!found) return false;
    while (host.size() > 1 && host.back() == '/') host.pop_back();
    struct stat st {};
    return !host.empty() && host_files::lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool dos_directory_exists(const std::string& dos_path) {
    bool found = false;
    std::string host = host_path_of(dos_path, found);
    if (!found) return false;
    struct stat st {};
    return !host.empty() && host_files::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int dos_make_directory(const std::string& dos_path) {
    std::string host = dos_host_path(dos_path);
    if (host.empty()) return fail(DOS_PATH_NOT_FOUND);
    if (change_refused(host)) return -1;
    dos_names::before_change(host);
    if (host_files::mkdir(host.c_str(), PRIVATE_FOLDER_MODE) < 0) return fail(error_from_errno(errno));
    dos_names::added_path(host);
    return 0;
}

int dos_find_first(const std::string& pattern, DosFindEntry& entry) {
    g_find = FindState{};
    std::string folder, name_pattern = pattern;
    size_t cut = pattern.find_last_of("\\/");
    if (cut != std::string::npos) {
        folder = pattern.substr(0, cut + 1);
        name_pattern = pattern.substr(cut + 1);
    } else if (pattern.size() >= 2 && pattern[1] == ':') {
        folder = pattern.substr(0, 2);
        name_pattern = pattern.substr(2);
    }
    std::string host = dos_host_path(folder.empty() ? std::string(".") : folder);
    if (host.empty()) return fail(DOS_PATH_NOT_FOUND);
    // A name without wildcards is one lookup in the folder name cache, not a read of the
    // whole folder: finding each file of a large folder in turn stays linear.
    if (name_pattern.find_first_of("*?") == std::string::npos && !name_pattern.empty()) {
        // The name as spelt first: found, it tells the folder is one, and a plain file's
        // look is its status. Else the folder's cached names, whose look at the folder
        // also tells a path that is no folder.
        std::string name = name_pattern;
        struct stat st {};
        const bool as_spelt = host_files::lstat((host + "/" + name).c_str(), &st) == 0;
        if (!as_spelt) {
            name.clear();
            if (dos_names::lookup(host, name_pattern, name) < 0) {
                struct stat folder_st {};
                if (host_files::stat(host.c_str(), &folder_st) != 0 || !S_ISDIR(folder_st.st_mode))
                    return fail(DOS_PATH_NOT_FOUND);
            }
        }
        const bool have_status = as_spelt && !S_ISLNK(st.st_mode);
        if (!name.empty() && (have_status || host_files::stat((host + "/" + name).c_str(), &st) == 0))
            g_find.entries.push_back(
                DosFindEntry{ascii_upper(name), static_cast<long>(st.st_size), S_ISDIR(st.st_mode), name});
        return dos_find_next(entry);
    }
    std::vector<std::string> names;
    if (host_files::list_folder(host.c_str(), names) != 0) return fail(DOS_PATH_NOT_FOUND);
    std::string up_pattern = ascii_upper(name_pattern);
    // DOS "*.*" also matches names without a dot.
    bool any = up_pattern == "*.*" || up_pattern == "*";
    for (const std::string& name : names) {
        std::string up = ascii_upper(name);
        if (!any && ::fnmatch(up_pattern.c_str(), up.c_str(), 0) != 0) continue;
        struct stat st {};
        if (host_files::stat((host + "/" + name).c_str(), &st) != 0) continue;
        g_find.entries.push_back(DosFindEntry{up, static_cast<long>(st.st_size), S_ISDIR(st.st_mode), name});
    }
    std::sort(g_find.entries.begin(), g_find.entries.end(),
              [](const DosFindEntry& a, const DosFindEntry& b) { return a.name < b.name; });
    return dos_find_next(entry);
}

int dos_folder_names(const std::string& dos_folder, std::vector<std::string>& names) {
    names.clear();
    const std::string host = dos_host_path(dos_folder.empty() ? std::string(".") : dos_folder);
    if (host.empty() || dos_names::names_in(host, names) != 0) return fail(DOS_PATH_NOT_FOUND);
    std::sort(names.begin(), names.end());
    g_last_error = 0;
    return 0;
}

int dos_find_next(DosFindEntry& entry) {
    if (g_find.next >= g_find.entries.size()) return fail(DOS_NO_MORE_FILES);
    entry = g_find.entries[g_find.next++];
    g_last_error = 0;
    return 0;
}

long long dos_free_space(int drive_number) {
    char drive = drive_number == 0 ? dos_current_drive() : static_cast<char>('A' + drive_number - 1);
    auto it = g_drives.find(drive);
    if (it == g_drives.end()) return fail(DOS_PATH_NOT_FOUND);
    const long long bytes = host_files::free_bytes(it->second.c_str());
    return bytes < 0 ? fail(error_from_errno(errno)) : bytes;
}

long long dos_free_space_of(const std::string& dos_path) {
    std::string host = dos_host_path(dos_path);
    if (host.empty()) return fail(DOS_PATH_NOT_FOUND);
    long long bytes;
    while ((bytes = host_files::free_bytes(host.c_str())) < 0) {
        const size_t slash = host.find_last_of('/');
        if (errno != ENOENT || slash == std::string::npos || slash == 0) return fail(error_from_errno(errno));
        host.resize(slash);
    }
    return bytes;
}

void dos_set_program_folder(const std::string& host_folder) { g_program_folder = host_folder; }
std::string dos_program_folder() { return g_program_folder; }

void dos_set_exec_environment(const std::string& name, const std::string& value) {
    ::setenv(name.c_str(), value.c_str(), 1);
}

void dos_clear_exec_environment(const std::string& name) { ::unsetenv(name.c_str()); }

std::string dos_take_exec_environment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    std::string taken = value ? value : "";
    ::unsetenv(name.c_str());
    return taken;
}

int dos_exec(const std::string& program, const std::vector<std::string>& arguments) {
    if (g_program_folder.empty()) return fail(DOS_FILE_NOT_FOUND);
    std::string host = dos_names::find(g_program_folder, program);
    if (host.empty()) return fail(DOS_FILE_NOT_FOUND);
    host = g_program_folder + "/" + host;
    if (::access(host.c_str(), X_OK) != 0) return fail(DOS_FILE_NOT_FOUND);
    std::vector<std::string> args{program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The next program goes on holding this one's lock of the home.
    home_lock_pass_on();
    ::execve(host.c_str(), argv.data(), environ);
    const int why = errno;
    home_lock_pass_on_failed();
    errno = why;
    return fail(errno == ENOMEM || errno == E2BIG ? DOS_NOT_ENOUGH_MEMORY : DOS_FILE_NOT_FOUND);
}

}  // namespace tw
