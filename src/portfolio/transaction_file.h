#pragma once
// One account's transaction file open through the keyed-file manager: the field buffers
// of the record layout (transactions.h), records handed in and out as 64-byte images,
// and the last number in use for new transactions. Only one keyed file is open at a
// time, so the account list is closed before a transaction file is opened.
#include <cstdint>
#include <functional>
#include <string>

#include "portfolio/transactions.h"

namespace tw {

enum class StoreResult { added, replaced, failed };

// Tests: the keyed-file command that the transaction files go through, so that a failed
// store or delete can be shown (nullptr restores keyed_file_command).
using TransactionKeyedCommand = int (*)(char command, char* key, int key_size, int field_count, char** record,
                                        const int* field_offsets, const int* field_map, int record_length);
void set_transaction_keyed_command(TransactionKeyedCommand command);

class TransactionFile {
public:
    TransactionFile() = default;
    ~TransactionFile() { close(); }
    TransactionFile(const TransactionFile&) = delete;
    TransactionFile& operator=(const TransactionFile&) = delete;

    // Opens (creating when missing) the pair of a valid account code; the last number
    // in use is then the greatest number stored, or 999.
    [[nodiscard]] bool open(const std::string& data_path, const std::string& account);
    // Opens an existing pair only (reports and the update never create one).
    [[nodiscard]] bool open_existing(const std::string& data_path, const std::string& account);
    void close();
    bool is_open() const { return open_; }
    const std::string& base_name() const { return base_; }

    // Reads transaction `key`; false when it is not stored.
    [[nodiscard]] bool get(const std::string& key, uint8_t bytes[TRANSACTION_RECORD_LENGTH]);
    [[nodiscard]] bool contains(int number);
    // 'F', 'L', 'N' or 'P' from the cursor: true with the key and the record.
    [[nodiscard]] bool walk(char command, std::string& key, uint8_t bytes[TRANSACTION_RECORD_LENGTH]);
    // Visits every transaction in number order with its key and record image (which the
    // visitor may store back under the same key); the walk ends early when the visitor
    // gives false, or where a damaged file would lead back to a key already seen.
    void for_each(const std::function<bool(const std::string& key, uint8_t* bytes)>& visit);
    [[nodiscard]] StoreResult store(const std::string& key, const uint8_t bytes[TRANSACTION_RECORD_LENGTH]);
    // true when the transaction was deleted.
    [[nodiscard]] bool remove(const std::string& key);
    // Closes the pair and deletes both files. true when both are gone.
    [[nodiscard]] bool delete_files();

    int last_number() const { return last_; }
    void set_last_number(int number) { last_ = number; }

private:
    bool open_pair(const std::string& base);
    int command(char letter, std::string& key, int field_count);
    void from_bytes(const uint8_t* bytes);
    void to_bytes(uint8_t* bytes) const;

    bool open_ = false;
    std::string base_;
    int last_ = NO_TRANSACTION_NUMBER;
    char buffers_[TRANSACTION_FIELD_COUNT + 1][16] = {};
};

}  // namespace tw
