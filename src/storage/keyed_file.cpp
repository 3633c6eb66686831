#include "storage/keyed_file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dos.h"
#include "storage/block_file.h"

namespace tw {

int keyed_field_map[KEYED_FIELD_MAP_SIZE] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                             11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};

void init_keyed_field_map() {
    for (int i = 0; i < KEYED_FIELD_MAP_SIZE; ++i) keyed_field_map[i] = i;
}

namespace {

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
constexpr int KEY_BASE = 255;     // key i starts at KEY_BASE + o[i]
constexpr int MAX_KEYS = 81;      // the offset table must end before the pointers at 84
constexpr int END_LIMIT = 230;    // o[n+1] stays below this
constexpr int SPLIT_OFFSET = 128;
constexpr int MAX_LEVELS = 10;   // a Store never makes the tree taller than this
constexpr int MAX_DEPTH = 16;    // deletes may add levels past ten (longer separators)
constexpr int MAX_BLOCK = 65535;
constexpr int MAX_RECORD_LENGTH = 8192;

// ---- Global state of the one open pair ----------------------------------------------------

struct State {
    bool open = false;
    std::string base;
    int dat = -1;
    int idx = -1;
    uint8_t header[BLOCK_SIZE] = {};
    bool header_loaded = false;
    bool records_checked = false;     // free record list walked since the open
    uint8_t leaf[BLOCK_SIZE] = {};    // the current leaf
    int leaf_block = 0;               // 0: no current leaf (cursor undefined)
    int cursor = 0;
    int path_block[MAX_DEPTH] = {};
    int path_pos[MAX_DEPTH] = {};
    int depth = 0;
    bool failed = false;              // a write failed during this command
    int record_length = 0;            // the data record size the callers last gave
    std::vector<int> reserved;        // blocks set aside for the splits of one Store
};

State g;

int h_get(int offset) { return get_u16(g.header, offset); }
void h_put(int offset, int value) { put_s16(g.header, offset, value); }
int root_block() { return h_get(H_ROOTS); }
int next_block() { return h_get(H_NEXT_BLOCK); }

void write_header() {
    if (write_block(g.idx, 1, g.header) != BLOCK_SIZE) g.failed = true;
}

void set_root(int block) {
    h_put(H_ROOTS, block);
    write_header();
}

// ---- Keys ---------------------------------------------------------------------------------

int compare_keys(const uint8_t* a, int la, const uint8_t* b, int lb) {
    int m = la < lb ? la : lb;
    int c = m > 0 ? std::memcmp(a, b, static_cast<size_t>(m)) : 0;
    if (c != 0) return c < 0 ? -1 : 1;
    return la < lb ? -1 : (la > lb ? 1 : 0);
}

int compare_keys(const std::string& a, const std::string& b) {
    return compare_keys(reinterpret_cast<const uint8_t*>(a.data()), static_cast<int>(a.size()),
                        reinterpret_cast<const uint8_t*>(b.data()), static_cast<int>(b.size()));
}

// ---- Raw nodes ------------------------------------------------------------------------------

int n_count(const uint8_t* b) { return b[N_COUNT]; }
int n_ptr(const uint8_t* b, int j) { return get_u16(b, N_POINTERS + 2 * j); }
const uint8_t* n_key(const uint8_t* b, int i) { return b + KEY_BASE + b[i]; }
int n_keylen(const uint8_t* b, int i) { return b[i + 1] - b[i]; }

// A node is usable when its level, count and offsets describe keys inside the block, in
// strictly increasing order. Everything else about it is checked where it is followed.
bool node_valid(const uint8_t* b) {
    if (b[0] > 1) return false;
    int n = n_count(b);
    if (n > MAX_KEYS) return false;
    if (n == 0) return true;
    if (b[1] != 1) return false;
    for (int i = 1; i <= n; ++i)
        if (b[i + 1] <= b[i]) return false;
    for (int i = 1; i < n; ++i)
        if (compare_keys(n_key(b, i), n_keylen(b, i), n_key(b, i + 1), n_keylen(b, i + 1)) >= 0)
            return false;
    return true;
}

// Block numbers that may hold a node: inside the range of blocks handed out so far.
bool block_in_range(int block) { return block >= 2 && block < next_block() && block <= MAX_BLOCK; }

bool read_node(int block, uint8_t* buf) {
    if (!block_in_range(block)) return false;
    if (read_block(g.idx, block, buf) != BLOCK_SIZE) return false;
    return node_valid(buf);
}

// Binary search in one node. Gives found, the position (the key's, or where it would go,
// 1 at least) and the pointer to follow.
bool search_node(const uint8_t* b, const uint8_t* key, int len, int* pos, int* ptr) {
    int lo = 1, hi = n_count(b);
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = compare_keys(key, len, n_key(b, mid), n_keylen(b, mid));
        if (c == 0) {
            *pos = mid;
            *ptr = n_ptr(b, mid);
            return true;
        }
        if (c < 0) hi = mid - 1;
        else lo = mid + 1;
    }
    *pos = lo;
    *ptr = n_ptr(b, lo - 1);
    return false;
}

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

void decode(Node& nd) {
    const uint8_t* b = nd.raw;
    nd.level = b[0];
    nd.prev = get_u16(b, N_PREV);
    nd.parent = get_u16(b, N_PARENT);
    nd.next = get_u16(b, N_NEXT);
    nd.p0 = n_ptr(b, 0);
    int n = n_count(b);
    nd.keys.clear();
    nd.ptrs.clear();
    for (int i = 1; i <= n; ++i) {
        nd.keys.emplace_back(reinterpret_cast<const char*>(n_key(b, i)), n_keylen(b, i));
        nd.ptrs.push_back(n_ptr(b, i));
    }
}

bool load(int block, Node& nd) {
    nd.block = block;
    if (!read_node(block, nd.raw)) return false;
    decode(nd);
    return true;
}

bool fits(int count, int end) { return count <= MAX_KEYS && end < END_LIMIT; }

