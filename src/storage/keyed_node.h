#pragma once
// Internal to the keyed-file sources (keyed_*.cpp): the on-disk layout and the decoding
// of index nodes. The open pair itself is keyed_tree.h's OpenPair.
//
// Index file, block 1 (header; all numbers 16-bit little-endian):
//   0   8  date of the last open, "MM/DD/YY"          18  2  next index block never used
//   8   2  reserved (0)                               20  2  head of the free block list
//   10  8  time of the last open, "HH:MM:SS"          22  2  next data record never used
//   26  2  reserved (0)                               24  2  head of the free record list
//   28  80 40 root block numbers (only index 0 is used; 0 = no tree yet)
//   108 6  signature F6 B7 DB 9A C6 FB                114 8  creation date "MM/DD/YY"
// Index node (every other block):
//   0        level: 0 leaf, 1 internal (any height)
//   1..n+1   key offsets o[i]; key i is node bytes 255+o[i] .. 255+o[i+1]-1, o[1] = 1
//   84+2j    pointer P[j], j = 0..n: leaf: P[i] the data record of key i, P[0] the next
//            leaf; internal: P[i] the child holding keys from key i on, P[0] the child
//            below key 1 (followed only in the first node of a level; every other
//            internal node starts with a copy of its own separator)
//   249 key count n (at most 81)   250 previous node   252 parent   254 next node
//   256..    key bytes, packed in key order (byte-wise unsigned, shorter first)
// A node's key bytes always end before offset 230. Free blocks and free data records
// hold the next free number in their first two bytes and zeros elsewhere.

#include <cstdint>
#include <string>
#include <vector>

#include "storage/block_file.h"

namespace tw::keyed {

// ---- Layout constants -------------------------------------------------------------------

constexpr int H_NEXT_BLOCK = 18;
constexpr int H_FREE_BLOCK = 20;
constexpr int H_NEXT_RECORD = 22;
constexpr int H_FREE_RECORD = 24;
constexpr int H_ROOTS = 28;
constexpr int H_SIGNATURE = 108;
constexpr int H_CREATED = 114;
constexpr uint8_t SIGNATURE[6] = {0xF6, 0xB7, 0xDB, 0x9A, 0xC6, 0xFB};

constexpr int N_POINTERS = 84;
constexpr int N_COUNT = 249;
constexpr int N_PREV = 250;
constexpr int N_PARENT = 252;
constexpr int N_NEXT = 254;
constexpr int KEY_BASE = 255;   // key i starts at KEY_BASE + o[i]
constexpr int MAX_KEYS = 81;    // the offset table must end before the pointers at 84
constexpr int END_LIMIT = 230;  // o[n+1] stays below this
constexpr int SPLIT_OFFSET = 128;
constexpr int MAX_LEVELS = 10;  // a Store never makes the tree taller than this
constexpr int MAX_DEPTH = 16;   // deletes may add levels past ten (longer separators)
constexpr int MAX_BLOCK = 65535;
constexpr int MAX_RECORD_LENGTH = 8192;

// ---- Keys ---------------------------------------------------------------------------------

int compare_keys(const uint8_t* a, int la, const uint8_t* b, int lb);
int compare_keys(const std::string& a, const std::string& b);

// ---- Raw nodes ------------------------------------------------------------------------------

inline int n_count(const uint8_t* b) { return b[N_COUNT]; }
inline int n_ptr(const uint8_t* b, int j) { return get_u16(b, N_POINTERS + 2 * j); }
inline const uint8_t* n_key(const uint8_t* b, int i) { return b + KEY_BASE + b[i]; }
inline int n_keylen(const uint8_t* b, int i) { return b[i + 1] - b[i]; }

// Binary search in one node. Gives found, the position (the key's, or where it would go,
// 1 at least) and the pointer to follow.
bool search_node(const uint8_t* b, const uint8_t* key, int len, int* pos, int* ptr);

// ---- Decoded nodes for the changes -------------------------------------------------------

struct Node {
    int block = 0;
    uint8_t raw[BLOCK_SIZE] = {};
    int level = 0;
    int prev = 0, parent = 0, next = 0, p0 = 0;
    std::vector<std::string> keys;  // keys[i] is key i + 1
    std::vector<int> ptrs;          // ptrs[i] is P[i + 1]

    int count() const { return static_cast<int>(keys.size()); }
    int end() const {
        int e = 1;
        for (const auto& k : keys) e += static_cast<int>(k.size());
        return e;
    }
    bool leaf() const { return level == 0; }
};

void decode(Node& nd);
bool fits(int count, int end);
int find_child(const Node& nd, int child);

}  // namespace tw::keyed
