// The host file calls: POSIX, or the memory file system of fuzzing.
#include "platform/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>

namespace tw::host_files {
namespace {

// A file's bytes, or a folder; shared with the descriptors open on it, so a file that is
// unlinked or replaced while open keeps its bytes for them, as on the host.
struct Node {
    bool folder = false;
    std::string bytes;
    // The root reports 1 and other nodes count up from 2, so device and inode together tell nodes
    // apart.
    ino_t ino = 0;
    struct timespec changed {};
};

struct Memory {
    std::map<std::string, std::shared_ptr<Node>> nodes;  // by path, so a folder's names are a range
    struct Open {
        std::shared_ptr<Node> node;
        // Set from the access mode at open; pwrite refuses a descriptor without it.
        bool writes = false;
    };
    std::unordered_map<int, Open> open;
    int next_fd = 1 << 20;  // far above the host's own descriptors
    ino_t next_ino = 2;
    long long clock = 0;  // every change gets its own time, so a folder's stamp moves
};

// Picks the branch in each public call. use_memory sets it together with g_memory, so the memory
// branches use the pointer without a null check.
bool g_on = false;
Memory* g_memory = nullptr;

// Returns -1 so that a memory branch can set errno and leave in one statement, the way a POSIX
// call reports failure.
int fail(int error) {
    errno = error;
    return -1;
}

// One nanosecond passes per change: the first gives 1000000 s and 1 ns, and the 1000000000th
// carries over to 1000001 s and 0 ns. tv_nsec so stays below a full second.
struct timespec tick() {
    const long long t = ++g_memory->clock;
    return {static_cast<time_t>(1000000 + t / 1000000000), static_cast<long>(t % 1000000000)};
}

// "/a/b" gives "/a"; "/a" gives "/", as does a path without any slash.
std::string parent_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::shared_ptr<Node> find(const std::string& path) {
    // The root is answered from one static node, not from the map, so a fresh memory has a folder
    // to create things in.
    if (path == "/") {
        static auto root = std::make_shared<Node>(Node{true, {}, 1, {}});
        return root;
    }
    auto it = g_memory->nodes.find(path);
    return it == g_memory->nodes.end() ? nullptr : it->second;
}

// The folder that is to hold `path`: 0, or the errno why it cannot.
int folder_for(const std::string& path) {
    const auto folder = find(parent_of(path));
    if (!folder) return ENOENT;
    return folder->folder ? 0 : ENOTDIR;
}

// Needed after a name appears or goes: the folder-name cache of the DOS services notices outside
// changes by the folder's modification time.
void touch_folder_of(const std::string& path) {
    if (auto folder = find(parent_of(path))) folder->changed = tick();
}

void fill(const Node& node, struct stat* st) {
    std::memset(st, 0, sizeof *st);
    st->st_dev = 1;
    st->st_ino = node.ino;
    st->st_mode = node.folder ? S_IFDIR | 0700 : S_IFREG | 0600;
    st->st_nlink = 1;
    st->st_size = static_cast<off_t>(node.bytes.size());
    st->st_mtim = node.changed;
    st->st_ctim = node.changed;
}

// The pointer leads into the open table and is good only until that descriptor is closed.
Memory::Open* open_file(int fd) {
    auto it = g_memory->open.find(fd);
    return it == g_memory->open.end() ? nullptr : &it->second;
}

// The slash test keeps siblings apart: "/a/bc" starts with "/a/b", but has 'c' at index 4 and so
// is not inside it. A folder is not inside itself either.
bool inside(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

int memory_open(const std::string& path, int flags) {
    const int access = flags & O_ACCMODE;
    const bool writes = access == O_WRONLY || access == O_RDWR;
    auto node = find(path);
    if (node && (flags & O_CREAT) && (flags & O_EXCL)) return fail(EEXIST);
    if (!node) {
        if (!(flags & O_CREAT)) return fail(ENOENT);
        if (const int why = folder_for(path)) return fail(why);
        node = std::make_shared<Node>();
        node->ino = g_memory->next_ino++;
        node->changed = tick();
        g_memory->nodes[path] = node;
        touch_folder_of(path);
    }
    if (node->folder && writes) return fail(EISDIR);
    if (!node->folder && (flags & O_DIRECTORY)) return fail(ENOTDIR);
    // A file that is already empty keeps its stamp, since truncating it changes nothing.
    if ((flags & O_TRUNC) && writes && !node->bytes.empty()) {
        node->bytes.clear();
        node->changed = tick();
    }
    // Numbers only count up, so a closed descriptor's number is not given out again within the
    // same memory.
    const int fd = g_memory->next_fd++;
    g_memory->open[fd] = Memory::Open{node, writes};
    return fd;
}

}  // namespace

// Either way the previous memory goes, with its files and open descriptors; switching on again
// starts empty, with descriptor numbers and clock back at their first values.
void use_memory(bool on) {
    delete g_memory;
    g_memory = on ? new Memory : nullptr;
    g_on = on;
}

bool in_memory() { return g_on; }

int open(const char* path, int flags, mode_t mode) {
    if (!g_on) return ::open(path, flags, mode);
    // The mode is dropped here, as fill reports fixed permissions.
    return memory_open(path, flags);
}

int close(int fd) {
    if (!g_on) return ::close(fd);
    return g_memory->open.erase(fd) ? 0 : fail(EBADF);
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
    if (!g_on) return ::pread(fd, buffer, count, offset);
    Memory::Open* f = open_file(fd);
    if (!f) return fail(EBADF);
    if (f->node->folder) return fail(EISDIR);
    if (offset < 0) return fail(EINVAL);
    const std::string& bytes = f->node->bytes;
    // Reading at or past the end is end of file, not an error. The test also keeps the subtraction
    // below from wrapping around.
    if (static_cast<size_t>(offset) >= bytes.size()) return 0;
    const size_t n = std::min(count, bytes.size() - static_cast<size_t>(offset));
    std::memcpy(buffer, bytes.data() + offset, n);
    return static_cast<ssize_t>(n);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
    if (!g_on) return ::pwrite(fd, buffer, count, offset);
    Memory::Open* f = open_file(fd);
    if (!f) return fail(EBADF);
    if (!f->writes) return fail(EBADF);
    if (offset < 0) return fail(EINVAL);
    std::string& bytes = f->node->bytes;
    const size_t end = static_cast<size_t>(offset) + count;
    // A write past the end fills the gap with zeros: 2 bytes at offset 5 of a 3-byte file make it
    // 7 long, with bytes 3 and 4 zero.
    if (end > bytes.size()) bytes.resize(end, '\0');
    if (count) std::memcpy(bytes.data() + offset, buffer, count);
    f->node->changed = tick();
    return static_cast<ssize_t>(count);
}

int fstat(int fd, struct stat* st) {
    if (!g_on) return ::fstat(fd, st);
    Memory::Open* f = open_file(fd);
    if (!f) return fail(EBADF);
    fill(*f->node, st);
    return 0;
}

int fsync(int fd) {
    if (!g_on) return ::fsync(fd);
    // Memory has nothing to flush, so only the descriptor is checked.
    return open_file(fd) ? 0 : fail(EBADF);
}

int syncfs(int fd) {
    if (!g_on) return ::syncfs(fd);
    return open_file(fd) ? 0 : fail(EBADF);
}

int fchmod(int fd, mode_t mode) {
    if (!g_on) return ::fchmod(fd, mode);
    return open_file(fd) ? 0 : fail(EBADF);
}

int stat(const char* path, struct stat* st) {
    if (!g_on) return ::stat(path, st);
    const auto node = find(path);
    if (!node) return fail(ENOENT);
    fill(*node, st);
    return 0;
}

int lstat(const char* path, struct stat* st) {
    if (!g_on) return ::lstat(path, st);
    return host_files::stat(path, st);  // no links in memory
}

int unlink(const char* path) {
    if (!g_on) return ::unlink(path);
    const auto node = find(path);
    if (!node) return fail(ENOENT);
    if (node->folder) return fail(EISDIR);
    // Only the map's reference goes; descriptors open on the node keep it alive until the last is
    // closed.
    g_memory->nodes.erase(path);
    touch_folder_of(path);
    return 0;
}

int rename(const char* from, const char* to) {
    if (!g_on) return ::rename(from, to);
    const std::string a = from, b = to;
    const auto node = find(a);
    if (!node) return fail(ENOENT);
    // Comes after the lookup, so renaming a missing file to itself still fails with ENOENT.
    if (a == b) return 0;
    if (const int why = folder_for(b)) return fail(why);
    // A folder cannot move below itself, as "/a" to "/a/b" would cut it off from the tree.
    if (inside(b, a)) return fail(EINVAL);
    if (const auto target = find(b)) {
        if (target->folder && !node->folder) return fail(EISDIR);
        if (!target->folder && node->folder) return fail(ENOTDIR);
        if (target->folder) {
            // Paths are sorted, so the first key not below "b/" shows whether the target folder
            // holds anything; only an empty one may be replaced.
            const auto after = g_memory->nodes.lower_bound(b + "/");
            if (after != g_memory->nodes.end() && inside(after->first, b)) return fail(ENOTEMPTY);
        }
    }
    // A folder takes everything in it along.
    std::vector<std::pair<std::string, std::shared_ptr<Node>>> moved;
    // Everything under the folder is one run of keys. It is taken out before anything goes back
    // in, so new keys cannot turn up in the walk. From "/a" to "/c", "/a/x" becomes "/c" plus
    // "/x".
    for (auto it = g_memory->nodes.lower_bound(a + "/"); it != g_memory->nodes.end() && inside(it->first, a);)
        moved.emplace_back(b + it->first.substr(a.size()), it->second), it = g_memory->nodes.erase(it);
    g_memory->nodes.erase(a);
    // Takes the place of a replaced target, whose old node lives on for descriptors still open on
    // it.
    g_memory->nodes[b] = node;
    for (auto& [path, child] : moved) g_memory->nodes[path] = child;
    touch_folder_of(a);
    touch_folder_of(b);
    return 0;
}

int rename_new(const char* from, const char* to) {
    // The kernel checks and renames in one step, failing with EEXIST when the target exists. A
    // file system without this flag gives EINVAL, on which the DOS rename falls back to a look and
    // a plain rename.
    if (!g_on) return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
    struct stat st {};
    if (host_files::lstat(to, &st) == 0) return fail(EEXIST);
    return host_files::rename(from, to);
}

int mkdir(const char* path, mode_t mode) {
    if (!g_on) return ::mkdir(path, mode);
    if (find(path)) return fail(EEXIST);
    if (const int why = folder_for(path)) return fail(why);
    auto node = std::make_shared<Node>();
    node->folder = true;
    node->ino = g_memory->next_ino++;
    node->changed = tick();
    g_memory->nodes[path] = node;
    touch_folder_of(path);
    return 0;
}

int list_folder(const char* path, std::vector<std::string>& names) {
    // Cleared before anything can fail, so the caller never keeps names from an earlier folder.
    names.clear();
    if (!g_on) {
        DIR* d = ::opendir(path);
        if (!d) return -1;
        while (dirent* e = ::readdir(d)) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.emplace_back(e->d_name);
        }
        ::closedir(d);
        return 0;
    }
    const std::string folder = path;
    const auto node = find(folder);
    if (!node) return fail(ENOENT);
    if (!node->folder) return fail(ENOTDIR);
    // The root's own slash is dropped, or the search would look for "//". upper_bound then starts
    // just after the bare prefix.
    const std::string prefix = folder == "/" ? std::string() : folder;
    for (auto it = g_memory->nodes.upper_bound(prefix + "/"); it != g_memory->nodes.end(); ++it) {
        if (it->first.compare(0, prefix.size() + 1, prefix + "/") != 0) break;
        const std::string rest = it->first.substr(prefix.size() + 1);
        // Deeper paths lie in the same range: for "/a", the key "/a/b/c" leaves "b/c" and is
        // skipped, while "/a/b" leaves "b" and is listed.
        if (rest.find('/') == std::string::npos) names.push_back(rest);
    }
    return 0;
}

long long free_bytes(const char* path) {
    if (!g_on) {
        struct statvfs sv {};
        if (::statvfs(path, &sv) != 0) return -1;
        // f_bavail counts the blocks open to unprivileged users, in units of f_frsize.
        return static_cast<long long>(sv.f_bavail) * static_cast<long long>(sv.f_frsize);
    }
    struct stat st {};
    if (host_files::stat(path, &st) != 0) return -1;
    // Memory has no disk size to report, so an existing path gets a fixed 2^40 bytes.
    return 1LL << 40;
}

}  // namespace tw::host_files
