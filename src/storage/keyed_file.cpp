// The command interface of the keyed files: open and close, the record fields, Get, the
// cursor, and the dispatcher `keyed_file_command`. The tree changes live in keyed_insert.cpp
// and keyed_delete.cpp, the free lists in keyed_free_lists.cpp, the check in keyed_check.cpp.
#include "storage/keyed_file.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dos.h"
#include "storage/block_file.h"
#include "storage/keyed_tree.h"

namespace tw {

int keyed_field_map[KEYED_FIELD_MAP_SIZE] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                             11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};

void init_keyed_field_map() {
    for (int i = 0; i < KEYED_FIELD_MAP_SIZE; ++i) keyed_field_map[i] = i;
}

namespace keyed {

namespace {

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
    // the files' ends. A root outside the used blocks is kept as it is: the tree is
    // damaged, and a Store must not start a new one over the records.
    int file_blocks = static_cast<int>((file_length(g.idx) + BLOCK_SIZE - 1) / BLOCK_SIZE);
    if (next_block() < file_blocks + 1) h_put(H_NEXT_BLOCK, file_blocks + 1);
    if (next_block() < 2) h_put(H_NEXT_BLOCK, 2);
    if (h_get(H_NEXT_RECORD) < 1) h_put(H_NEXT_RECORD, 1);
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

}  // namespace

// ---- Records --------------------------------------------------------------------------------

void read_fields(int record_number, const Layout& lay) {
    if (!lay.usable() || lay.field_count == 0) return;
    // Records of the usual sizes are read into a local buffer: a list walk reads one
    // record per step, and this runs for each.
    uint8_t local[BLOCK_SIZE];
    std::vector<uint8_t> large;
    uint8_t* buf = local;
    if (lay.length > BLOCK_SIZE) {
        large.resize(static_cast<size_t>(lay.length));
        buf = large.data();
    }
    long got = read_record(g.dat, record_number, buf, lay.length);
    if (got < lay.length) std::memset(buf + (got > 0 ? got : 0), 0,
                                      static_cast<size_t>(lay.length - (got > 0 ? got : 0)));
    for (int i = 1; i <= lay.field_count; ++i) {
        int from, width;
        if (!lay.field(i, &from, &width)) {
            if (lay.record && lay.record[i]) lay.record[i][0] = '\0';
            continue;
        }
        std::memcpy(lay.record[i], buf + from, static_cast<size_t>(width));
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

int finish_change(int result) {
    // The change is on disk whether or not the pair opens again; when it does not, the
    // pair stays closed and the next command says so.
    reopen();
    return g.failed ? -1 : result;
}

// ---- Get and the cursor -------------------------------------------------------------------

namespace {

int key_length(const char* key, int key_size) {
    if (!key || key_size <= 0) return 0;
    const void* nul = std::memchr(key, 0, static_cast<size_t>(key_size));
    return nul ? static_cast<int>(static_cast<const char*>(nul) - key) : key_size;
}

int command_get(const char* key, int len, const Layout& lay) {
    if (root_block() == 0) return 0;
    int rec = 0;
    Descent d = descend(key_bytes(key), len, false, &rec);
    if (d != D_FOUND || rec < 1) return 0;
    read_fields(rec, lay);
    return 1;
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

}  // namespace

}  // namespace keyed

using namespace keyed;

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
