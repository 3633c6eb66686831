// The check and repair of the two lists: reclaim what a killed change lost, or rebuild a
// list whose tree cannot be read from the records of its data file.
#include "storage/list_repair.h"

#include <cstdio>
#include <map>

#include "platform/dos.h"
#include "storage/block_file.h"
#include "storage/keyed_file.h"
#include "storage/price_file.h"
#include "storage/records.h"
#include "storage/security_list.h"

namespace tw {
namespace {

constexpr int LIST_RECORD_LENGTH = 128;
static_assert(SECURITY_RECORD_LENGTH == LIST_RECORD_LENGTH && ACCOUNT_RECORD_LENGTH == LIST_RECORD_LENGTH);

struct ListKind {
    const char* name;      // the list's base name in the data path
    const char* bad_name;  // where a rebuilt list's damaged pair is kept
    const char* new_name;  // the pair a rebuild fills before it takes the list's place
    // The key a data record holds, "" when it holds none that is valid.
    std::string (*key_of)(const unsigned char* bytes);
    // Stores the record under its key in the open pair; false when that failed.
    bool (*store)(const unsigned char* bytes, const std::string& key);
};

std::string security_key(const unsigned char* bytes) {
    const SecurityRecord r = security_record_from_bytes(bytes);
    return is_valid_ticker(r.ticker) ? std::string(r.ticker) : std::string();
}

bool store_security(const unsigned char* bytes, const std::string& key) {
    SecurityRecord r = security_record_from_bytes(bytes);
    char k[16];
    std::snprintf(k, sizeof k, "%s", key.c_str());
    return security_list_command('S', k, sizeof k, r) >= 0;
}

std::string account_key(const unsigned char* bytes) {
    const AccountRecord r = account_record_from_bytes(bytes);
    return is_valid_account_code(r.code) ? std::string(r.code) : std::string();
}

bool store_account(const unsigned char* bytes, const std::string& key) {
    AccountRecord r = account_record_from_bytes(bytes);
    char k[16];
    std::snprintf(k, sizeof k, "%s", key.c_str());
    return account_list_command('S', k, sizeof k, r) >= 0;
}

const ListKind LISTS[] = {
    {SECURITY_LIST_NAME, "SECLBAD", "SECLNEW", security_key, store_security},
    {ACCOUNT_LIST_NAME, "ACCLBAD", "ACCLNEW", account_key, store_account},
};

int command(char c, std::string& key) {
    char k[KEYED_MAX_KEY + 2] = {};
    std::snprintf(k, sizeof k, "%s", key.c_str());
    const int r = keyed_file_command(c, k, sizeof k, 0, nullptr, nullptr, keyed_field_map, LIST_RECORD_LENGTH);
    key = k;
    return r;
}

bool open_pair(const std::string& base) {
    std::string key = base;
    return command('O', key) >= 0;
}

// The keys the open pair's leaf chain reaches, with their records (as far as it goes).
std::map<std::string, int> tree_records() {
    std::map<std::string, int> found;
    std::string key;
    for (int r = command('F', key); r > 0 && found.size() < 70000; r = command('N', key)) found[key] = r;
    return found;
}

// The data file's bytes ("" when it cannot be read).
std::string data_file_bytes(const std::string& path) {
    std::string bytes;
    const int h = dos_open(path, DosAccess::read);
    if (h < 0) return bytes;
    read_to_end(h, bytes, 64u << 20);  // a larger list is repaired from its start
    dos_close(h);
    return bytes;
}

bool free_record(const unsigned char* bytes) {
    for (int i = 2; i < LIST_RECORD_LENGTH; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

void remove_pair(const std::string& base) {
    for (const char* ext : {".IDX", ".DAT"})
        if (dos_file_exists(base + ext)) dos_delete(base + ext);
}

// The records to keep, by key: the one the tree reaches, else the one numbered highest.
std::map<std::string, int> records_to_keep(const ListKind& kind, const std::string& bytes,
                                           const std::map<std::string, int>& in_tree) {
    std::map<std::string, int> keep;
    const long count = static_cast<long>(bytes.size() / LIST_RECORD_LENGTH);
    for (long r = 1; r <= count && r < 65536; ++r) {
        const auto* rec = reinterpret_cast<const unsigned char*>(bytes.data()) + (r - 1) * LIST_RECORD_LENGTH;
        if (free_record(rec)) continue;
        const std::string key = kind.key_of(rec);
        if (key.empty()) continue;
        const auto tree = in_tree.find(key);
        if (tree == in_tree.end() || tree->second == r) keep[key] = static_cast<int>(r);
    }
    return keep;
}

// Builds the new pair from the kept records and puts it in the list's place; the damaged
// pair is kept under the BAD name. False (and the list as it was) when that failed.
bool rebuild(const ListKind& kind, const std::string& data_path, const std::map<std::string, int>& in_tree,
             ListCheckResult& result) {
    const std::string base = data_path + kind.name, fresh = data_path + kind.new_name,
                      bad = data_path + kind.bad_name;
    const std::string bytes = data_file_bytes(base + ".DAT");
    const std::map<std::string, int> keep = records_to_keep(kind, bytes, in_tree);
    remove_pair(fresh);
    if (!open_pair(fresh)) return false;
    bool ok = true;
    for (const auto& [key, r] : keep) {
        const auto* rec = reinterpret_cast<const unsigned char*>(bytes.data()) + (r - 1) * LIST_RECORD_LENGTH;
        ok = ok && kind.store(rec, key);
    }
    ok = ok && keyed_file_check(nullptr, LIST_RECORD_LENGTH) == 0 && keyed_file_info().key_count == static_cast<int>(keep.size());
    close_keyed_list();
    if (!ok) {
        remove_pair(fresh);
        return false;
    }
    remove_pair(bad);
    for (const char* ext : {".IDX", ".DAT"})
        if (dos_file_exists(base + ext) && dos_rename(base + ext, bad + ext) != 0) return false;
    for (const char* ext : {".IDX", ".DAT"})
        if (dos_rename(fresh + ext, base + ext) != 0) return false;
    result.records = static_cast<int>(keep.size());
    return true;
}

ListCheckResult check_list(const ListKind& kind, const std::string& data_path) {
    ListCheckResult result;
    result.list = kind.name;
    const std::string base = data_path + kind.name;
    const bool have_index = dos_file_exists(base + ".IDX"), have_data = dos_file_exists(base + ".DAT");
    if (!have_index && !have_data) {
        result.report = result.list + ": not present";
        return result;
    }
    std::map<std::string, int> in_tree;
    bool readable = false;
    if (have_index && have_data && open_pair(base)) {
        in_tree = tree_records();
        if (keyed_file_check(&result.problem, LIST_RECORD_LENGTH) == 0) {
            result.state = ListCheck::sound;
        } else if ((readable = keyed_tree_readable())) {
            KeyedReclaimed back;
            if (keyed_file_reclaim(LIST_RECORD_LENGTH, back) == 0 &&
                keyed_file_check(nullptr, LIST_RECORD_LENGTH) == 0) {
                result.state = ListCheck::reclaimed;
                result.blocks_reclaimed = back.blocks;
                result.records_reclaimed = back.records;
            }
        }
        result.records = keyed_file_info().key_count;
        close_keyed_list();
    } else if (!have_data) {
        result.problem = "the data file is missing";
    } else {
        result.problem = "the index file is missing";
    }
    char line[256];
    switch (result.state) {
        case ListCheck::sound:
            std::snprintf(line, sizeof line, "%s: sound, %d records", kind.name, result.records);
            break;
        case ListCheck::reclaimed:
            std::snprintf(line, sizeof line, "%s: %s; %d lost blocks and %d lost records given back, sound now, %d records",
                          kind.name, result.problem.c_str(), result.blocks_reclaimed, result.records_reclaimed,
                          result.records);
            break;
        default:
            if (have_data && !readable && rebuild(kind, data_path, in_tree, result)) {
                result.state = ListCheck::rebuilt;
                std::snprintf(line, sizeof line,
                              "%s: damaged (%s); rebuilt from its data file with %d records; the damaged "
                              "files are kept as %s.IDX and %s.DAT",
                              kind.name, result.problem.c_str(), result.records, kind.bad_name, kind.bad_name);
            } else {
                result.state = ListCheck::failed;
                std::snprintf(line, sizeof line, "%s: damaged (%s) and could not be repaired; nothing was changed",
                              kind.name, result.problem.c_str());
            }
    }
    result.report = line;
    return result;
}

}  // namespace

std::vector<ListCheckResult> check_and_repair_lists(const std::string& data_path) {
    std::vector<ListCheckResult> results;
    for (const ListKind& kind : LISTS) results.push_back(check_list(kind, data_path));
    return results;
}

}  // namespace tw
