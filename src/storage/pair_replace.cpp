// A rebuilt keyed pair put in the place of a list as one.
#include "storage/pair_replace.h"

#include "platform/dos.h"
#include "storage/work_note.h"

namespace tw {

namespace {

const char* const EXTENSIONS[] = {".IDX", ".DAT"};

WorkNote note_of(const ListReplace& r) {
    WorkNote note;
    note["fresh"] = r.fresh;
    note["list"] = r.list;
    note["aside"] = r.aside;
    note["keep"] = r.keep_aside ? "Y" : "N";
    for (size_t i = 0; i < r.renames.size(); ++i) {
        note["rename" + std::to_string(i)] = r.renames[i].first + " " + r.renames[i].second;
    }
    return note;
}

bool replace_of(const WorkNote& note, ListReplace& r) {
    auto get = [&](const char* k) {
        const auto it = note.find(k);
        return it == note.end() ? std::string() : it->second;
    };
    r.fresh = get("fresh");
    r.list = get("list");
    r.aside = get("aside");
    r.keep_aside = get("keep") == "Y";
    for (size_t i = 0;; ++i) {
        const auto it = note.find("rename" + std::to_string(i));
        if (it == note.end()) break;
        const size_t space = it->second.find(' ');
        if (space == std::string::npos) return false;
        r.renames.emplace_back(it->second.substr(0, space), it->second.substr(space + 1));
    }
    // Only plain names of the data path: a note is no way to reach other folders.
    auto plain = [](const std::string& s) { return !s.empty() && s.find_first_of("\\/:") == std::string::npos; };
    bool ok = plain(r.fresh) && plain(r.list) && plain(r.aside);
    for (const auto& [from, to] : r.renames) ok = ok && plain(from) && plain(to);
    return ok;
}

bool exists(const std::string& data_path, const std::string& base, const char* ext) {
    return dos_file_exists(data_path + base + ext);
}

// The old pair, once the new one is in place: a file that cannot be deleted now is a
// leftover the next start deletes.
void drop_aside(const std::string& data_path, const ListReplace& r) {
    if (r.keep_aside) return;
    for (const char* ext : EXTENSIONS)
        if (exists(data_path, r.aside, ext)) dos_delete(data_path + r.aside + ext);
}

// Steps 2 to 4 from wherever they stand. false when a call failed.
bool complete(const std::string& data_path, const ListReplace& r) {
    bool ok = true;
    for (const char* ext : EXTENSIONS) {
        if (!exists(data_path, r.fresh, ext)) continue;  // this file is in place already
        if (exists(data_path, r.list, ext) && dos_rename(data_path + r.list + ext, data_path + r.aside + ext) != 0)
            return false;
        if (dos_rename(data_path + r.fresh + ext, data_path + r.list + ext) != 0) return false;
    }
    for (const auto& [from, to] : r.renames)
        if (dos_file_exists(data_path + from) && !dos_file_exists(data_path + to))
            ok = dos_rename(data_path + from, data_path + to) == 0 && ok;
    return ok;
}

// Back to the old list after a failed step: the new files to their work names, the old
// ones back from aside. false when a call failed.
bool undo(const std::string& data_path, const ListReplace& r) {
    for (const auto& [from, to] : r.renames)
        if (dos_file_exists(data_path + to) && !dos_file_exists(data_path + from) &&
            dos_rename(data_path + to, data_path + from) != 0)
            return false;
    for (const char* ext : EXTENSIONS) {
        if (exists(data_path, r.aside, ext)) {
            if (exists(data_path, r.list, ext) && !exists(data_path, r.fresh, ext) &&
                dos_rename(data_path + r.list + ext, data_path + r.fresh + ext) != 0)
                return false;
            if (dos_rename(data_path + r.aside + ext, data_path + r.list + ext) != 0) return false;
        }
    }
    return true;
}

void remove_pair(const std::string& data_path, const std::string& base) {
    for (const char* ext : EXTENSIONS)
        if (exists(data_path, base, ext)) dos_delete(data_path + base + ext);
}

}  // namespace

ReplaceResult replace_list_pair(const std::string& data_path, const ListReplace& replace) {
    // An old pair under the aside name belongs to no replace in progress (its note would
    // be there); a kept damaged pair of an earlier repair makes room for this one.
    remove_pair(data_path, replace.aside);
    if (exists(data_path, replace.aside, ".IDX") || exists(data_path, replace.aside, ".DAT"))
        return ReplaceResult::unchanged;
    if (!write_work_note(data_path, LIST_REPLACE_NOTE, note_of(replace))) return ReplaceResult::unchanged;
    if (complete(data_path, replace)) {
        // The list is in place; a note that cannot be removed only makes the next start
        // find every step done.
        drop_aside(data_path, replace);
        (void)remove_work_note(data_path, LIST_REPLACE_NOTE);
        return ReplaceResult::replaced;
    }
    if (undo(data_path, replace) && remove_work_note(data_path, LIST_REPLACE_NOTE))
        return ReplaceResult::unchanged;
    // Half undone: going forward again is the other way to a whole list.
    if (complete(data_path, replace)) {
        drop_aside(data_path, replace);
        if (remove_work_note(data_path, LIST_REPLACE_NOTE)) return ReplaceResult::replaced;
    }
    return ReplaceResult::pending;
}

bool finish_list_replace(const std::string& data_path, bool& done) {
    done = false;
    WorkNote note;
    if (!read_work_note(data_path, LIST_REPLACE_NOTE, note)) return true;
    ListReplace r;
    if (!replace_of(note, r)) return false;
    done = true;
    if (!complete(data_path, r)) return false;
    drop_aside(data_path, r);
    return remove_work_note(data_path, LIST_REPLACE_NOTE);
}

}  // namespace tw