// Writes the live part of the node (level, offsets, pointers, count, links, key bytes);
// bytes past the live part keep what the block held, as the in-place shifts leave them.
bool store(Node& nd) {
    uint8_t* b = nd.raw;
    int n = nd.count();
    if (!fits(n, nd.end())) return false;
    b[0] = static_cast<uint8_t>(nd.level);
    if (n == 0) {
        if (nd.leaf()) {
            b[1] = 0;
            b[2] = 0;
        } else {
            b[1] = 1;
        }
    } else {
        int o = 1;
        for (int i = 0; i < n; ++i) {
            b[1 + i] = static_cast<uint8_t>(o);
            std::memcpy(b + KEY_BASE + o, nd.keys[i].data(), nd.keys[i].size());
            o += static_cast<int>(nd.keys[i].size());
        }
        b[1 + n] = static_cast<uint8_t>(o);
    }
    put_s16(b, N_POINTERS, nd.p0);
    for (int i = 0; i < n; ++i) put_s16(b, N_POINTERS + 2 * (i + 1), nd.ptrs[i]);
    b[N_COUNT] = static_cast<uint8_t>(n);
    put_s16(b, N_PREV, nd.prev);
    put_s16(b, N_PARENT, nd.parent);
    put_s16(b, N_NEXT, nd.next);
    if (write_block(g.idx, nd.block, b) != BLOCK_SIZE) {
        g.failed = true;
        return false;
    }
    return true;
}

// Rewrites one word of a node (a link or the parent) after checking the node is usable.
void set_node_word(int block, int offset, int value) {
    uint8_t buf[BLOCK_SIZE];
    if (!read_node(block, buf)) return;
    if (get_u16(buf, offset) == value) return;
    put_s16(buf, offset, value);
    if (offset == N_NEXT && buf[0] == 0) put_s16(buf, N_POINTERS, value);
    if (write_block(g.idx, block, buf) != BLOCK_SIZE) g.failed = true;
}

int find_child(const Node& nd, int child) {
    for (int i = 0; i < nd.count(); ++i)
        if (nd.ptrs[i] == child) return i;
    return -1;
}

// ---- Free lists ---------------------------------------------------------------------------

bool zero_after_link(const uint8_t* b, int size) {
    for (int i = 2; i < size; ++i)
        if (b[i] != 0) return false;
    return true;
}

long file_length(int handle) {
    long len = dos_seek_end(handle);
    return len < 0 ? 0 : len;
}

// Walks the free block list once after an open: a list that leaves the used range, loops,
// or names a block that is not free (or the root) is dropped; the blocks leak, nothing
// in use is ever handed out again.
void check_free_blocks() {
    int head = h_get(H_FREE_BLOCK);
    int limit = next_block();
    std::vector<bool> seen(static_cast<size_t>(limit > 0 ? limit : 1), false);
    uint8_t buf[BLOCK_SIZE];
    for (int b = head; b != 0;) {
        bool ok = block_in_range(b) && !seen[static_cast<size_t>(b)] && b != root_block() &&
                  read_block(g.idx, b, buf) == BLOCK_SIZE && zero_after_link(buf, BLOCK_SIZE);
        if (!ok) {
            h_put(H_FREE_BLOCK, 0);
            return;
        }
        seen[static_cast<size_t>(b)] = true;
        b = get_u16(buf, 0);
    }
}

void check_free_records(int record_length) {
    g.records_checked = true;
    int limit = h_get(H_NEXT_RECORD);
    std::vector<bool> seen(static_cast<size_t>(limit > 0 ? limit : 1), false);
    std::vector<uint8_t> buf(static_cast<size_t>(record_length));
    for (int r = h_get(H_FREE_RECORD); r != 0;) {
        bool ok = r >= 1 && r < limit && !seen[static_cast<size_t>(r)] &&
                  read_record(g.dat, r, buf.data(), record_length) == record_length &&
                  zero_after_link(buf.data(), record_length);
        if (!ok) {
            h_put(H_FREE_RECORD, 0);
            write_header();
            return;
        }
        seen[static_cast<size_t>(r)] = true;
        r = get_u16(buf.data(), 0);
    }
}

// A zeroed index block: the head of the free list, or the next block never used.
int allocate_block() {
    if (!g.reserved.empty()) {
        int b = g.reserved.front();
        g.reserved.erase(g.reserved.begin());
        return b;
    }
    uint8_t zero[BLOCK_SIZE] = {};
    int head = h_get(H_FREE_BLOCK);
    int block = 0;
    if (head != 0) {
        uint8_t buf[BLOCK_SIZE];
        if (block_in_range(head) && head != root_block() &&
            read_block(g.idx, head, buf) == BLOCK_SIZE && zero_after_link(buf, BLOCK_SIZE)) {
            block = head;
            h_put(H_FREE_BLOCK, get_u16(buf, 0));
        } else {
            h_put(H_FREE_BLOCK, 0);
        }
    }
    int old_next = next_block();
    if (block == 0) {
        int file_blocks = static_cast<int>((file_length(g.idx) + BLOCK_SIZE - 1) / BLOCK_SIZE);
        int nb = old_next;
        if (nb < file_blocks + 1) nb = file_blocks + 1;
        if (nb < 2) nb = 2;
        if (nb >= MAX_BLOCK) return 0;
        block = nb;
        h_put(H_NEXT_BLOCK, nb + 1);
    }
    if (write_block(g.idx, block, zero) != BLOCK_SIZE) {
        // Nothing was handed out: the header keeps its numbers (a free block keeps its
        // place at the head of the list).
        g.failed = true;
        if (block == head) h_put(H_FREE_BLOCK, head);
        h_put(H_NEXT_BLOCK, old_next);
        return 0;
    }
    write_header();
    return block;
}

void free_block(int block) {
    if (!block_in_range(block) || block == root_block()) return;
    uint8_t buf[BLOCK_SIZE] = {};
    put_s16(buf, 0, h_get(H_FREE_BLOCK));
    if (write_block(g.idx, block, buf) != BLOCK_SIZE) {
        g.failed = true;
        return;
    }
    h_put(H_FREE_BLOCK, block);
    write_header();
}

// The greatest data record that a key along the leaf chain points to (0 for none).
int greatest_record_in_use() {
    uint8_t buf[BLOCK_SIZE], prev_leaf[BLOCK_SIZE];
    int block = root_block();
    for (int level = 0; level < MAX_DEPTH; ++level) {
        if (!read_node(block, buf)) return 0;
        if (buf[0] == 0) break;
        block = n_ptr(buf, 0);
    }
    if (buf[0] != 0) return 0;
    int greatest = 0, prev_block = 0;
    for (int steps = 0; steps < MAX_BLOCK; ++steps) {
        for (int i = 1; i <= n_count(buf); ++i)
            if (n_ptr(buf, i) > greatest) greatest = n_ptr(buf, i);
        int next = get_u16(buf, N_NEXT);
        std::memcpy(prev_leaf, buf, BLOCK_SIZE);
        prev_block = block;
        int pn = n_count(prev_leaf);
        if (next == 0 || !read_node(next, buf) || buf[0] != 0 || n_count(buf) == 0 ||
            get_u16(buf, N_PREV) != prev_block ||
            (pn >= 1 && compare_keys(n_key(prev_leaf, pn), n_keylen(prev_leaf, pn), n_key(buf, 1),
                                     n_keylen(buf, 1)) >= 0))
            break;
        block = next;
    }
    return greatest;
}

