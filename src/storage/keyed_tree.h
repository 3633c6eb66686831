#pragma once
// Internal to the keyed-file sources: the open pair and what its commands share.
#include <cstdint>
#include <string>
#include <vector>

#include "storage/keyed_file.h"
#include "storage/keyed_node.h"

namespace tw::keyed {

// ---- Helpers that need no open pair -----------------------------------------------------

bool zero_after_link(const uint8_t* b, int size);
long file_length(int handle);

struct Layout {
    int field_count;
    char** record;
    const int* offsets;
    const int* map;
    int length;

    // Bounds of record field i in the data record, false when the layout does not place
    // it inside the record.
    bool field(int i, int* from, int* width) const {
        if (!record || !offsets || !record[i]) return false;
        int e = map ? map[i] : i;
        if (e < 1 || e > field_count || e >= KEYED_FIELD_MAP_SIZE) return false;
        int a = offsets[e], b = offsets[e + 1];
        if (a < 0 || b < a || b > length) return false;
        *from = a;
        *width = b - a;
        return true;
    }
    bool usable() const {
        return field_count >= 0 && field_count <= KEYED_MAX_FIELDS && length >= 2 && length <= MAX_RECORD_LENGTH &&
               (field_count == 0 || (record && offsets));
    }
};

inline const uint8_t* key_bytes(const char* key) { return reinterpret_cast<const uint8_t*>(key); }

enum Descent { D_CORRUPT = -1, D_NOT_FOUND = 0, D_FOUND = 1 };

constexpr int GUARD_LIMIT = 4 * MAX_DEPTH;  // bound on the walks up through parent words

// ---- The open pair ------------------------------------------------------------------------

// The index and data file of one open pair, with its header, the current leaf and cursor,
// and the path of the last descent. The format allows one open pair at a time: an Open
// closes the pair that was open, and every other command works on the pair that is open.
// The one instance is `open_pair()` (keyed_file.cpp); the commands of keyed_file.h reach
// it, nothing outside these sources does.
class OpenPair {
public:
    // The commands of keyed_file.h, on this pair.
    int command(char command, char* key, int key_size, const Layout& lay);
    int check(std::string* problem, int record_length);
    bool tree_readable();
    int reclaim(int record_length, KeyedReclaimed& reclaimed);
    KeyedFileInfo info();

    // ---- Header (keyed_node.cpp) ----
    int h_get(int offset) const { return get_u16(header_, offset); }
    void h_put(int offset, int value) { put_s16(header_, offset, value); }
    int root_block() const { return h_get(H_ROOTS); }
    int next_block() const { return h_get(H_NEXT_BLOCK); }
    void write_header();
    void set_root(int block);

    // ---- Raw and decoded nodes (keyed_node.cpp) ----
    // Block numbers that may hold a node: inside the range of blocks handed out so far.
    bool block_in_range(int block) const;
    // Reads a node; false when the block is out of range, unreadable or not a usable node.
    bool read_node(int block, uint8_t* buf) const;
    bool load(int block, Node& nd) const;
    // Writes the live part of the node (level, offsets, pointers, count, links, key bytes).
    bool store(Node& nd);
    // Rewrites one word of a node (a link or the parent) after checking the node is usable.
    void set_node_word(int block, int offset, int value);

    // ---- Free lists (keyed_free_lists.cpp) ----
    void check_free_blocks();
    // Walks the free record list once after an open; a list that cannot be trusted is dropped.
    void check_free_records(int record_length);
    // The root word is 0 although data records were handed out: the tree was lost, not empty.
    bool root_lost() const;
    int allocate_block();
    void free_block(int block);
    int allocate_record(int record_length);
    void free_record(int record, int record_length);

    // ---- Records and commands (keyed_file.cpp) ----
    void read_fields(int record_number, const Layout& lay);
    bool write_fields(int record_number, bool existing, const Layout& lay);
    // The result of a change: -1 when a write failed, else `result`.
    int finish_change(int result);

    // ---- Cached blocks and records (keyed_cache.cpp) ----
    // Index blocks (from 2) and data records as the files hold them, kept while the pair
    // is open: every read goes through here and every write goes to the file first and
    // then here, so the cache never holds what the file does not. A write that fails
    // leaves its block or record out of the cache (the file's bytes are then unknown).
    long read_index(int block, uint8_t* buf) const;
    long write_index(int block, const uint8_t* buf);
    long read_data(int record, uint8_t* buf, int length) const;
    long write_data(int record, const uint8_t* buf, int length);
    // Reads the whole data file in one call for a walk (when it is of a size worth
    // keeping), so the steps read nothing.
    void load_records(int length);
    void drop_cache();
    // Before each command: when anything in this program wrote a file, or created,
    // renamed, replaced or deleted one of the pair's files (or a folder above them), since
    // this pair's last command, the pair is checked against the files (see
    // keyed_cache.cpp) and what may be stale is read again.
    void check_cache();
    // After each command: the counts this pair's own writes leave.
    void note_counts();

