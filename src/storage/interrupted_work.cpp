// The clean-up after a killed process.
#include "storage/interrupted_work.h"

#include <cstdio>

#include "platform/dos.h"
#include "storage/account_removal.h"
#include "storage/pair_replace.h"
#include "storage/price_rewrite.h"
#include "storage/records.h"
#include "storage/security_removal.h"
#include "storage/symbol_change.h"
#include "storage/work_note.h"

namespace tw {

std::string new_price_batch_work_name(int index) {
    char name[16];
    std::snprintf(name, sizeof name, "NEWP%04d.TMP", index % NEW_PRICE_BATCH_FILES);
    return name;
}

namespace {

// The work files a stopped batch of new price files left. A batch puts its files in place
// from the last one back, so whatever it leaves begins with the first work name: one look
// at that name answers the common case, and only a stopped batch costs a search.
std::vector<std::string> new_price_batch_leftovers(const std::string& data_path) {
    std::vector<std::string> found;
    if (!dos_file_exists(data_path + new_price_batch_work_name(0))) return found;
    std::vector<std::string> names;
    if (dos_folder_names(data_path, names) != 0) return found;
    for (const std::string& n : names) {
        bool ours = n.size() == 12 && n.compare(0, 4, "NEWP") == 0 && n.compare(8, 4, ".TMP") == 0;
        for (size_t i = 4; ours && i < 8; ++i) ours = n[i] >= '0' && n[i] <= '9';
        // A folder of such a name is no work file: left out, as the deletes skip folders.
        if (ours && dos_file_exists(data_path + n)) found.push_back(n);
    }
    return found;
}

}  // namespace

std::vector<std::string> finish_interrupted_work(const std::string& data_path, bool* complete) {
    std::vector<std::string> lines;
    bool all = true;
    // Each cut-short change its note names is finished; a line says so, or that it could
    // not be (the note then stays for the next start).
    auto finish = [&](bool (*finish_change)(const std::string&, bool&), const char* what) {
        bool done = false;
        const bool finished = finish_change(data_path, done);
        if (done || !finished)
            lines.push_back(std::string(what) + (finished ? ": finished" : ": could not be finished"));
        all = all && finished;
        return finished;
    };
    const bool replaced = finish(finish_list_replace, "A list put in place of another when the program stopped");
    finish(finish_symbol_change, "A ticker symbol change cut short");
    finish(finish_security_removal, "A security removal cut short");
    finish(finish_account_removal, "An account removal cut short");

    // Work files: a work file of a whole-file rewrite or of a new price file is never the
    // only copy of anything; the work pairs of a list rebuild are not yet any list (a
    // replace in progress would still have its note, and its pairs stay).
    std::vector<std::string> leftovers = {PRICE_WORK_FILE_NAME, NEW_PRICE_WORK_FILE_NAME, WORK_NOTE_SCRATCH_NAME};
    if (replaced) {
        for (const char* base : {INCLUDE_WORK_LIST_NAME, INCLUDE_OLD_LIST_NAME, "SECLNEW", "ACCLNEW"})
            for (const char* ext : {".IDX", ".DAT"}) leftovers.push_back(std::string(base) + ext);
        // The names come from the folder name cache, which the checks for the notes above
        // filled: a large data folder is read once for all of it. A folder among them
        // is left out below, as no file.
        std::vector<std::string> names;
        if (dos_folder_names(data_path, names) == 0)
            for (const char* ext : {".IDX", ".DAT"})
                for (const std::string& name : names)
                    if (name.size() >= 7 && name.compare(0, 3, "PFN") == 0 &&
                        name.compare(name.size() - 4, 4, ext) == 0 &&
                        is_valid_account_code(name.substr(3, name.size() - 7)))
                        leftovers.push_back(name);
    }
    for (const std::string& name : leftovers) {
        const std::string path = data_path + name;
        if (!dos_file_exists(path)) continue;
        lines.push_back(dos_delete(path) == 0
                            ? "Work file " + name + " left by a stopped program: deleted"
                            : "Work file " + name + " left by a stopped program: could not be deleted");
    }
    const std::vector<std::string> batch = new_price_batch_leftovers(data_path);
    if (!batch.empty()) {
        size_t deleted = 0;
        for (const std::string& name : batch) deleted += dos_delete(data_path + name) == 0 ? 1 : 0;
        lines.push_back("Work files of new price files left by a stopped program: " + std::to_string(deleted) +
                        " of " + std::to_string(batch.size()) + " deleted");
    }
    if (complete) *complete = all;
    return lines;
}

}  // namespace tw