int allocate_record(int record_length) {
    if (!g.records_checked) {
        // A header whose next-record number lags behind the keys would hand out records
        // in use: raise it past the greatest one the tree holds (once after each open).
        int greatest = root_block() != 0 ? greatest_record_in_use() : 0;
        if (h_get(H_NEXT_RECORD) <= greatest) h_put(H_NEXT_RECORD, greatest + 1);
        check_free_records(record_length);
    }
    std::vector<uint8_t> buf(static_cast<size_t>(record_length));
    int head = h_get(H_FREE_RECORD);
    if (head != 0) {
        if (head < h_get(H_NEXT_RECORD) &&
            read_record(g.dat, head, buf.data(), record_length) == record_length &&
            zero_after_link(buf.data(), record_length)) {
            h_put(H_FREE_RECORD, get_u16(buf.data(), 0));
            write_header();
            return head;
        }
        h_put(H_FREE_RECORD, 0);
    }
    long r = h_get(H_NEXT_RECORD);
    if (r < 1) r = 1;
    if (r >= MAX_BLOCK) return 0;
    h_put(H_NEXT_RECORD, static_cast<int>(r + 1));
    write_header();
    return static_cast<int>(r);
}

void free_record(int record, int record_length) {
    if (record < 1 || record >= h_get(H_NEXT_RECORD)) return;
    std::vector<uint8_t> buf(static_cast<size_t>(record_length), 0);
    put_s16(buf.data(), 0, h_get(H_FREE_RECORD));
    if (write_record(g.dat, record, buf.data(), record_length) != record_length) {
        g.failed = true;
        return;
    }
    h_put(H_FREE_RECORD, record);
    write_header();
}

// ---- Open and close ------------------------------------------------------------------------

void close_files() {
    if (g.dat >= 0) dos_close(g.dat);
    if (g.idx >= 0) dos_close(g.idx);
    g.dat = g.idx = -1;
    g.open = false;
}

int open_one(const std::string& path) {
    int h = dos_create(path);
    if (h < 0) return -1;
    if (file_length(h) == 0) {
        uint8_t zero[BLOCK_SIZE] = {};
        if (write_block(h, 1, zero) != BLOCK_SIZE) {
            dos_close(h);
            return -1;
        }
    }
    return h;
}

bool open_files() {
    g.dat = open_one(g.base + ".DAT");
    g.idx = g.dat >= 0 ? open_one(g.base + ".IDX") : -1;
    if (g.dat < 0 || g.idx < 0) {
        close_files();
        return false;
    }
    g.open = true;
    return true;
}

void two_digits(char* out, int v) {
    out[0] = static_cast<char>('0' + (v / 10) % 10);
    out[1] = static_cast<char>('0' + v % 10);
}

void put_today(int offset) {
    ClockDate d = clock_today();
    char t[8];
    two_digits(t, d.month);
    t[2] = '/';
    two_digits(t + 3, d.day);
    t[5] = '/';
    two_digits(t + 6, d.year % 100);
    std::memcpy(g.header + offset, t, 8);
}

void put_time(int offset) {
    ClockTime tm = clock_time_of_day();
    char t[8];
    two_digits(t, tm.hour);
    t[2] = ':';
    two_digits(t + 3, tm.minute);
    t[5] = ':';
    two_digits(t + 6, tm.second);
    std::memcpy(g.header + offset, t, 8);
}

int command_open(const char* base) {
    close_files();
    g = State();
    g.base = base;
    if (!open_files()) return -1;
    bool have = read_block(g.idx, 1, g.header) == BLOCK_SIZE &&
                std::memcmp(g.header + H_SIGNATURE, SIGNATURE, sizeof SIGNATURE) == 0;
    if (!have) {
        std::memset(g.header, 0, BLOCK_SIZE);
        h_put(H_NEXT_BLOCK, 2);
        h_put(H_NEXT_RECORD, 1);
        std::memcpy(g.header + H_SIGNATURE, SIGNATURE, sizeof SIGNATURE);
        put_today(H_CREATED);
    }
    // Numbers that would hand out blocks or records already in the files are raised past
    // the files' ends; a root outside the used blocks means there is no tree.
    int file_blocks = static_cast<int>((file_length(g.idx) + BLOCK_SIZE - 1) / BLOCK_SIZE);
    if (next_block() < file_blocks + 1) h_put(H_NEXT_BLOCK, file_blocks + 1);
    if (next_block() < 2) h_put(H_NEXT_BLOCK, 2);
    if (h_get(H_NEXT_RECORD) < 1) h_put(H_NEXT_RECORD, 1);
    if (root_block() != 0 && !block_in_range(root_block())) h_put(H_ROOTS, 0);
    check_free_blocks();
    put_today(0);
    put_time(10);
    write_header();
    g.header_loaded = true;
    return g.failed ? -1 : g.dat;
}

bool reopen() {
    if (g.dat >= 0) dos_close(g.dat);
    if (g.idx >= 0) dos_close(g.idx);
    g.dat = g.idx = -1;
    return open_files();
}

// ---- Records --------------------------------------------------------------------------------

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
        return field_count >= 0 && field_count <= KEYED_MAX_FIELDS && length >= 2 &&
               length <= MAX_RECORD_LENGTH && (field_count == 0 || (record && offsets));
    }
};

void read_fields(int record_number, const Layout& lay) {
    if (!lay.usable() || lay.field_count == 0) return;
    std::vector<uint8_t> buf(static_cast<size_t>(lay.length), 0);
    long got = read_record(g.dat, record_number, buf.data(), lay.length);
    if (got < lay.length) std::memset(buf.data() + (got > 0 ? got : 0), 0,
                                      static_cast<size_t>(lay.length - (got > 0 ? got : 0)));
    for (int i = 1; i <= lay.field_count; ++i) {
        int from, width;
        if (!lay.field(i, &from, &width)) {
            if (lay.record && lay.record[i]) lay.record[i][0] = '\0';
            continue;
        }
        std::memcpy(lay.record[i], buf.data() + from, static_cast<size_t>(width));
        lay.record[i][width] = '\0';
    }
}

