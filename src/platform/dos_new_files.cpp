// The DOS services for files this program makes new in bulk: each costs the calls of its
// change and a look at the folder's cached names, never a search for a name it knows is
// not there.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/ascii_case.h"
#include "platform/dos.h"
#include "platform/dos_faults.h"
#include "platform/dos_names.h"
#include "platform/host_files.h"
#include "platform/host_open.h"

namespace tw {

namespace {

// The armed fault's answer for a change of `host_path` (true: it must not happen).
bool change_fails(const std::string& host_path) {
    if (!detail::fault_armed()) return false;
    DosFaultKind kind;
    long partial = 0;
    return detail::fault_check(DosFaultCalls::changes, host_path, kind, partial);
}

std::string folder_of(const std::string& host_path) {
    const size_t slash = host_path.rfind('/');
    return slash == std::string::npos ? std::string(".") : host_path.substr(0, slash);
}

// Never into another folder that is a link: the file would leave the home.
bool into_linked_folder(const std::string& host_from, const std::string& host_to) {
    const std::string to_folder = folder_of(host_to);
    if (folder_of(host_from) == to_folder) return false;
    struct stat st {};
    return host_files::lstat(to_folder.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The rename of `a` to `b` where `b` is not there, the check and the rename in one step
// where the host can; on a file system without the one-step form, the look, then the
// rename. True when it was renamed.
bool rename_to_free_name(const std::string& a, const std::string& b) {
    if (host_files::rename_new(a.c_str(), b.c_str()) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    struct stat st {};
    return host_files::lstat(b.c_str(), &st) != 0 && host_files::rename(a.c_str(), b.c_str()) == 0;
}

// The name of `host_path` is taken in its folder, in some spelling.
bool name_taken(const std::string& host_path) {
    const size_t slash = host_path.rfind('/');
    std::string stored;
    return dos_names::lookup(folder_of(host_path), host_path.substr(slash + 1), stored) != 0;
}

// The host path of a DOS folder as dos_host_path finds it, without a trailing "/" (the
// root keeps its one); empty when the drive is not mapped.
std::string host_folder(const std::string& dos_folder) {
    std::string host = dos_host_path(dos_folder);
    while (host.size() > 1 && host.back() == '/') host.pop_back();
    return host;
}

// A DOS path split into its folder (with its "\\", "/" or drive colon; "." when none)
// and its last name; false when the last name is empty, "." or "..".
bool split_dos_path(const std::string& dos_path, std::string& folder, std::string& name) {
    size_t cut = dos_path.find_last_of("\\/");
    if (cut == std::string::npos && dos_path.size() >= 2 && dos_path[1] == ':') cut = 1;
    folder = cut == std::string::npos ? std::string(".") : dos_path.substr(0, cut + 1);
    name = cut == std::string::npos ? dos_path : dos_path.substr(cut + 1);
    return !name.empty() && name != "." && name != "..";
}

// The host path of a DOS path whose folder exists: the folder found as dos_host_path
// finds it (one look, as its own spelling usually is), the last name as written.
std::string host_path_in_folder(const std::string& dos_path) {
    std::string folder, name;
    if (!split_dos_path(dos_path, folder, name)) return {};
    // The folders of a run of moves are found once while nothing of this program's
    // changed a name in between (the two of a move: from and to).
    struct Found {
        std::string folder, host;
        unsigned long changes = 0;
        bool set = false;
    };
    static Found found[2];
    static int next = 0;
    const unsigned long changes = dos_change_count();
    for (const Found& f : found)
        if (f.set && f.changes == changes && f.folder == folder) return f.host + "/" + name;
    const std::string host = host_folder(folder);
    if (host.empty()) return {};
    found[next] = Found{folder, host, changes, true};
    next = 1 - next;
    return host + "/" + name;
}

}  // namespace

int dos_write_new_file(const std::string& dos_path, const void* bytes, long count, bool commit,
                       bool replace_leftover) {
    std::string folder, name;
    if (!split_dos_path(dos_path, folder, name)) return -1;
    DosFolderBatch batch(folder);
    return batch.write_new_file(name, bytes, count, commit, replace_leftover);
}

int dos_rename_new(const std::string& from, const std::string& to) {
    const std::string a = host_path_in_folder(from), b = host_path_in_folder(to);
    if (a.empty() || b.empty()) return -1;
    // Taken in another spelling: the rename would make a second file of one DOS name.
    if (name_taken(b)) return -1;
    if (into_linked_folder(a, b)) return -1;
    if (change_fails(a)) return -1;
    // The look for `b` just brought its folder's cached names up to date; only another
    // folder of `a` needs the check before the change.
    if (!dos_names::same_folder(a, b)) dos_names::before_change(a);
    if (!rename_to_free_name(a, b)) return -1;
    dos_names::moved_path(a, b);
    return 0;
}

bool dos_ready_move(DosMove& move, std::vector<std::string>& claimed) {
    move.moved = false;
    move.host_from = host_path_in_folder(move.from);
    move.host_to = host_path_in_folder(move.to);
    if (move.host_from.empty() || move.host_to.empty() || name_taken(move.host_to)) return false;
    const std::string key = ascii_upper(move.host_to);
    for (const std::string& c : claimed)
        if (c == key) return false;
    if (into_linked_folder(move.host_from, move.host_to)) return false;
    claimed.push_back(key);
    return true;
}

void dos_run_moves(std::vector<DosMove>& moves) {
    for (DosMove& m : moves)
        m.moved = !m.host_from.empty() && rename_to_free_name(m.host_from, m.host_to);
}

void dos_moves_done(const std::vector<DosMove>& moves) {
    // Told folder by folder, each folder's stamp taken once.
    std::vector<std::string> dirs;
    for (const DosMove& m : moves)
        if (m.moved)
            for (const std::string& d : {folder_of(m.host_from), folder_of(m.host_to)})
                if (std::find(dirs.begin(), dirs.end(), d) == dirs.end()) dirs.push_back(d);
    for (const std::string& dir : dirs) {
        std::vector<std::string> gone, made;
        for (const DosMove& m : moves) {
            if (!m.moved) continue;
            if (folder_of(m.host_from) == dir) gone.push_back(m.host_from.substr(dir.size() + 1));
            if (folder_of(m.host_to) == dir) made.push_back(m.host_to.substr(dir.size() + 1));
        }
        dos_names::changed_in_folder(dir, gone, made);
    }
}

DosFolderBatch::DosFolderBatch(const std::string& dos_folder) : host_(host_folder(dos_folder)) {
    if (!host_.empty()) dos_names::before_change(host_ + "/");
}

void DosFolderBatch::tell() {
    if (host_.empty() || (gone_.empty() && made_.empty())) return;
    dos_names::changed_in_folder(host_, gone_, made_);
    gone_.clear();
    made_.clear();
}

int DosFolderBatch::write_new_file(const std::string& name, const void* bytes, long count, bool commit,
                                   bool replace_leftover) {
    if (host_.empty() || count < 0) return -1;
    const std::string path = host_ + "/" + name;
    if (change_fails(path)) return -1;
    const int flags = O_WRONLY | O_CREAT | O_EXCL | host_open::flags(true);
    int fd = host_files::open(path.c_str(), flags, 0600);
    if (fd < 0 && errno == EEXIST && replace_leftover) {
        // A work file a stopped run left: it holds nothing of value.
        if (remove(name) != 0) return -1;
        fd = host_files::open(path.c_str(), flags, 0600);
    }
    if (fd < 0) return -1;
    made_.push_back(name);
    long reach = count;
    bool ok = true;
    if (detail::fault_armed()) {
        DosFaultKind kind;
        long partial = 0;
        if (detail::fault_check(DosFaultCalls::writes, path, kind, partial)) {
            reach = kind == DosFaultKind::disk_full ? std::min(count, partial) : 0;
            ok = false;
        }
    }
    const char* out = static_cast<const char*>(bytes);
    long total = 0;
    while (total < reach) {
        const ssize_t n = host_files::pwrite(fd, out + total, static_cast<size_t>(reach - total), total);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        total += n;
    }
    if (total < count) ok = false;
    if (ok && commit && host_files::fsync(fd) != 0) ok = false;
    if (host_files::close(fd) != 0) ok = false;
    if (!ok) remove(name);
    return ok ? 0 : -1;
}

int DosFolderBatch::remove(const std::string& name) {
    if (host_.empty()) return -1;
    const std::string path = host_ + "/" + name;
    if (change_fails(path)) return -1;
    if (host_files::unlink(path.c_str()) != 0) return -1;
    for (size_t i = made_.size(); i-- > 0;)
        if (made_[i] == name) made_.erase(made_.begin() + static_cast<long>(i));
    gone_.push_back(name);
    return 0;
}

void DosFolderBatch::rename_new(const std::vector<std::pair<std::string, std::string>>& from_to,
                                std::vector<bool>& done) {
    done.assign(from_to.size(), false);
    if (host_.empty()) return;
    // The round's own names first, then one look at the folder for all the new names.
    // (names_taken brings the cached names up to date: a folder changed behind our back is
    // read again, as before_change would have it.)
    tell();
    std::vector<std::string> targets;
    for (const auto& ft : from_to) targets.push_back(ft.second);
    std::vector<bool> taken;
    if (dos_names::names_taken(host_, targets, taken) != 0) return;
    std::vector<std::string> claimed;
    for (size_t i = 0; i < from_to.size(); ++i) {
        const std::string key = ascii_upper(from_to[i].second);
        bool free = !taken[i];
        for (const std::string& c : claimed) free = free && c != key;
        if (!free) continue;
        const std::string a = host_ + "/" + from_to[i].first, b = host_ + "/" + from_to[i].second;
        if (change_fails(a)) continue;
        if (!rename_to_free_name(a, b)) continue;
        claimed.push_back(key);
        gone_.push_back(from_to[i].first);
        made_.push_back(from_to[i].second);
        done[i] = true;
    }
    tell();
}

}  // namespace tw
