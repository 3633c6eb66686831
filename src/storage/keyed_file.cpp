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
#include "storage/calendar.h"
#include "storage/keyed_tree.h"

namespace tw {

int keyed_field_map[KEYED_FIELD_MAP_SIZE] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                             11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};

void init_keyed_field_map() {
    for (int i = 0; i < KEYED_FIELD_MAP_SIZE; ++i) keyed_field_map[i] = i;
}

namespace keyed {

namespace {

OpenPair the_pair;

// Gives a handle, or -1 with nothing left open. An empty file first gets one zeroed block, so
// block 1 can be read in full even from a new index.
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

// The search for the NUL stops at key_size, so a key that fills its buffer without a terminator is
// valid and has length key_size. A null key or a size of 0 counts as empty.
int key_length(const char* key, int key_size) {
    if (!key || key_size <= 0) return 0;
    const void* nul = std::memchr(key, 0, static_cast<size_t>(key_size));
    return nul ? static_cast<int>(static_cast<const char*>(nul) - key) : key_size;
}

}  // namespace

OpenPair& open_pair() { return the_pair; }

// ---- Open and close ------------------------------------------------------------------------

void OpenPair::close_files() {
    if (dat_ >= 0) dos_close(dat_);
    if (idx_ >= 0) dos_close(idx_);
    dat_ = idx_ = -1;
    open_ = false;
}

bool OpenPair::open_files() {
    dat_ = open_one(base_ + ".DAT");
    idx_ = dat_ >= 0 ? open_one(base_ + ".IDX") : -1;
    if (dat_ < 0 || idx_ < 0) {
        close_files();
        return false;
    }
    dat_host_ = dos_host_path(base_ + ".DAT");
    idx_host_ = dos_host_path(base_ + ".IDX");
    open_ = true;
    return true;
}

void OpenPair::put_two_digit_triple(int offset, int a, int b, int c, char separator) {
    char t[12];
    format_uint2(a % 100, t, 1, separator);
    format_uint2(b % 100, t + 3, 1, separator);
    format_uint2(c % 100, t + 6, 0, 0);
    std::memcpy(header_ + offset, t, 8);
}

void OpenPair::put_today(int offset) {
    const ClockDate d = clock_today();
    put_two_digit_triple(offset, d.month, d.day, d.year, '/');
}

void OpenPair::put_time(int offset) {
    const ClockTime t = clock_time_of_day();
    put_two_digit_triple(offset, t.hour, t.minute, t.second, ':');
}

int OpenPair::command_open(const char* base) {
    close_files();
    *this = OpenPair();
    base_ = base;
    if (!open_files()) return -1;
    bool have = read_block(idx_, 1, header_) == BLOCK_SIZE &&
                std::memcmp(header_ + H_SIGNATURE, SIGNATURE, sizeof SIGNATURE) == 0;
    if (!have) {
        std::memset(header_, 0, BLOCK_SIZE);
        h_put(H_NEXT_BLOCK, 2);
        h_put(H_NEXT_RECORD, 1);
        std::memcpy(header_ + H_SIGNATURE, SIGNATURE, sizeof SIGNATURE);
        put_today(H_CREATED);
    }
    // Numbers that would hand out blocks or records already in the files are raised past
    // the files' ends. A root outside the used blocks is kept as it is: the tree is
    // damaged, and a Store must not start a new one over the records.
    int file_blocks = static_cast<int>((file_length(idx_) + BLOCK_SIZE - 1) / BLOCK_SIZE);
    if (next_block() < file_blocks + 1) h_put(H_NEXT_BLOCK, file_blocks + 1);
    if (next_block() < 2) h_put(H_NEXT_BLOCK, 2);
    if (h_get(H_NEXT_RECORD) < 1) h_put(H_NEXT_RECORD, 1);
    check_free_blocks();
    put_today(0);
    put_time(10);
    write_header();
    header_loaded_ = true;
    return failed_ ? -1 : dat_;
}

bool OpenPair::reopen() {
    if (dat_ >= 0) dos_close(dat_);
    if (idx_ >= 0) dos_close(idx_);
    dat_ = idx_ = -1;
    return open_files();
}

// ---- Records --------------------------------------------------------------------------------

void OpenPair::read_fields(int record_number, const Layout& lay) {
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
    long got = read_data(record_number, buf, lay.length);
    if (got < lay.length)
        std::memset(buf + (got > 0 ? got : 0), 0, static_cast<size_t>(lay.length - (got > 0 ? got : 0)));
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

bool OpenPair::write_fields(int record_number, bool existing, const Layout& lay) {
    std::vector<uint8_t> buf(static_cast<size_t>(lay.length), 0);
    if (existing) {
        long got = read_data(record_number, buf.data(), lay.length);
        if (got < lay.length)
            std::memset(buf.data() + (got > 0 ? got : 0), 0,
                        static_cast<size_t>(lay.length - (got > 0 ? got : 0)));
    }
    for (int i = 1; i <= lay.field_count; ++i) {
        int from, width;
        if (lay.field(i, &from, &width)) std::memcpy(buf.data() + from, lay.record[i], static_cast<size_t>(width));
    }
    if (write_data(record_number, buf.data(), lay.length) != lay.length) {
        failed_ = true;
        return false;
    }
    return true;
}

int OpenPair::finish_change(int result) {
    // Every write is in the file when the file services return (this program buffers
    // nothing), so the files stay open: closing and opening them again after each change
    // would flush nothing and cost four system calls. Files renamed or replaced meanwhile
    // are opened again by name before the next command (check_cache).
    return failed_ ? -1 : result;
}

// ---- Get and the cursor -------------------------------------------------------------------

int OpenPair::command_get(const char* key, int len, const Layout& lay) {
    if (root_block() == 0) return 0;
    int rec = 0;
    Descent d = descend(key_bytes(key), len, false, &rec);
    if (d != D_FOUND || rec < 1) return 0;
    read_fields(rec, lay);
    return 1;
}

// Moves the cursor to the next key, across to the next leaf when needed. The next leaf
// must link back and continue the key order, so a damaged chain ends the walk.
bool OpenPair::step_forward() {
    if (leaf_block_ == 0) return false;
    int n = n_count(leaf_);
    if (cursor_ + 1 <= n) {
        ++cursor_;
        return true;
    }
    int nb = get_u16(leaf_, N_NEXT);
    uint8_t buf[BLOCK_SIZE];
    if (nb == 0 || !read_node(nb, buf) || buf[0] != 0 || n_count(buf) == 0 || get_u16(buf, N_PREV) != leaf_block_)
        return false;
    if (n >= 1 && compare_keys(n_key(leaf_, n), n_keylen(leaf_, n), n_key(buf, 1), n_keylen(buf, 1)) >= 0)
        return false;
    std::memcpy(leaf_, buf, BLOCK_SIZE);
    leaf_block_ = nb;
    cursor_ = 1;
    return true;
}

bool OpenPair::step_back() {
    if (leaf_block_ == 0) return false;
    int n = n_count(leaf_);
    if (cursor_ - 1 >= 1 && cursor_ - 1 <= n) {
        --cursor_;
        return true;
    }
    int pb = get_u16(leaf_, N_PREV);
    uint8_t buf[BLOCK_SIZE];
    if (pb == 0 || !read_node(pb, buf) || buf[0] != 0 || n_count(buf) == 0 || get_u16(buf, N_NEXT) != leaf_block_)
        return false;
    int pn = n_count(buf);
    if (n >= 1 && compare_keys(n_key(buf, pn), n_keylen(buf, pn), n_key(leaf_, 1), n_keylen(leaf_, 1)) >= 0)
        return false;
    std::memcpy(leaf_, buf, BLOCK_SIZE);
    leaf_block_ = pb;
    cursor_ = pn;
    return true;
}

// Delivers the key at the cursor; a key without a data record is passed over.
int OpenPair::deliver(bool forward, char* key, int key_size, const Layout& lay) {
    for (;;) {
        int rec = n_ptr(leaf_, cursor_);
        if (rec >= 1) {
            if (key && key_size > 0) {
                int len = n_keylen(leaf_, cursor_);
                if (len > key_size - 1) len = key_size - 1;
                std::memcpy(key, n_key(leaf_, cursor_), static_cast<size_t>(len));
                key[len] = '\0';
            }
            read_fields(rec, lay);
            return rec;
        }
        if (!(forward ? step_forward() : step_back())) return 0;
    }
}

// Follows P[0] (first) or P[n] (last) from the root down to a leaf.
bool OpenPair::edge_leaf(bool first) {
    leaf_block_ = 0;
    int block = root_block();
    int seen[MAX_DEPTH];
    uint8_t buf[BLOCK_SIZE];
    for (int level = 0; level < MAX_DEPTH && block != 0; ++level) {
        for (int i = 0; i < level; ++i)
            if (seen[i] == block) return false;
        seen[level] = block;
        if (!read_node(block, buf)) return false;
        if (buf[0] == 0) {
            std::memcpy(leaf_, buf, BLOCK_SIZE);
            leaf_block_ = block;
            return true;
        }
        block = n_ptr(buf, first ? 0 : n_count(buf));
    }
    return false;
}

int OpenPair::command_navigate(char command, char* key, int key_size, const Layout& lay) {
    switch (command) {
        case 'F':
        case 'L':
            // A walk reads every record: the data file comes in in one read.
            if (lay.usable() && lay.field_count > 0) load_records(lay.length);
            if (!edge_leaf(command == 'F')) return 0;
            if (n_count(leaf_) == 0) return 0;
            cursor_ = command == 'F' ? 1 : n_count(leaf_);
            return deliver(command == 'F', key, key_size, lay);
        case 'N':
            if (!step_forward()) return 0;
            return deliver(true, key, key_size, lay);
        case 'P':
            if (!step_back()) return 0;
            return deliver(false, key, key_size, lay);
        default: return 0;
    }
}

int OpenPair::command(char command, char* key, int key_size, const Layout& lay) {
    failed_ = false;
    if (lay.usable() && lay.field_count > 0) record_length_ = lay.length;
    if (command == 'O') {
        if (!key || key_length(key, key_size) == 0) return -1;
        const int handle = command_open(std::string(key, static_cast<size_t>(key_length(key, key_size))).c_str());
        note_counts();
        return handle;
    }
    if (command == 'C') {
        close_files();
        leaf_block_ = 0;
        return 0;
    }
    if (open_) check_cache();
    if (!open_) return command == 'S' || command == 'D' ? -1 : 0;
    int len = key_length(key, key_size);
    int result = 0;
    switch (command) {
        case 'G': result = command_get(key, len, lay); break;
        case 'S': result = command_store(key, len, lay); break;
        case 'D': result = command_delete(key, len, lay); break;
        case 'F':
        case 'L':
        case 'N':
        case 'P': result = command_navigate(command, key, key_size, lay); break;
        default: break;
    }
    note_counts();
    return result;
}

}  // namespace keyed

int keyed_file_command(char command, char* key, int key_size, int field_count, char** record,
                       const int* field_offsets, const int* field_map, int record_length) {
    const keyed::Layout lay{field_count, record, field_offsets, field_map, record_length};
    return keyed::open_pair().command(command, key, key_size, lay);
}

}  // namespace tw
