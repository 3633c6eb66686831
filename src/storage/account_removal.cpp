// An account removed with its transaction files.
#include "storage/account_removal.h"

#include <cstdio>

#include "platform/dos.h"
#include "storage/records.h"
#include "storage/security_list.h"
#include "storage/work_note.h"

namespace tw {

namespace {

bool delete_files(const std::string& base) {
    bool ok = true;
    for (const char* ext : {".IDX", ".DAT"})
        if (dos_file_exists(base + ext)) ok = dos_delete(base + ext) == 0 && ok;
    return ok;
}

// The record leaves the list (when it is there). false when the delete failed.
bool delete_record(const std::string& code) {
    char key[16];
    std::snprintf(key, sizeof key, "%s", code.c_str());
    AccountRecord r;
    if (account_list_command('G', key, sizeof key, r) != 1) return true;
    std::snprintf(key, sizeof key, "%s", code.c_str());
    return account_list_command('D', key, sizeof key, r) == 1;
}

}  // namespace

AccountRemoval remove_account(const std::string& data_path, const std::string& code) {
    const std::string base = portfolio_base_name(data_path, code);
    // A code from a damaged list that is no file name loses its record only.
    if (base.empty()) return delete_record(code) ? AccountRemoval::removed : AccountRemoval::unchanged;
    return remove_with_note(
        data_path, ACCOUNT_REMOVAL_NOTE, {{"code", code}}, [&] { return delete_record(code); },
        [&] { return delete_files(base); });
}

bool finish_account_removal(const std::string& data_path, bool& done) {
    done = false;
    WorkNote note;
    if (!read_work_note(data_path, ACCOUNT_REMOVAL_NOTE, note)) return true;
    const std::string code = note["code"];
    const std::string base = portfolio_base_name(data_path, code);
    if (base.empty()) return false;
    done = true;
    return finish_noted_removal(
        data_path, ACCOUNT_REMOVAL_NOTE, account_list_base_name(data_path), [&] { return delete_record(code); },
        [&] { return delete_files(base); });
}

}  // namespace tw