bool write_fields(int record_number, bool existing, const Layout& lay) {
    std::vector<uint8_t> buf(static_cast<size_t>(lay.length), 0);
    if (existing) {
        long got = read_record(g.dat, record_number, buf.data(), lay.length);
        if (got < lay.length) std::memset(buf.data() + (got > 0 ? got : 0), 0,
                                          static_cast<size_t>(lay.length - (got > 0 ? got : 0)));
    }
    for (int i = 1; i <= lay.field_count; ++i) {
        int from, width;
        if (lay.field(i, &from, &width))
            std::memcpy(buf.data() + from, lay.record[i], static_cast<size_t>(width));
    }
    if (write_record(g.dat, record_number, buf.data(), lay.length) != lay.length) {
        g.failed = true;
        return false;
    }
    return true;
}

// ---- Descent ---------------------------------------------------------------------------------

enum Descent { D_CORRUPT = -1, D_NOT_FOUND = 0, D_FOUND = 1 };

// Searches from the root, recording block and position per level; the leaf lands in the
// current-leaf buffer with the cursor at the position. With `repair`, children whose
// parent word disagrees with the path get it rewritten (the changes rely on them).
Descent descend(const uint8_t* key, int len, bool repair, int* result) {
    g.depth = 0;
    g.leaf_block = 0;
    int block = root_block();
    if (block == 0) return D_CORRUPT;
    uint8_t buf[BLOCK_SIZE];
    for (int level = 0; level < MAX_DEPTH; ++level) {
        for (int i = 0; i < level; ++i)
            if (g.path_block[i] == block) return D_CORRUPT;
        if (!read_node(block, buf)) return D_CORRUPT;
        int parent = level > 0 ? g.path_block[level - 1] : 0;
        if (repair && get_u16(buf, N_PARENT) != parent) {
            put_s16(buf, N_PARENT, parent);
            if (write_block(g.idx, block, buf) != BLOCK_SIZE) {
                g.failed = true;
                return D_CORRUPT;
            }
        }
        int pos, ptr;
        bool found = search_node(buf, key, len, &pos, &ptr);
        g.path_block[level] = block;
        g.path_pos[level] = pos;
        g.depth = level + 1;
        if (buf[0] == 0) {
            std::memcpy(g.leaf, buf, BLOCK_SIZE);
            g.leaf_block = block;
            g.cursor = pos;
            *result = ptr;
            return found ? D_FOUND : D_NOT_FOUND;
        }
        block = ptr;
    }
    return D_CORRUPT;
}

// ---- Insertion with splits ------------------------------------------------------------------

constexpr int GUARD_LIMIT = 4 * MAX_DEPTH;  // bound on the walks up through parent words

bool insert_entry(int parent_block, const std::string& key, int child, int guard);

// The usual split point: the smallest i >= 2 with o[i] > 128 (n + 2 when there is none);
// the left node keeps keys 1 .. i - 2.
int usual_kept(const std::vector<std::string>& keys) {
    int n = static_cast<int>(keys.size());
    int o = 1;
    for (int i = 1; i <= n + 1; ++i) {
        if (i >= 2 && o > SPLIT_OFFSET) return i - 2;
        if (i <= n) o += static_cast<int>(keys[static_cast<size_t>(i - 1)].size());
    }
    return n;
}

// Number of keys for the left half. `usual` is the usual point; when it would leave a half
// empty or over capacity, the nearest point that keeps both halves non-empty and within
// capacity is taken. -1 when there is none.
int choose_split(const std::vector<std::string>& keys, int usual) {
    int total = static_cast<int>(keys.size());
    std::vector<int> prefix(static_cast<size_t>(total) + 1, 0);
    for (int i = 0; i < total; ++i)
        prefix[static_cast<size_t>(i) + 1] =
            prefix[static_cast<size_t>(i)] + static_cast<int>(keys[static_cast<size_t>(i)].size());
    auto ok = [&](int c) {
        if (c < 1 || c >= total) return false;
        int left_end = 1 + prefix[static_cast<size_t>(c)];
        int right_end = 1 + prefix[static_cast<size_t>(total)] - prefix[static_cast<size_t>(c)];
        return fits(c, left_end) && fits(total - c, right_end);
    };
    for (int d = 0; d <= total; ++d) {
        if (ok(usual - d)) return usual - d;
        if (ok(usual + d)) return usual + d;
    }
    return -1;
}

// Levels from the root down its first children to a leaf.
int tree_height() {
    uint8_t buf[BLOCK_SIZE];
    int block = root_block();
    for (int level = 0; level < MAX_DEPTH + 1; ++level) {
        if (!read_node(block, buf)) return MAX_DEPTH + 1;
        if (buf[0] == 0) return level + 1;
        block = n_ptr(buf, 0);
    }
    return MAX_DEPTH + 1;
}

// The blocks that putting back the leaf `x` (already holding its new key) takes: one per
// node that splits on the way up, one more for a new root (then `new_level`); -1 when a
// node cannot be split. Follows the parent words, which the descent made right.
int blocks_for_insertion(Node x, int usual, bool* new_level) {
    *new_level = false;
    int count = 0;
    for (int guard = 0; guard < MAX_DEPTH + 1; ++guard) {
        if (fits(x.count(), x.end())) return count;
        int left = choose_split(x.keys, usual);
        if (left < 0) return -1;
        ++count;
        if (x.block == root_block()) {
            *new_level = true;
            return count + 1;
        }
        std::string separator = x.keys[static_cast<size_t>(left)];
        if (!load(x.parent, x) || x.leaf()) return -1;
        int pos, ptr;
        search_node(x.raw, reinterpret_cast<const uint8_t*>(separator.data()),
                    static_cast<int>(separator.size()), &pos, &ptr);
        int k = usual_kept(x.keys);
        x.keys.insert(x.keys.begin() + (pos - 1), separator);
        x.ptrs.insert(x.ptrs.begin() + (pos - 1), 0);
        usual = k + (pos - 1 <= k ? 1 : 0);
    }
    return -1;
}

// Splits X (its keys already hold the entry that did not fit) after `left` keys into X
// and a new right node R, fixes the links, the moved children's parent words, and makes a
// new root when X was the root. Gives R's block, 0 on failure.
int split_node(Node& x, int left) {
    if (x.block == root_block() && tree_height() >= MAX_DEPTH) return 0;
    int rb = allocate_block();
    if (rb == 0) return 0;
    Node r;
    r.block = rb;
    r.level = x.level;
    r.keys.assign(x.keys.begin() + left, x.keys.end());
    r.ptrs.assign(x.ptrs.begin() + left, x.ptrs.end());
    x.keys.resize(static_cast<size_t>(left));
    x.ptrs.resize(static_cast<size_t>(left));
    int old_next = x.next;
    r.p0 = x.leaf() ? old_next : x.p0;  // leaf: the old right neighbour; else a copy
    r.prev = x.block;
    r.next = old_next;
    r.parent = x.parent;
    x.next = rb;
    if (x.leaf()) x.p0 = rb;
    bool was_root = x.block == root_block();
    int new_root = 0;
    if (was_root) {
        new_root = allocate_block();
        if (new_root == 0) return 0;
        x.parent = r.parent = new_root;
    }
    if (!store(x) || !store(r)) return 0;
    if (old_next != 0) set_node_word(old_next, N_PREV, rb);
    if (!r.leaf())
        for (int c : r.ptrs) set_node_word(c, N_PARENT, rb);
    if (was_root) {
        Node root;
        root.block = new_root;
        root.level = 1;
        root.keys.push_back(r.keys.front());
        root.ptrs.push_back(rb);
        root.p0 = x.block;
        if (!store(root)) return 0;
        set_root(new_root);
    }
    return rb;
}

