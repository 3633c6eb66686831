// The check and repair of the keyed lists: reclaim what a killed change lost, drop keys
// that lead to no record of theirs, or rebuild a list whose tree cannot be read (or whose
// index lost records) from the records of its data file.
#include "storage/list_repair.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "platform/dos.h"
#include "storage/block_file.h"
#include "storage/keyed_file.h"
#include "storage/pair_replace.h"
#include "storage/price_file.h"
#include "storage/records.h"
#include "storage/security_list.h"

namespace tw {
namespace {

constexpr int LIST_RECORD_LENGTH = 128;
static_assert(SECURITY_RECORD_LENGTH == LIST_RECORD_LENGTH && ACCOUNT_RECORD_LENGTH == LIST_RECORD_LENGTH);
// A transaction record: 64 bytes, the trade date in bytes 0-1 and the side ("B" or "S")
// in byte 2; its number is its key and lives in the index alone.
constexpr int TRANSACTION_LENGTH = 64;
constexpr int FIRST_NUMBER = 1000, LAST_NUMBER = 9999;

struct ListKind {
    std::string name;      // the pair's base name in the data path
    std::string bad_name;  // where a rebuilt pair's damaged files are kept
    std::string new_name;  // the pair a rebuild fills before it takes the list's place
    int record_length;
    // The key a data record names itself by, "" when it names none that is valid; a kind
    // whose records hold no key (transactions) has none.
    std::string (*key_of)(const unsigned char* bytes);
    // The key text the record holds, as it is (what its key in the index must equal).
    std::string (*stored_key)(const unsigned char* bytes);
    // Whether a data record holds one of this kind's records.
    bool (*holds)(const unsigned char* bytes);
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

std::string security_stored_key(const unsigned char* bytes) { return security_record_from_bytes(bytes).ticker; }
std::string account_stored_key(const unsigned char* bytes) { return account_record_from_bytes(bytes).code; }

bool holds_keyed(const unsigned char*) { return true; }

bool holds_transaction(const unsigned char* bytes) {
    return get_s16(bytes, 0) > 0 && (bytes[2] == 'B' || bytes[2] == 'S');
}

// The record as one field of its whole length, so its bytes go in as they are.
bool store_raw(const unsigned char* bytes, int length, const std::string& key) {
    char k[16];
    std::snprintf(k, sizeof k, "%s", key.c_str());
    std::string buffer(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    buffer.push_back('\0');
    char* fields[2] = {nullptr, buffer.data()};
    const int offsets[3] = {0, 0, length};
    return keyed_file_command('S', k, sizeof k, 1, fields, offsets, keyed_field_map, length) >= 0;
}

bool store_transaction(const unsigned char* bytes, const std::string& key) {
    return store_raw(bytes, TRANSACTION_LENGTH, key);
}

ListKind security_kind() {
    return {SECURITY_LIST_NAME, "SECLBAD",           "SECLNEW",   LIST_RECORD_LENGTH,
            security_key,       security_stored_key, holds_keyed, store_security};
}
ListKind account_kind() {
    return {ACCOUNT_LIST_NAME, "ACCLBAD",          "ACCLNEW",   LIST_RECORD_LENGTH,
            account_key,       account_stored_key, holds_keyed, store_account};
}
// An account's transaction pair "PFT" + code; the kept and the new pair are "PFB" and
// "PFN" + code (a name has room for no more).
ListKind transaction_kind(const std::string& code) {
    return {PORTFOLIO_FILE_PREFIX + code,
            "PFB" + code,
            "PFN" + code,
            TRANSACTION_LENGTH,
            nullptr,
            nullptr,
            holds_transaction,
            store_transaction};
}

int command(char c, std::string& key, int record_length) {
    char k[KEYED_MAX_KEY + 2] = {};
    std::snprintf(k, sizeof k, "%s", key.c_str());
    const int r = keyed_file_command(c, k, sizeof k, 0, nullptr, nullptr, keyed_field_map, record_length);
    key = k;
    return r;
}

bool open_pair(const std::string& base, int record_length) {
    std::string key = base;
    return command('O', key, record_length) >= 0;
}

// The keys the open pair's leaf chain reaches, with their records (as far as it goes).
std::map<std::string, int> tree_records(int record_length) {
    std::map<std::string, int> found;
    std::string key;
    for (int r = command('F', key, record_length); r > 0 && found.size() < 70000;
         r = command('N', key, record_length))
        found[key] = r;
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

// A free record holds the next free record's number in bytes 0-1 and zeros after them.
// A security or an account whose key is one or two characters and whose other fields
// are empty has the same bytes, so for those lists the tree and the free list's links
// decide with it (record_matches, free_chain_records, tree_record_on_free_list).
bool free_record(const unsigned char* bytes, int length) {
    for (int i = 2; i < length; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

const unsigned char* record_at(const std::string& bytes, int length, long r) {
    if (r < 1 || static_cast<size_t>(r) * static_cast<size_t>(length) > bytes.size()) return nullptr;
    return reinterpret_cast<const unsigned char*>(bytes.data()) + (r - 1) * length;
}

// Whether key `key` may stand for record `r`: the record is there, holds a record of the
// kind, and names this key (where records name their key: a record that names the key
// the tree reaches it by is that key's, even when its bytes look like a free record's),
// else is no free record.
bool record_matches(const ListKind& kind, const std::string& bytes, const std::string& key, int r) {
    const unsigned char* rec = record_at(bytes, kind.record_length, r);
    if (!rec || !kind.holds(rec)) return false;
    if (kind.stored_key) return !key.empty() && kind.stored_key(rec) == key;
    return !free_record(rec, kind.record_length);
}

// For each record (index = number), whether it may be a free one: it looks free, and the
// links from it lead through records that look free to the list's last free record (an
// all-zero one, link 0) without a loop. A bare short key's bytes read as a link that
// leads elsewhere (past the file's end, or to a record in use).
std::vector<bool> free_chain_records(const std::string& bytes, int length) {
    const long count = static_cast<long>(bytes.size() / static_cast<size_t>(length));
    enum : char { unknown, yes, no, on_path };
    std::vector<char> state(static_cast<size_t>(count + 1), unknown);
    std::vector<long> path;
    for (long r = 1; r <= count; ++r) {
        path.clear();
        long at = r;
        char ends = no;
        for (;;) {
            const unsigned char* rec = record_at(bytes, length, at);
            if (!rec || state[static_cast<size_t>(at)] == on_path || !free_record(rec, length)) break;
            if (state[static_cast<size_t>(at)] != unknown) {
                ends = state[static_cast<size_t>(at)];
                break;
            }
            state[static_cast<size_t>(at)] = on_path;
            path.push_back(at);
            at = get_u16(rec, 0);
            if (at == 0) {
                ends = yes;
                break;
            }
        }
        for (long p : path) state[static_cast<size_t>(p)] = ends;
    }
    std::vector<bool> may_be_free(static_cast<size_t>(count + 1), false);
    for (long r = 1; r <= count; ++r) may_be_free[static_cast<size_t>(r)] = state[static_cast<size_t>(r)] == yes;
    return may_be_free;
}

void remove_pair(const std::string& base) {
    for (const char* ext : {".IDX", ".DAT"})
        if (dos_file_exists(base + ext)) dos_delete(base + ext);
}

// The records to keep, by key. Records that name their key: the one the tree reaches
// under that key, else the one numbered highest; one that looks like a free record is
// left out only when the tree does not reach it under the key it names and it may be a
// free one (free_chain_records), so a free record whose link reads as a short key does
// not come back as a record. Records without a key (transactions):
// those the tree reaches keep their numbers, the others take new numbers after the
// greatest, in the order they were stored.
std::map<std::string, int> records_to_keep(const ListKind& kind, const std::string& bytes,
                                           const std::map<std::string, int>& in_tree) {
    std::map<std::string, int> keep;
    const long count = static_cast<long>(bytes.size() / static_cast<size_t>(kind.record_length));
    if (!kind.key_of) {
        std::map<int, bool> reached;
        int greatest = FIRST_NUMBER - 1;
        for (const auto& [key, r] : in_tree) {
            const int n = std::atoi(key.c_str());
            if (n < FIRST_NUMBER || n > LAST_NUMBER || std::to_string(n) != key) continue;
            if (!record_matches(kind, bytes, key, r) || reached.count(r)) continue;
            keep[key] = r;
            reached[r] = true;
            if (n > greatest) greatest = n;
        }
        for (long r = 1; r <= count && r < 65536; ++r) {
            if (reached.count(static_cast<int>(r)) || !record_matches(kind, bytes, "", static_cast<int>(r)))
                continue;
            if (greatest >= LAST_NUMBER) break;
            keep[std::to_string(++greatest)] = static_cast<int>(r);
        }
        return keep;
    }
    const std::vector<bool> may_be_free = free_chain_records(bytes, kind.record_length);
    for (long r = 1; r <= count && r < 65536; ++r) {
        const unsigned char* rec = record_at(bytes, kind.record_length, r);
        const std::string key = kind.key_of(rec);
        if (key.empty()) continue;
        const auto tree = in_tree.find(key);
        const bool tree_reaches_this = tree != in_tree.end() && tree->second == r;
        if (may_be_free[static_cast<size_t>(r)] && !tree_reaches_this) continue;
        const bool tree_keeps_own = tree != in_tree.end() && record_matches(kind, bytes, key, tree->second);
        if (!tree_keeps_own || tree_reaches_this) keep[key] = static_cast<int>(r);
    }
    return keep;
}

// Builds the new pair from the kept records and puts it in the list's place in one step;
// the damaged pair is kept under the BAD name. False (and the list as it was) when that
// failed.
bool rebuild(const ListKind& kind, const std::string& data_path, const std::map<std::string, int>& in_tree,
             ListCheckResult& result) {
    const std::string base = data_path + kind.name, fresh = data_path + kind.new_name;
    const std::string bytes = data_file_bytes(base + ".DAT");
    const std::map<std::string, int> keep = records_to_keep(kind, bytes, in_tree);
    remove_pair(fresh);
    if (!open_pair(fresh, kind.record_length)) return false;
    bool ok = true;
    for (const auto& [key, r] : keep) ok = ok && kind.store(record_at(bytes, kind.record_length, r), key);
    ok = ok && keyed_file_check(nullptr, kind.record_length) == 0 &&
         keyed_file_info().key_count == static_cast<int>(keep.size());
    close_keyed_list();
    if (!ok) {
        remove_pair(fresh);
        return false;
    }
    ListReplace replace;
    replace.fresh = kind.new_name;
    replace.list = kind.name;
    replace.aside = kind.bad_name;
    replace.keep_aside = true;
    const ReplaceResult put = replace_list_pair(data_path, replace);
    if (put == ReplaceResult::unchanged) remove_pair(fresh);
    if (put != ReplaceResult::replaced) return false;
    result.records = static_cast<int>(keep.size());
    return true;
}

// Keys of the open pair that lead to no record of their own (another key's record, a
// free or empty one, or one past the data file's end).
std::vector<std::string> keys_without_record(const ListKind& kind, const std::string& bytes,
                                             const std::map<std::string, int>& in_tree) {
    std::vector<std::string> stray;
    for (const auto& [key, r] : in_tree)
        if (!record_matches(kind, bytes, key, r)) stray.push_back(key);
    return stray;
}

// Whether a record that a key of the tree reaches is on the free record list (from
// `head`) as well. Only a record with the bytes of a free one can be (a bare short key's),
// so the list is rebuilt, the tree deciding that the record is in use.
bool tree_record_on_free_list(const ListKind& kind, const std::string& bytes,
                              const std::map<std::string, int>& in_tree, int head) {
    const long count = static_cast<long>(bytes.size() / static_cast<size_t>(kind.record_length));
    std::vector<bool> on_list(static_cast<size_t>(count + 1), false);
    for (long r = head; r >= 1 && r <= count && !on_list[static_cast<size_t>(r)];) {
        const unsigned char* rec = record_at(bytes, kind.record_length, r);
        if (!free_record(rec, kind.record_length)) break;
        on_list[static_cast<size_t>(r)] = true;
        r = get_u16(rec, 0);
    }
    for (const auto& [key, r] : in_tree)
        if (r >= 1 && r <= count && on_list[static_cast<size_t>(r)]) return true;
    return false;
}

// Whether the data file holds records numbered past what the index has handed out: an
// index that was lost and begun again.
bool records_past_index(const ListKind& kind, const std::string& bytes, int next_record) {
    const long count = static_cast<long>(bytes.size() / static_cast<size_t>(kind.record_length));
    for (long r = next_record > 1 ? next_record : 1; r <= count; ++r) {
        const unsigned char* rec = record_at(bytes, kind.record_length, r);
        if (!free_record(rec, kind.record_length) && kind.holds(rec)) return true;
    }
    return false;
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
    bool readable = false, must_rebuild = false;
    int stray_removed = 0;
    if (have_index && have_data && open_pair(base, kind.record_length)) {
        const KeyedFileInfo opened = keyed_file_info();
        in_tree = tree_records(kind.record_length);
        const std::string bytes = data_file_bytes(base + ".DAT");
        const std::vector<std::string> stray = keys_without_record(kind, bytes, in_tree);
        if (records_past_index(kind, bytes, opened.next_record)) {
            result.problem = "the data file holds records its index does not know";
            must_rebuild = true;
        } else if (!stray.empty() && kind.key_of) {
            // Keys that read other keys' records: the index belongs to other data.
            result.problem = "key \"" + stray.front() + "\" reads a record that is not its own";
            must_rebuild = true;
        } else if (kind.key_of && tree_record_on_free_list(kind, bytes, in_tree, opened.free_record)) {
            result.problem = "a record held by a key is on the free list as well";
            must_rebuild = true;
        } else if (keyed_file_check(&result.problem, kind.record_length) == 0 && stray.empty()) {
            result.state = ListCheck::sound;
        } else if ((readable = keyed_tree_readable())) {
            if (result.problem.empty()) result.problem = std::to_string(stray.size()) + " keys without a record";
            // Keys of records that hold nothing (a data file lost beneath its index) go.
            bool ok = true;
            for (std::string key : stray) {
                ok = command('D', key, kind.record_length) == 1 && ok;
                ++stray_removed;
            }
            KeyedReclaimed back;
            if (ok && keyed_file_reclaim(kind.record_length, back) == 0 &&
                keyed_file_check(nullptr, kind.record_length) == 0) {
                result.state = ListCheck::reclaimed;
                result.blocks_reclaimed = back.blocks;
                result.records_reclaimed = back.records;
            }
        }
        result.records = keyed_file_info().key_count;
        close_keyed_list();
    } else if (!have_data && !kind.key_of) {
        // A transaction index without its data file (an account removed halfway) leads to
        // no transaction; it is kept aside, so the next account of that code starts empty.
        result.problem = "the data file is missing";
        remove_pair(data_path + kind.bad_name);
        if (dos_rename(base + ".IDX", data_path + kind.bad_name + ".IDX") == 0) {
            result.state = ListCheck::rebuilt;
            result.report = kind.name + ": an index without its data file, holding no transaction; kept as " +
                            kind.bad_name + ".IDX";
            return result;
        }
    } else if (!have_data) {
        result.problem = "the data file is missing";
    } else {
        result.problem = "the index file is missing";
    }
    char line[320];
    switch (result.state) {
        case ListCheck::sound:
            std::snprintf(line, sizeof line, "%s: sound, %d records", kind.name.c_str(), result.records);
            break;
        case ListCheck::reclaimed:
            std::snprintf(line, sizeof line,
                          "%s: %s; %d keys without a record removed, %d lost blocks and %d lost records given "
                          "back, sound now, %d records",
                          kind.name.c_str(), result.problem.c_str(), stray_removed, result.blocks_reclaimed,
                          result.records_reclaimed, result.records);
            break;
        default:
            if (have_data && (!readable || must_rebuild) && rebuild(kind, data_path, in_tree, result)) {
                result.state = ListCheck::rebuilt;
                std::snprintf(line, sizeof line,
                              "%s: damaged (%s); rebuilt from its data file with %d records; the damaged "
                              "files are kept as %s.IDX and %s.DAT",
                              kind.name.c_str(), result.problem.c_str(), result.records, kind.bad_name.c_str(),
                              kind.bad_name.c_str());
            } else {
                result.state = ListCheck::failed;
                std::snprintf(line, sizeof line, "%s: damaged (%s) and could not be repaired; nothing was changed",
                              kind.name.c_str(), result.problem.c_str());
            }
    }
    result.report = line;
    return result;
}

// The account codes that have a transaction file in the data path, in order.
std::vector<std::string> transaction_accounts(const std::string& data_path) {
    std::map<std::string, bool> codes;
    for (const char* ext : {".IDX", ".DAT"}) {
        DosFindEntry entry;
        for (int r = dos_find_first(data_path + PORTFOLIO_FILE_PREFIX + "*" + ext, entry); r == 0;
             r = dos_find_next(entry)) {
            if (entry.is_directory || entry.name.size() <= 3 + 4) continue;
            const std::string code = entry.name.substr(3, entry.name.size() - 3 - 4);
            if (is_valid_account_code(code)) codes[code] = true;
        }
    }
    std::vector<std::string> out;
    for (const auto& [code, _] : codes) out.push_back(code);
    return out;
}

}  // namespace

std::vector<ListCheckResult> check_and_repair_lists(const std::string& data_path) {
    std::vector<ListCheckResult> results;
    results.push_back(check_list(security_kind(), data_path));
    results.push_back(check_list(account_kind(), data_path));
    for (const std::string& code : transaction_accounts(data_path))
        results.push_back(check_list(transaction_kind(code), data_path));
    return results;
}

}  // namespace tw
