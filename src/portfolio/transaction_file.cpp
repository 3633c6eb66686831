// One account's transaction file.
#include "portfolio/transaction_file.h"

#include <cstdio>
#include <cstring>

#include "platform/dos.h"
#include "storage/keyed_file.h"

namespace tw {

namespace {
// Shared by all TransactionFile objects, so a replacement stays in force until it is set back.
TransactionKeyedCommand g_keyed_command = keyed_file_command;
}  // namespace

void set_transaction_keyed_command(TransactionKeyedCommand command) {
    g_keyed_command = command ? command : keyed_file_command;
}

// An empty base name stands for a refused account code; nothing is opened or created then.
bool TransactionFile::open(const std::string& data_path, const std::string& account) {
    const std::string base = portfolio_base_name(data_path, account);
    return !base.empty() && open_pair(base);
}

// Both files are checked before the open command, because that command would create a missing
// pair.
bool TransactionFile::open_existing(const std::string& data_path, const std::string& account) {
    const std::string base = portfolio_base_name(data_path, account);
    if (base.empty() || !dos_file_exists(base + ".IDX") || !dos_file_exists(base + ".DAT")) return false;
    return open_pair(base);
}

// Closes whatever this object had open, since only one keyed file may be open at a time, then
// looks for the last number from the greatest key backwards. Keys that give no positive number are
// stepped over; if none does, the pair is still open and last_ keeps its starting value.
bool TransactionFile::open_pair(const std::string& base) {
    close();
    std::string key = base;
    if (command('O', key, 0) < 0) return false;
    open_ = true;
    base_ = base;
    last_ = NO_TRANSACTION_NUMBER;
    // The greatest key; a damaged tree or keys that are not numbers count as none.
    for (int r = command('L', key, TRANSACTION_FIELD_COUNT); r > 0;
         r = command('P', key, TRANSACTION_FIELD_COUNT)) {
        const int n = transaction_number_of(key);
        if (n > 0) {
            last_ = n;
            break;
        }
    }
    return true;
}

// Does nothing when already closed, so the destructor may follow an explicit close. base_ is kept
// because delete_files needs it afterwards.
void TransactionFile::close() {
    if (!open_) return;
    std::string key;
    command('C', key, 0);
    open_ = false;
}

// All traffic with the keyed-file manager passes here, with buffers_ as the record on both sides.
// The key is copied back whatever the result, which is why get, store and remove hand in a copy of
// their caller's key.
int TransactionFile::command(char letter, std::string& key, int field_count) {
    char k[128];
    std::snprintf(k, sizeof k, "%s", key.c_str());
    char* fields[TRANSACTION_FIELD_COUNT + 1];
    for (int i = 0; i <= TRANSACTION_FIELD_COUNT; ++i) fields[i] = buffers_[i];
    const int r = g_keyed_command(letter, k, sizeof k, field_count, fields, TRANSACTION_LAYOUT, keyed_field_map,
                                  TRANSACTION_RECORD_LENGTH);
    k[sizeof k - 1] = '\0';
    key = k;
    return r;
}

void TransactionFile::from_bytes(const uint8_t* bytes) {
    for (int i = 1; i <= TRANSACTION_FIELD_COUNT; ++i) {
        // A field ends where the next begins, so the layout needs one entry beyond the last field.
        // With the closing zero, a field may be at most 15 bytes wide.
        const int width = TRANSACTION_LAYOUT[i + 1] - TRANSACTION_LAYOUT[i];
        std::memcpy(buffers_[i], bytes + TRANSACTION_LAYOUT[i], static_cast<size_t>(width));
        buffers_[i][width] = '\0';
    }
}

void TransactionFile::to_bytes(uint8_t* bytes) const {
    for (int i = 1; i <= TRANSACTION_FIELD_COUNT; ++i) {
        const int width = TRANSACTION_LAYOUT[i + 1] - TRANSACTION_LAYOUT[i];
        std::memcpy(bytes + TRANSACTION_LAYOUT[i], buffers_[i], static_cast<size_t>(width));
    }
}

bool TransactionFile::get(const std::string& key, uint8_t bytes[TRANSACTION_RECORD_LENGTH]) {
    if (!open_ || key.empty()) return false;
    std::string k = key;
    if (command('G', k, TRANSACTION_FIELD_COUNT) != 1) return false;
    to_bytes(bytes);
    return true;
}

bool TransactionFile::contains(int number) {
    uint8_t bytes[TRANSACTION_RECORD_LENGTH];
    return get(transaction_key(number), bytes);
}

// The end of the file and an error both give false, and `bytes` is then left as it was.
bool TransactionFile::walk(char letter, std::string& key, uint8_t bytes[TRANSACTION_RECORD_LENGTH]) {
    if (!open_) return false;
    if (command(letter, key, TRANSACTION_FIELD_COUNT) <= 0) return false;
    to_bytes(bytes);
    return true;
}

void TransactionFile::for_each(const std::function<bool(const std::string& key, uint8_t* bytes)>& visit) {
    std::string key, previous;
    uint8_t bytes[TRANSACTION_RECORD_LENGTH];
    // Keys must rise as text: after 1005, a second 1005 or a 1003 ends the walk. `bytes` is
    // separate from buffers_, so a store by the visitor does not disturb the image it holds.
    for (bool more = walk('F', key, bytes); more && key > previous; more = walk('N', key, bytes)) {
        previous = key;
        if (!visit(key, bytes)) return;
    }
}

// Does not touch last_; a caller adding a new number sets that itself.
StoreResult TransactionFile::store(const std::string& key, const uint8_t bytes[TRANSACTION_RECORD_LENGTH]) {
    if (!open_ || key.empty()) return StoreResult::failed;
    from_bytes(bytes);
    std::string k = key;
    const int r = command('S', k, TRANSACTION_FIELD_COUNT);
    if (r < 0) return StoreResult::failed;
    return r == 1 ? StoreResult::replaced : StoreResult::added;
}

bool TransactionFile::remove(const std::string& key) {
    if (!open_ || key.empty()) return false;
    std::string k = key;
    return command('D', k, TRANSACTION_FIELD_COUNT) == 1;
}

bool TransactionFile::delete_files() {
    if (base_.empty()) return false;
    close();
    // A file that was already absent counts as deleted. Both deletions are tried even if the first
    // fails.
    const bool idx = dos_delete(base_ + ".IDX") == 0 || !dos_file_exists(base_ + ".IDX");
    const bool dat = dos_delete(base_ + ".DAT") == 0 || !dos_file_exists(base_ + ".DAT");
    return idx && dat;
}

}  // namespace tw