// Writes X after an entry went in at index `at` (with `child` the node that entry points
// to, 0 for a leaf): in place when it fits, otherwise split with the separator carried up.
// `usual` is the left count of the usual split rule for this change.
bool place(Node& x, int at, int child, int usual, int guard) {
    if (fits(x.count(), x.end())) {
        if (!store(x)) return false;
        if (child) set_node_word(child, N_PARENT, x.block);
        return true;
    }
    int left = choose_split(x.keys, usual);
    if (left < 0) return false;
    std::string separator = x.keys[static_cast<size_t>(left)];
    bool was_root = x.block == root_block();
    int parent = x.parent;
    int rb = split_node(x, left);
    if (rb == 0) return false;
    if (child && at < left) set_node_word(child, N_PARENT, x.block);
    if (was_root) return true;
    return insert_entry(parent, separator, rb, guard + 1);
}

// Inserts separator `key` with pointer `child` into internal node `parent_block`.
bool insert_entry(int parent_block, const std::string& key, int child, int guard) {
    if (guard > GUARD_LIMIT) return false;
    Node y;
    if (!load(parent_block, y) || y.leaf()) return false;
    int pos, ptr;
    if (search_node(y.raw, reinterpret_cast<const uint8_t*>(key.data()),
                    static_cast<int>(key.size()), &pos, &ptr))
        return false;  // the separator is there already: the tree is not what it says
    int at = pos - 1;
    int k = usual_kept(y.keys);
    y.keys.insert(y.keys.begin() + at, key);
    y.ptrs.insert(y.ptrs.begin() + at, child);
    return place(y, at, child, k + (at <= k ? 1 : 0), guard);
}

// The separator of `child_block` (in its parent, and further up while it is the parent's
// first key) becomes `key`. A longer key that does not fit splits the node holding it.
bool replace_separator(int child_block, const std::string& key, int guard) {
    if (guard > GUARD_LIMIT) return false;
    uint8_t buf[BLOCK_SIZE];
    if (!read_node(child_block, buf)) return false;
    Node z;
    if (!load(get_u16(buf, N_PARENT), z) || z.leaf()) return false;
    int idx = find_child(z, child_block);
    if (idx < 0) return false;
    z.keys[static_cast<size_t>(idx)] = key;
    bool up = idx == 0 && z.prev != 0;
    if (fits(z.count(), z.end())) {
        if (!store(z)) return false;
        return up ? replace_separator(z.block, key, guard + 1) : true;
    }
    // At the deepest tree the manager reads, no split is made: the old separator stays,
    // which still leads every search to the right child.
    if (tree_height() >= MAX_DEPTH) return false;
    int left = choose_split(z.keys, usual_kept(z.keys));
    if (left < 0) return false;
    std::string separator = z.keys[static_cast<size_t>(left)];
    bool was_root = z.block == root_block();
    int rb = split_node(z, left);
    if (rb == 0) return false;
    if (up && !replace_separator(z.block, key, guard + 1)) return false;
    if (was_root) return true;
    if (!read_node(z.block, buf)) return false;  // its parent may have split meanwhile
    return insert_entry(get_u16(buf, N_PARENT), separator, rb, guard + 1);
}

// ---- Deletion ----------------------------------------------------------------------------

void remove_child(int parent_block, int child, int guard);

// A neighbour that links back to `nd` at the same level, or false.
bool load_neighbour(const Node& nd, bool right, Node& out) {
    int b = right ? nd.next : nd.prev;
    if (b == 0 || !load(b, out) || out.level != nd.level) return false;
    return (right ? out.prev : out.next) == nd.block;
}

// A absorbs its right neighbour B; B's separator leaves B's parent.
void merge(Node& a, Node& b, int guard) {
    a.keys.insert(a.keys.end(), b.keys.begin(), b.keys.end());
    a.ptrs.insert(a.ptrs.end(), b.ptrs.begin(), b.ptrs.end());
    a.next = b.next;
    if (a.leaf()) a.p0 = b.next;
    if (!store(a)) return;
    if (b.next != 0) set_node_word(b.next, N_PREV, a.block);
    if (!a.leaf())
        for (int c : b.ptrs) set_node_word(c, N_PARENT, a.block);
    int b_parent = b.parent;
    free_block(b.block);
    remove_child(b_parent, b.block, guard + 1);
}

// Leaves merge when the node's keys end at 128 or less: with the right neighbour when
// the two end offsets add up to less than 200, else with the left one up to 200.
// Internal nodes (judged on their size before the separator went) up to 230 together.
// A merge never makes more than 81 keys.
void try_merge(int block, int guard) {
    Node nd;
    if (!load(block, nd) || block == root_block()) return;
    Node other;
    int right_limit = nd.leaf() ? 199 : 230, left_limit = nd.leaf() ? 200 : 230;
    if (load_neighbour(nd, true, other) && nd.end() + other.end() <= right_limit &&
        nd.count() + other.count() <= MAX_KEYS) {
        merge(nd, other, guard);
        return;
    }
    if (load_neighbour(nd, false, other) && nd.end() + other.end() <= left_limit &&
        nd.count() + other.count() <= MAX_KEYS)
        merge(other, nd, guard);
}

// The root is internal and has no key left: its only child becomes the root (with its
// parent word cleared), as often as that holds.
void collapse_root(Node& root) {
    for (int i = 0; i < MAX_DEPTH && !root.leaf() && root.count() == 0; ++i) {
        Node child;
        if (!load(root.p0, child)) return;
        child.parent = 0;
        if (!store(child)) return;
        int old = root.block;
        set_root(child.block);
        free_block(old);
        root = child;
    }
}

