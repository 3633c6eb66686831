// A security removed with its price file.
#include "storage/security_removal.h"

#include "platform/dos.h"
#include "storage/price_file.h"
#include "storage/records.h"
#include "storage/security_list.h"
#include "storage/work_note.h"

namespace tw {

namespace {

bool delete_file(const std::string& path) { return !dos_file_exists(path) || dos_delete(path) == 0; }

// The record leaves the open list (when it is there). false when the delete failed.
bool delete_record(const std::string& ticker) {
    SecurityRecord r;
    if (security_list_command_on('G', ticker, r) != 1) return true;
    return security_list_command_on('D', ticker, r) == 1;
}

}  // namespace

SecurityRemoval remove_security(const std::string& data_path, const std::string& ticker) {
    const std::string path = price_file_path(data_path, ticker);
    // A key from a damaged list that is no file name loses its record only.
    if (path.empty()) return delete_record(ticker) ? SecurityRemoval::removed : SecurityRemoval::unchanged;
    return remove_with_note(
        data_path, SECURITY_REMOVAL_NOTE, {{"ticker", ticker}}, [&] { return delete_record(ticker); },
        [&] { return delete_file(path); });
}

bool settle_security_removal(const std::string& data_path, const std::string& ticker) {
    WorkNote note;
    if (!read_work_note(data_path, SECURITY_REMOVAL_NOTE, note) || note["ticker"] != ticker) return true;
    const std::string path = price_file_path(data_path, ticker);
    if (path.empty() || !delete_record(ticker) || !delete_file(path)) return false;
    return remove_work_note(data_path, SECURITY_REMOVAL_NOTE);
}

bool finish_security_removal(const std::string& data_path, bool& done) {
    done = false;
    WorkNote note;
    if (!read_work_note(data_path, SECURITY_REMOVAL_NOTE, note)) return true;
    // The ticker becomes a file name only when it is one (price_file_path checks it).
    const std::string ticker = note["ticker"];
    const std::string path = price_file_path(data_path, ticker);
    if (path.empty()) return false;
    done = true;
    return finish_noted_removal(
        data_path, SECURITY_REMOVAL_NOTE, security_list_base_name(data_path),
        [&] { return delete_record(ticker); }, [&] { return delete_file(path); });
}

}  // namespace tw
