// The per-folder name cache of the DOS services.
#include "platform/dos_names.h"

#include <sys/stat.h>

#include <unordered_map>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/host_files.h"

namespace tw::dos_names {
namespace {

// What identifies the state of a folder that was read: a change by another process
// gives it a new modification (or change) time.
struct Stamp {
    dev_t dev = 0;
    ino_t ino = 0;
    struct timespec mtime {};
    struct timespec ctime {};
    bool operator==(const Stamp& o) const {
        return dev == o.dev && ino == o.ino && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
               ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

bool stamp_of(const std::string& dir, Stamp& stamp) {
    struct stat st {};
    if (host_files::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    stamp.dev = st.st_dev;
    stamp.ino = st.st_ino;
    stamp.mtime = st.st_mtim;
    stamp.ctime = st.st_ctim;
    return true;
}

struct Folder {
    Stamp stamp;
    std::unordered_map<std::string, std::string> names;  // capitals -> stored spelling
    // Two entries differ only in case: a removal cannot tell which one stays found.
    bool case_twins = false;
};

std::unordered_map<std::string, Folder> g_folders;
long g_reads = 0;
unsigned long g_changes = 0;
// The count at the last change of each host path this program changed (names in
// capitals), so a reader can ask about the few paths it depends on.
std::unordered_map<std::string, unsigned long> g_path_changes;

void note_path_change(const std::string& dir, const std::string& name) {
    ++g_changes;
    g_path_changes[ascii_upper(dir + "/" + name)] = g_changes;
}

// The cached folder, read again when it changed behind our back; nullptr when it cannot
// be read.
Folder* current(const std::string& dir) {
    Stamp now;
    if (!stamp_of(dir, now)) {
        g_folders.erase(dir);
        return nullptr;
    }
    auto it = g_folders.find(dir);
    if (it != g_folders.end() && it->second.stamp == now) return &it->second;
    std::vector<std::string> names;
    if (host_files::list_folder(dir.c_str(), names) != 0) {
        if (it != g_folders.end()) g_folders.erase(it);
        return nullptr;
    }
    ++g_reads;
    Folder folder;
    folder.stamp = now;  // taken before the read: a change during it shows next time
    for (const std::string& name : names)
        if (!folder.names.emplace(ascii_upper(name), name).second) folder.case_twins = true;
    Folder& stored = g_folders[dir];
    stored = std::move(folder);
    return &stored;
}

// After a change of our own the folder's new stamp is taken as the cached state.
void restamp(Folder& folder, const std::string& dir) {
    if (!stamp_of(dir, folder.stamp)) g_folders.erase(dir);
}

void split(const std::string& path, std::string& dir, std::string& name) {
    const size_t cut = path.rfind('/');
    dir = cut == std::string::npos ? std::string(".") : path.substr(0, cut);
    name = cut == std::string::npos ? path : path.substr(cut + 1);
}

// This program made `name` appear in (or disappear from) `dir`.
// `take_stamp` false leaves the folder's stamp for the caller to take once after
// several changes of its own.
void added(const std::string& dir, const std::string& name, bool take_stamp = true) {
    note_path_change(dir, name);
    auto it = g_folders.find(dir);
    if (it == g_folders.end()) return;
    const auto [entry, made] = it->second.names.emplace(ascii_upper(name), name);
    if (!made && entry->second != name) it->second.case_twins = true;
    if (take_stamp) restamp(it->second, dir);
}

void removed(const std::string& dir, const std::string& name, bool take_stamp = true) {
    note_path_change(dir, name);
    auto it = g_folders.find(dir);
    if (it == g_folders.end()) return;
    if (it->second.case_twins) {
        g_folders.erase(it);  // read again when next needed
        return;
    }
    auto entry = it->second.names.find(ascii_upper(name));
    if (entry != it->second.names.end() && entry->second == name) it->second.names.erase(entry);
    if (take_stamp) restamp(it->second, dir);
}

}  // namespace

std::string find(const std::string& dir, const std::string& name) {
    struct stat st {};
    if (host_files::lstat((dir + "/" + name).c_str(), &st) == 0) return name;
    std::string stored;
    (void)lookup(dir, name, stored);  // left empty when there is no such name or no folder
    return stored;
}

int lookup(const std::string& dir, const std::string& name, std::string& stored) {
    Folder* folder = current(dir);
    if (!folder) return -1;
    auto it = folder->names.find(ascii_upper(name));
    if (it == folder->names.end()) return 0;
    stored = it->second;
    return 1;
}

int names_in(const std::string& dir, std::vector<std::string>& names) {
    names.clear();
    Folder* folder = current(dir);
    if (!folder) return -1;
    if (folder->case_twins) {
        // The cache keeps one of two names that differ only in case: the folder itself
        // tells both.
        if (host_files::list_folder(dir.c_str(), names) != 0) return -1;
        for (std::string& name : names) name = ascii_upper(name);
        return 0;
    }
    names.reserve(folder->names.size());
    for (const auto& entry : folder->names) names.push_back(entry.first);
    return 0;
}

void before_change(const std::string& host_path) {
    std::string dir, name;
    split(host_path, dir, name);
    auto it = g_folders.find(dir);
    if (it == g_folders.end()) return;
    Stamp now;
    if (!stamp_of(dir, now) || !(now == it->second.stamp)) g_folders.erase(it);
}

void added_path(const std::string& host_path) {
    std::string dir, name;
    split(host_path, dir, name);
    added(dir, name);
}

void removed_path(const std::string& host_path) {
    std::string dir, name;
    split(host_path, dir, name);
    removed(dir, name);
}

void moved_path(const std::string& from_path, const std::string& to_path) {
    std::string from_dir, from_name, to_dir, to_name;
    split(from_path, from_dir, from_name);
    split(to_path, to_dir, to_name);
    if (from_dir != to_dir) {
        removed(from_dir, from_name);
        added(to_dir, to_name);
        return;
    }
    // One folder: both changes, then its stamp once.
    removed(from_dir, from_name, false);
    added(to_dir, to_name, false);
    auto it = g_folders.find(to_dir);
    if (it != g_folders.end()) restamp(it->second, to_dir);
}

void changed_in_folder(const std::string& dir, const std::vector<std::string>& gone,
                       const std::vector<std::string>& made) {
    for (const std::string& name : gone) removed(dir, name, false);
    for (const std::string& name : made) added(dir, name, false);
    auto it = g_folders.find(dir);
    if (it != g_folders.end()) restamp(it->second, dir);
}

int names_taken(const std::string& dir, const std::vector<std::string>& names, std::vector<bool>& taken) {
    taken.assign(names.size(), false);
    Folder* folder = current(dir);
    if (!folder) return -1;
    for (size_t i = 0; i < names.size(); ++i) taken[i] = folder->names.count(ascii_upper(names[i])) > 0;
    return 0;
}

bool same_folder(const std::string& a, const std::string& b) {
    const size_t ca = a.rfind('/'), cb = b.rfind('/');
    return ca == cb && ca != std::string::npos && a.compare(0, ca, b, 0, cb) == 0;
}

long folder_reads() { return g_reads; }
unsigned long changes() { return g_changes; }

unsigned long changes_at(const std::string& host_path) {
    if (g_path_changes.empty()) return 0;
    const std::string up = ascii_upper(host_path);
    unsigned long latest = 0;
    for (size_t end = up.size(); end != std::string::npos && end > 0; end = up.rfind('/', end - 1)) {
        auto it = g_path_changes.find(up.substr(0, end));
        if (it != g_path_changes.end() && it->second > latest) latest = it->second;
    }
    return latest;
}

}  // namespace tw::dos_names