// Unlinks a node from its level and frees it.
void unlink_node(const Node& nd) {
    if (nd.prev != 0) set_node_word(nd.prev, N_NEXT, nd.next);
    if (nd.next != 0) set_node_word(nd.next, N_PREV, nd.prev);
    free_block(nd.block);
}

// Removes the entry pointing to `child` from internal node `parent_block`, then keeps
// the node sound: the root collapses when it has no key, a node left without children
// goes too, a new first key is copied up as separator, an underfull node merges.
void remove_child(int parent_block, int child, int guard) {
    if (guard > GUARD_LIMIT) return;
    Node y;
    if (!load(parent_block, y) || y.leaf()) return;
    int idx = find_child(y, child);
    if (idx < 0) return;
    int old_end = y.end();
    y.keys.erase(y.keys.begin() + idx);
    y.ptrs.erase(y.ptrs.begin() + idx);
    if (y.block == root_block()) {
        if (y.count() == 0) collapse_root(y);
        else store(y);
        return;
    }
    if (y.count() == 0 && y.prev != 0) {
        // Not the first of its level, so P[0] reaches nothing: no children are left.
        int parent = y.parent;
        unlink_node(y);
        remove_child(parent, y.block, guard + 1);
        return;
    }
    if (!store(y)) return;
    if (idx == 0 && y.prev != 0) replace_separator(y.block, y.keys.front(), guard + 1);
    if (old_end > SPLIT_OFFSET) return;
    try_merge(y.block, guard + 1);
}

// A leaf other than the root lost its last key.
void remove_empty_leaf(Node& leaf) {
    if (leaf.prev != 0) {
        int parent = leaf.parent;
        unlink_node(leaf);
        remove_child(parent, leaf.block, 1);
        return;
    }
    // The first leaf stays (its parents reach it through P[0]); it takes over the keys of
    // its right neighbour, whose separator then goes.
    Node right;
    if (!load_neighbour(leaf, true, right)) {
        store(leaf);
        return;
    }
    merge(leaf, right, 1);
}

// ---- Commands ----------------------------------------------------------------------------

int key_length(const char* key, int key_size) {
    if (!key || key_size <= 0) return 0;
    const void* nul = std::memchr(key, 0, static_cast<size_t>(key_size));
    return nul ? static_cast<int>(static_cast<const char*>(nul) - key) : key_size;
}

const uint8_t* key_bytes(const char* key) { return reinterpret_cast<const uint8_t*>(key); }

int command_get(const char* key, int len, const Layout& lay) {
    if (root_block() == 0) return 0;
    int rec = 0;
    Descent d = descend(key_bytes(key), len, false, &rec);
    if (d != D_FOUND || rec < 1) return 0;
    read_fields(rec, lay);
    return 1;
}

int finish_change(int result) {
    bool ok = reopen();
    if (g.failed || !ok) return -1;
    return result;
}

// Frees the blocks set aside for a Store's splits that it did not use.
void release_reserved() {
    std::vector<int> blocks;
    blocks.swap(g.reserved);
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) free_block(*it);
}

// Gives back what a failed Store took (the reserved blocks, and the data record `rec`
// when not 0), closes and reopens the pair; gives -1.
int release_and_fail(int rec, int record_length) {
    release_reserved();
    if (rec > 0) {
        if (rec == h_get(H_NEXT_RECORD) - 1) {
            h_put(H_NEXT_RECORD, rec);
            write_header();
        } else {
            free_record(rec, record_length);
        }
    }
    finish_change(0);
    return -1;
}

int command_store(const char* key, int len, const Layout& lay) {
    if (!lay.usable()) return -1;
    if (len == 0 || len > KEYED_MAX_KEY) {
        finish_change(0);
        return -1;
    }
    if (root_block() == 0) {
        int b = allocate_block();
        if (b == 0) return finish_change(-1);
        set_root(b);
    }
    int rec = 0;
    Descent d = descend(key_bytes(key), len, true, &rec);
    if (d == D_CORRUPT) {
        g.leaf_block = 0;
        return finish_change(-1);
    }
    if (d == D_FOUND) {
        if (rec < 1) {
            g.leaf_block = 0;
            return finish_change(-1);
        }
        write_fields(rec, true, lay);
        return finish_change(1);
    }
    Node leaf;
    leaf.block = g.leaf_block;
    std::memcpy(leaf.raw, g.leaf, BLOCK_SIZE);
    decode(leaf);
    int at = g.cursor - 1;
    g.leaf_block = 0;  // the cursor is undefined after a new key
    int k = usual_kept(leaf.keys);
    leaf.keys.insert(leaf.keys.begin() + at, std::string(key, static_cast<size_t>(len)));
    leaf.ptrs.insert(leaf.ptrs.begin() + at, 0);
    // Everything a Store needs is taken before the tree changes: the blocks for its
    // splits (a tree of ten levels gets no eleventh) and the data record. When one of them
    // cannot be written, the Store fails and the tree is as it was.
    bool new_level = false;
    int need = blocks_for_insertion(leaf, k + (at <= k ? 1 : 0), &new_level);
    if (need < 0 || (new_level && g.depth >= MAX_LEVELS)) return finish_change(-1);
    for (int i = 0; i < need; ++i) {
        int b = allocate_block();
        if (b == 0) return release_and_fail(0, lay.length);
        g.reserved.push_back(b);
    }
    rec = allocate_record(lay.length);
    if (rec == 0) return release_and_fail(0, lay.length);
    if (!write_fields(rec, false, lay)) return release_and_fail(rec, lay.length);
    leaf.ptrs[static_cast<size_t>(at)] = rec;
    if (leaf.count() == 1 && leaf.block == root_block()) {  // an empty root starts afresh
        leaf.level = 0;
        leaf.prev = leaf.next = leaf.p0 = leaf.parent = 0;
    }
    if (!place(leaf, at, 0, k + (at <= k ? 1 : 0), 0)) {
        g.failed = true;
        // Without splits the leaf is the only node written: when that failed, no key
        // points to the new record.
        if (need == 0) return release_and_fail(rec, lay.length);
    }
    release_reserved();
    return finish_change(0);
}