    // ---- Descent (keyed_descent.cpp) ----
    // Searches from the root, recording block and position per level.
    Descent descend(const uint8_t* key, int len, bool repair, int* result);

private:
    // keyed_file.cpp
    void close_files();
    bool open_files();
    // "AA/BB/CC" (or with another separator) at `offset` of the header, two digits each.
    void put_two_digit_triple(int offset, int a, int b, int c, char separator);
    void put_today(int offset);
    void put_time(int offset);
    int command_open(const char* base);
    bool reopen();
    int command_get(const char* key, int len, const Layout& lay);
    bool step_forward();
    bool step_back();
    int deliver(bool forward, char* key, int key_size, const Layout& lay);
    bool edge_leaf(bool first);
    int command_navigate(char command, char* key, int key_size, const Layout& lay);

    // keyed_free_lists.cpp
    int greatest_record_in_use();
    int last_record_in_file(int record_length, int from);

    // keyed_insert.cpp
    int tree_height();
    int blocks_for_insertion(Node x, int usual, bool* new_level);
    int split_node(Node& x, int left);
    bool place(Node& x, int at, int child, int usual, int guard);
    bool insert_entry(int parent_block, const std::string& key, int child, int guard);
    bool replace_separator(int child_block, const std::string& key, int guard);
    void release_reserved();
    int release_and_fail(int rec, int record_length);
    int command_store(const char* key, int len, const Layout& lay);

    // keyed_delete.cpp
    bool load_neighbour(const Node& nd, bool right, Node& out);
    void merge(Node& a, Node& b, int guard);
    void try_merge(int block, int guard);
    void collapse_root(Node& root);
    void unlink_node(const Node& nd);
    void remove_child(int parent_block, int child, int guard);
    void remove_empty_leaf(Node& leaf);
    bool key_gone(const char* key, int len);
    int command_delete(const char* key, int len, const Layout& lay);

    // keyed_check.cpp
    struct Checker;
    bool check_tree(Checker& ck, KeyedFileInfo& info, std::vector<char>& used_blocks, std::vector<int>& records);

    bool open_ = false;
    std::string base_;
    int dat_ = -1;
    int idx_ = -1;
    uint8_t header_[BLOCK_SIZE] = {};
    bool header_loaded_ = false;
    bool records_checked_ = false;   // free record list walked since the open
    uint8_t leaf_[BLOCK_SIZE] = {};  // the current leaf
    int leaf_block_ = 0;             // 0: no current leaf (cursor undefined)
    int cursor_ = 0;
    int path_block_[MAX_DEPTH] = {};
    int path_pos_[MAX_DEPTH] = {};
    int depth_ = 0;
    bool failed_ = false;          // a write failed during this command
    bool header_unsaved_ = false;  // the last header write failed (memory is ahead)
    int record_length_ = 0;        // the data record size the callers last gave
    std::vector<int> reserved_;    // blocks set aside for the splits of one Store

    // keyed_cache.cpp
    bool reread_header();
    // Copies a block (index from block 2) or a record (index from record 1, of
    // cache_length_ bytes) into the cache, growing it as needed.
    void hold_block(size_t at, const uint8_t* buf) const;
    void hold_record(size_t at, const uint8_t* buf) const;
    // A record cache for records of `length` bytes: one for another size is emptied.
    void use_record_length(int length) const;
    unsigned long file_changes() const;         // of the pair's two paths (dos_changes_at)
    std::string idx_host_, dat_host_;           // the pair's host paths, taken at each open
    mutable std::vector<uint8_t> block_cache_;  // block b at (b - 2) * BLOCK_SIZE
    mutable std::vector<char> block_held_;
    mutable std::vector<uint8_t> record_cache_;  // record r at (r - 1) * cache_length_
    mutable std::vector<char> record_held_;
    mutable int cache_length_ = 0;           // record size the record cache is for
    bool records_loaded_ = false;            // the whole data file was read for a walk
    unsigned long seen_changes_ = 0;         // file_changes after our last command
    unsigned long seen_all_changes_ = ~0UL;  // dos_change_count after our last command
    unsigned long seen_writes_ = 0;          // dos_write_count after our last command
};

// The one open pair of the program.
OpenPair& open_pair();

}  // namespace tw::keyed
