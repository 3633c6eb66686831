#pragma once
// Keyed files: an index file (base name + ".IDX") holding a B+-tree of string keys in
// 512-byte blocks, and a data file (base name + ".DAT") of fixed-size records, one per
// key. Everything goes through `keyed_file_command`; one pair is open at a time and the
// manager keeps the open pair, the root, the current leaf and the cursor itself.
//
// The layout of both files is described in keyed_node.h (internal to the keyed-file
// sources).
//
// Nothing read from disk is trusted: a node with impossible counts or offsets, keys out
// of order, a pointer outside the file, or a loop in a chain or free list is treated as
// absent (not found, end of the walk), never followed blindly.
#include <string>

namespace tw {

// Longest key that "S" accepts (bytes): with keys up to half a node's key area, every full
// node splits into two halves that both fit.
constexpr int KEYED_MAX_KEY = 114;
constexpr int KEYED_MAX_FIELDS = 21;  // record fields 1..21
constexpr int KEYED_FIELD_MAP_SIZE = 22;

// The field map handed to every command: entry i = i (record field i uses offset-table
// entry i). Filled by init_keyed_field_map() at start-up; already the identity.
extern int keyed_field_map[KEYED_FIELD_MAP_SIZE];
void init_keyed_field_map();

// One command on the open keyed pair.
//   command       'O' open (key = base name, DOS path without extension), 'C' close,
//                 'G' get, 'S' store, 'D' delete, 'F' first, 'L' last, 'N' next,
//                 'P' previous; any other letter does nothing and gives 0.
//   key, key_size the key text (NUL-terminated); navigation writes the key found there,
//                 cut to key_size - 1 bytes.
//   field_count   number of record fields n (0 for 'O' and 'C').
//   record        record[1..n]: field buffers, each at least its width + 1 bytes
//                 (record[0] is not used).
//   field_offsets field i occupies bytes off[i] .. off[i+1]-1 of the data record.
//   field_map     record field i uses table entry field_map[i] (keyed_field_map).
//   record_length the data record size s.
// Results:
//   'O'  the data file's handle (>= 0), -1 when a file cannot be opened or created.
//   'C'  0.
//   'G'  1 found (fields read), 0 not found.
//   'S'  1 the key existed (record rewritten), 0 a new key, -1 nothing stored (empty or
//        too long key, unreadable tree, a tree of ten levels with no room left, no open
//        pair) or a write failed before the key went in: a new key's record is then
//        cleared again, so a repair never brings back what was reported not stored.
//        Once the key is in its leaf the Store reports it stored, whatever tidying after
//        it could not be written (the check finds and repairs that).
//        The files stay open; index blocks and records are cached while the pair is
//        open and looked at again when another handle wrote or a file was renamed,
//        replaced or deleted (keyed_cache.cpp); an Open reads everything afresh.
//   'D'  1 deleted (the key left its leaf; its record is freed only then), 0 not found,
//        -1 the tree cannot be read on the way to the key or the key's leaf could not
//        be written (the key and its record stay).
//   A tree cannot be read when its root is lost (a root word of 0 although records were
//   handed out, or one outside the index) or a node on the way is damaged: Store and
//   Delete then change nothing, so no record is dropped by a new tree.
//   'F' 'L' 'N' 'P'  the record number (>= 1), 0 when empty or at the end.
// Cursor: set by G (at the key, or where it would be inserted), F, L, N, P. A Store of an
// existing key keeps the cursor on that key, so a walk may rewrite each record as it
// goes; a Store that adds a key and every Delete leave it undefined (position again).
int keyed_file_command(char command, char* key, int key_size, int field_count, char** record,
                       const int* field_offsets, const int* field_map, int record_length);

// Walks the open pair's tree and lists and checks: key order along the leaf chain,
// separators equal to the first key below them, parent words, both link directions, the
// free lists without loops, every node within its capacity, every index block in the tree
// or on the free list, and every data record held by one key or on the free list. The
// records need their size: `record_length`, or (when 0) the size the last command gave.
// 0 when sound; otherwise -1 and a description of the first fault in `problem`.
int keyed_file_check(std::string* problem = nullptr, int record_length = 0);

// Whether the open pair's tree can be walked from its root to every leaf (see above for a
// tree that cannot be read). Blocks or records that were lost leave it readable.
[[nodiscard]] bool keyed_tree_readable();

// Gives every index block and data record that neither the tree nor a free list holds
// back to its free list (a process killed inside a Store or a Delete leaves them behind).
// Only on a readable tree. 0 with the counts, -1 when the tree cannot be read or a write
// failed.
struct KeyedReclaimed {
    int blocks = 0;
    int records = 0;
};
int keyed_file_reclaim(int record_length, KeyedReclaimed& reclaimed);

// Header figures of the open pair (for tests and diagnostics).
struct KeyedFileInfo {
    bool open = false;
    int root = 0;         // root block of index 0
    int next_block = 0;   // next index block never used
    int free_block = 0;   // head of the free block list
    int next_record = 0;  // next data record never used
    int free_record = 0;  // head of the free record list
    int height = 0;       // levels from the root to the leaves (0 = no tree)
    int key_count = 0;    // keys along the leaf chain
};
KeyedFileInfo keyed_file_info();

}  // namespace tw