int command_delete(const char* key, int len, const Layout& lay) {
    if (root_block() == 0 || len == 0) return 0;
    int rec = 0;
    Descent d = descend(key_bytes(key), len, true, &rec);
    g.leaf_block = 0;  // the cursor is undefined after a delete
    if (d == D_CORRUPT) return g.failed ? -1 : 0;  // an unreachable key is not there
    if (d == D_NOT_FOUND) return 0;
    Node leaf;
    if (!load(g.path_block[g.depth - 1], leaf)) return -1;
    int at = g.path_pos[g.depth - 1] - 1;
    leaf.keys.erase(leaf.keys.begin() + at);
    leaf.ptrs.erase(leaf.ptrs.begin() + at);
    if (leaf.block == root_block()) {
        store(leaf);
    } else if (leaf.count() == 0) {
        remove_empty_leaf(leaf);
    } else if (store(leaf)) {
        if (at == 0 && leaf.prev != 0) replace_separator(leaf.block, leaf.keys.front(), 1);
        if (leaf.end() <= SPLIT_OFFSET) try_merge(leaf.block, 1);
    }
    if (lay.length >= 2 && lay.length <= MAX_RECORD_LENGTH) free_record(rec, lay.length);
    return finish_change(1);
}

// Moves the cursor to the next key, across to the next leaf when needed. The next leaf
// must link back and continue the key order, so a damaged chain ends the walk.
bool step_forward() {
    if (g.leaf_block == 0) return false;
    int n = n_count(g.leaf);
    if (g.cursor + 1 <= n) {
        ++g.cursor;
        return true;
    }
    int nb = get_u16(g.leaf, N_NEXT);
    uint8_t buf[BLOCK_SIZE];
    if (nb == 0 || !read_node(nb, buf) || buf[0] != 0 || n_count(buf) == 0 ||
        get_u16(buf, N_PREV) != g.leaf_block)
        return false;
    if (n >= 1 && compare_keys(n_key(g.leaf, n), n_keylen(g.leaf, n), n_key(buf, 1),
                               n_keylen(buf, 1)) >= 0)
        return false;
    std::memcpy(g.leaf, buf, BLOCK_SIZE);
    g.leaf_block = nb;
    g.cursor = 1;
    return true;
}

bool step_back() {
    if (g.leaf_block == 0) return false;
    int n = n_count(g.leaf);
    if (g.cursor - 1 >= 1 && g.cursor - 1 <= n) {
        --g.cursor;
        return true;
    }
    int pb = get_u16(g.leaf, N_PREV);
    uint8_t buf[BLOCK_SIZE];
    if (pb == 0 || !read_node(pb, buf) || buf[0] != 0 || n_count(buf) == 0 ||
        get_u16(buf, N_NEXT) != g.leaf_block)
        return false;
    int pn = n_count(buf);
    if (n >= 1 && compare_keys(n_key(buf, pn), n_keylen(buf, pn), n_key(g.leaf, 1),
                               n_keylen(g.leaf, 1)) >= 0)
        return false;
    std::memcpy(g.leaf, buf, BLOCK_SIZE);
    g.leaf_block = pb;
    g.cursor = pn;
    return true;
}

// Delivers the key at the cursor; a key without a data record is passed over.
int deliver(bool forward, char* key, int key_size, const Layout& lay) {
    for (;;) {
        int rec = n_ptr(g.leaf, g.cursor);
        if (rec >= 1) {
            if (key && key_size > 0) {
                int len = n_keylen(g.leaf, g.cursor);
                if (len > key_size - 1) len = key_size - 1;
                std::memcpy(key, n_key(g.leaf, g.cursor), static_cast<size_t>(len));
                key[len] = '\0';
            }
            read_fields(rec, lay);
            return rec;
        }
        if (!(forward ? step_forward() : step_back())) return 0;
    }
}

// Follows P[0] (first) or P[n] (last) from the root down to a leaf.
bool edge_leaf(bool first) {
    g.leaf_block = 0;
    int block = root_block();
    int seen[MAX_DEPTH];
    uint8_t buf[BLOCK_SIZE];
    for (int level = 0; level < MAX_DEPTH && block != 0; ++level) {
        for (int i = 0; i < level; ++i)
            if (seen[i] == block) return false;
        seen[level] = block;
        if (!read_node(block, buf)) return false;
        if (buf[0] == 0) {
            std::memcpy(g.leaf, buf, BLOCK_SIZE);
            g.leaf_block = block;
            return true;
        }
        block = n_ptr(buf, first ? 0 : n_count(buf));
    }
    return false;
}

int command_navigate(char command, char* key, int key_size, const Layout& lay) {
    switch (command) {
        case 'F':
        case 'L':
            if (!edge_leaf(command == 'F')) return 0;
            if (n_count(g.leaf) == 0) return 0;
            g.cursor = command == 'F' ? 1 : n_count(g.leaf);
            return deliver(command == 'F', key, key_size, lay);
        case 'N':
            if (!step_forward()) return 0;
            return deliver(true, key, key_size, lay);
        case 'P':
            if (!step_back()) return 0;
            return deliver(false, key, key_size, lay);
        default:
            return 0;
    }
}

// ---- Integrity check ------------------------------------------------------------------------

struct Checker {
    std::string problem;
    bool fail(const std::string& what) {
        if (problem.empty()) problem = what;
        return false;
    }
};

std::string key_text(const std::string& k) { return "\"" + k + "\""; }

