// Opening the keyed lists and walking the security list.
#include "storage/security_list.h"

#include <cstdio>

#include "platform/dos.h"
#include "storage/keyed_file.h"

namespace tw {

bool security_list_exists(const std::string& data_path) {
    return dos_file_exists(security_list_base_name(data_path) + ".IDX");
}

namespace {
void (*g_damage_notice)() = nullptr;
}  // namespace

void set_damaged_security_list_notice(void (*notice)()) { g_damage_notice = notice; }

bool data_folder_readable(const std::string& data_path) {
    // An empty path would turn the search into a plain "*.*" on the current folder and answer for
    // the wrong place.
    if (data_path.empty()) return false;
    DosFindEntry entry;
    // An empty folder reads as "no more files"; a missing or closed one does not read.
    return dos_find_first(data_path + "*.*", entry) == 0 || dos_last_error() == DOS_NO_MORE_FILES;
}

bool open_existing_security_list(const std::string& data_path) {
    const std::string base = security_list_base_name(data_path);
    // Both halves are checked before the open because open_keyed_list creates what is missing. On
    // true the pair stays open, also after the notice, and the caller closes it with
    // close_keyed_list.
    if (!dos_file_exists(base + ".IDX") || !dos_file_exists(base + ".DAT")) return false;
    if (!open_keyed_list(base)) return false;
    if (g_damage_notice && !keyed_tree_readable()) g_damage_notice();
    return true;
}

bool open_keyed_list(const std::string& base) {
    // A name that is too long is refused here, since the snprintf below would cut it and open or
    // create a pair under another name.
    if (base.size() > static_cast<size_t>(KEYED_MAX_KEY)) return false;
    char key[KEYED_MAX_KEY + 1] = {};
    std::snprintf(key, sizeof key, "%s", base.c_str());
    return keyed_file_command('O', key, sizeof key, 0, nullptr, nullptr, keyed_field_map, 0) >= 0;
}

void close_keyed_list() {
    char key[2] = {};
    keyed_file_command('C', key, sizeof key, 0, nullptr, nullptr, keyed_field_map, 0);
}

bool walk_security_list(char command, SecurityRecord& record) {
    // The walk keeps its place in the keyed file's own cursor; the key buffer only
    // receives the key found.
    char key[KEYED_MAX_KEY + 1] = {};
    record = SecurityRecord{};
    return security_list_command(command, key, sizeof key, record) > 0;
}

bool find_security(const char* ticker, SecurityRecord& record) {
    char key[KEYED_MAX_KEY + 1] = {};
    std::snprintf(key, sizeof key, "%s", ticker);
    record = SecurityRecord{};
    // An empty ticker is answered without a read.
    if (key[0] == 0) return false;
    if (security_list_command('G', key, sizeof key, record) == 1) return true;
    // The record is cleared again so that nothing the failed read may have put there reaches the
    // caller.
    record = SecurityRecord{};
    return false;
}

// The key goes into a local buffer, so a key the command writes back is lost to the caller; what
// was found is told by the record alone. The result is passed on raw: callers test 'G' and 'D' for
// 1, and 'S' for a negative value.
int security_list_command_on(char command, const std::string& key, SecurityRecord& record) {
    char buffer[KEYED_MAX_KEY + 1] = {};
    std::snprintf(buffer, sizeof buffer, "%s", key.c_str());
    return security_list_command(command, buffer, sizeof buffer, record);
}

PriceHeader price_header_of(const SecurityRecord& record) {
    PriceHeader h;
    std::snprintf(h.ticker, sizeof h.ticker, "%.8s", record.ticker);
    std::snprintf(h.name, sizeof h.name, "%.35s", record.name);
    h.type_code = record.type[0];
    std::snprintf(h.market, sizeof h.market, "%.2s", record.market);
    std::snprintf(h.group, sizeof h.group, "%.2s", record.group);
    h.options = record.options[0];
    h.status = record.status[0];
    std::snprintf(h.first_date_text, sizeof h.first_date_text, "%.8s", record.first_date);
    return h;
}

}  // namespace tw