bool check_tree(Checker& ck, KeyedFileInfo& info, std::vector<char>& used_blocks,
                std::vector<int>& records) {
    int root = root_block();
    if (root == 0) return true;
    if (!block_in_range(root)) return ck.fail("root outside the index");
    // The nodes of the current level in chain order, and what the level above expects.
    std::vector<int> level{root};
    std::vector<std::string> level_first{""};  // separator each node must start with
    std::vector<int> level_parent{0};
    std::vector<bool> has_separator{false};
    std::string last_key;
    bool have_last = false;
    for (int depth = 0; depth < MAX_DEPTH; ++depth) {
        std::vector<Node> nodes(level.size());
        for (size_t i = 0; i < level.size(); ++i) {
            Node& nd = nodes[i];
            int b = level[i];
            if (!block_in_range(b)) return ck.fail("child block " + std::to_string(b) + " outside");
            if (used_blocks[static_cast<size_t>(b)])
                return ck.fail("block " + std::to_string(b) + " reached twice");
            used_blocks[static_cast<size_t>(b)] = 1;
            if (!load(b, nd)) return ck.fail("block " + std::to_string(b) + " unreadable");
            std::string where = "block " + std::to_string(b) + ": ";
            if (!fits(nd.count(), nd.end())) return ck.fail(where + "over capacity");
            if (nd.prev != (i == 0 ? 0 : level[i - 1])) return ck.fail(where + "previous link");
            if (nd.next != (i + 1 == level.size() ? 0 : level[i + 1]))
                return ck.fail(where + "next link");
            if (b != root && nd.parent != level_parent[i]) return ck.fail(where + "parent word");
            if (b == root && nd.parent != 0) return ck.fail(where + "root has a parent");
            if (has_separator[i] && (nd.count() == 0 || nd.keys.front() != level_first[i]))
                return ck.fail(where + "first key differs from separator " +
                               key_text(level_first[i]));
            if (b != root && nd.leaf() && nd.count() == 0) return ck.fail(where + "empty leaf");
            if (b == root && !nd.leaf() && nd.count() == 0) return ck.fail(where + "empty root");
            if (nd.leaf() && nd.p0 != nd.next) return ck.fail(where + "P[0] is not the next link");
        }
        bool leaves = nodes.front().leaf();
        for (const Node& nd : nodes)
            if (nd.leaf() != leaves) return ck.fail("leaves and internal nodes on one level");
        if (leaves) {
            for (const Node& nd : nodes)
                for (int i = 0; i < nd.count(); ++i) {
                    const std::string& k = nd.keys[static_cast<size_t>(i)];
                    if (have_last && compare_keys(last_key, k) >= 0)
                        return ck.fail("leaf chain out of order at " + key_text(k));
                    last_key = k;
                    have_last = true;
                    records.push_back(nd.ptrs[static_cast<size_t>(i)]);
                    ++info.key_count;
                }
            info.height = depth + 1;
            return true;
        }
        std::vector<int> below;
        std::vector<std::string> below_first;
        std::vector<int> below_parent;
        std::vector<bool> below_sep;
        for (size_t i = 0; i < nodes.size(); ++i) {
            const Node& nd = nodes[i];
            if (i == 0) {
                below.push_back(nd.p0);
                below_first.emplace_back();
                below_parent.push_back(nd.block);
                below_sep.push_back(false);
            } else if (nd.count() == 0) {
                return ck.fail("block " + std::to_string(nd.block) + ": internal without keys");
            }
            for (int j = 0; j < nd.count(); ++j) {
                below.push_back(nd.ptrs[static_cast<size_t>(j)]);
                below_first.push_back(nd.keys[static_cast<size_t>(j)]);
                below_parent.push_back(nd.block);
                below_sep.push_back(true);
            }
        }
        level = below;
        level_first = below_first;
        level_parent = below_parent;
        has_separator = below_sep;
    }
    return ck.fail("more than sixteen levels");
}

}  // namespace

int keyed_file_check(std::string* problem) {
    Checker ck;
    if (!g.open) {
        ck.fail("no open keyed file");
    } else {
        KeyedFileInfo info;
        std::vector<char> used(static_cast<size_t>(next_block()) + 1, 0);
        std::vector<int> records;
        bool ok = check_tree(ck, info, used, records);
        // Free blocks: in range, no loops, zeroed, not in the tree; with the tree they
        // account for every block handed out.
        for (int b = h_get(H_FREE_BLOCK), steps = 0; ok && b != 0; ++steps) {
            uint8_t buf[BLOCK_SIZE];
            if (!block_in_range(b) || used[static_cast<size_t>(b)]) {
                ok = ck.fail("free block list loops or reaches a used block");
                break;
            }
            used[static_cast<size_t>(b)] = 2;
            if (read_block(g.idx, b, buf) != BLOCK_SIZE || !zero_after_link(buf, BLOCK_SIZE)) {
                ok = ck.fail("free block " + std::to_string(b) + " not cleared");
                break;
            }
            b = get_u16(buf, 0);
        }
        for (int b = 2; ok && b < next_block(); ++b)
            if (!used[static_cast<size_t>(b)]) ok = ck.fail("block " + std::to_string(b) + " lost");
        // Records: each key its own, none on the free list, none lost (known once a
        // command gave the record size).
        int next_rec = g.record_length >= 2 ? h_get(H_NEXT_RECORD) : 0;
        std::vector<char> rec_used(static_cast<size_t>(next_rec) + 1, 0);
        for (int r : records) {
            if (!ok || next_rec == 0) break;
            if (r < 1 || r >= next_rec || rec_used[static_cast<size_t>(r)])
                ok = ck.fail("record " + std::to_string(r) + " out of range or shared");
            else rec_used[static_cast<size_t>(r)] = 1;
        }
        for (int r = h_get(H_FREE_RECORD); ok && next_rec != 0 && r != 0;) {
            if (r < 1 || r >= next_rec || rec_used[static_cast<size_t>(r)]) {
                ok = ck.fail("free record list loops or reaches a used record");
                break;
            }
            rec_used[static_cast<size_t>(r)] = 2;
            uint8_t link[2] = {};
            if ((dos_seek(g.dat, static_cast<long>(r - 1) * g.record_length), dos_read(g.dat, link, 2)) != 2) {
                ok = ck.fail("free record " + std::to_string(r) + " unreadable");
                break;
            }
            r = get_u16(link, 0);
        }
        for (int r = 1; ok && r < next_rec; ++r)
            if (!rec_used[static_cast<size_t>(r)]) ok = ck.fail("record " + std::to_string(r) + " lost");
    }
    if (problem) *problem = ck.problem;
    return ck.problem.empty() ? 0 : -1;
}

KeyedFileInfo keyed_file_info() {
    KeyedFileInfo info;
    if (!g.open) return info;
    info.open = true;
    info.root = root_block();
    info.next_block = next_block();
    info.free_block = h_get(H_FREE_BLOCK);
    info.next_record = h_get(H_NEXT_RECORD);
    info.free_record = h_get(H_FREE_RECORD);
    Checker ck;
    std::vector<char> used(static_cast<size_t>(next_block()) + 1, 0);
    std::vector<int> records;
    KeyedFileInfo walk;
    check_tree(ck, walk, used, records);
    info.height = walk.height;
    info.key_count = walk.key_count;
    return info;
}

int keyed_file_command(char command, char* key, int key_size, int field_count, char** record,
                       const int* field_offsets, const int* field_map, int record_length) {
    Layout lay{field_count, record, field_offsets, field_map, record_length};
    g.failed = false;
    if (lay.usable() && field_count > 0) g.record_length = record_length;
    if (command == 'O') {
        if (!key || key_length(key, key_size) == 0) return -1;
        return command_open(std::string(key, static_cast<size_t>(key_length(key, key_size))).c_str());
    }
    if (command == 'C') {
        close_files();
        g.leaf_block = 0;
        return 0;
    }
    if (!g.open) return command == 'S' || command == 'D' ? -1 : 0;
    int len = key_length(key, key_size);
    switch (command) {
        case 'G': return command_get(key, len, lay);
        case 'S': return command_store(key, len, lay);
        case 'D': return command_delete(key, len, lay);
        case 'F':
        case 'L':
        case 'N':
        case 'P': return command_navigate(command, key, key_size, lay);
        default: return 0;
    }
}

}  // namespace tw
