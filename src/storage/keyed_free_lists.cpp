// The free lists of the open pair: index blocks and data records that were given back,
// checked before they are handed out again.
#include <cstring>
#include <vector>

#include "platform/dos.h"
#include "storage/keyed_tree.h"

namespace tw::keyed {

// ---- Free lists ---------------------------------------------------------------------------

bool zero_after_link(const uint8_t* b, int size) {
    // One comparison with zeros instead of a test per byte: a repair checks every free
    // block and record of a list this way.
    static const uint8_t ZEROS[MAX_RECORD_LENGTH > BLOCK_SIZE ? MAX_RECORD_LENGTH : BLOCK_SIZE] = {};
    for (int at = 2; at < size;) {
        const int n = size - at < static_cast<int>(sizeof ZEROS) ? size - at : static_cast<int>(sizeof ZEROS);
        if (std::memcmp(b + at, ZEROS, static_cast<size_t>(n)) != 0) return false;
        at += n;
    }
    return true;
}

long file_length(int handle) {
    long len = dos_seek_end(handle);
    return len < 0 ? 0 : len;
}

// Walks the free block list once after an open: a list that leaves the used range, loops,
// or names a block that is not free (or the root) is dropped; the blocks leak, nothing
// in use is ever handed out again.
void OpenPair::check_free_blocks() {
    int head = h_get(H_FREE_BLOCK);
    int limit = next_block();
    std::vector<bool> seen(static_cast<size_t>(limit > 0 ? limit : 1), false);
    uint8_t buf[BLOCK_SIZE];
    for (int b = head; b != 0;) {
        bool ok = block_in_range(b) && !seen[static_cast<size_t>(b)] && b != root_block() &&
                  read_index(b, buf) == BLOCK_SIZE && zero_after_link(buf, BLOCK_SIZE);
        if (!ok) {
            h_put(H_FREE_BLOCK, 0);
            return;
        }
        seen[static_cast<size_t>(b)] = true;
        b = get_u16(buf, 0);
    }
}

bool OpenPair::root_lost() const { return root_block() == 0 && h_get(H_NEXT_RECORD) > 1; }

void OpenPair::check_free_records(int record_length) {
    records_checked_ = true;
    int limit = h_get(H_NEXT_RECORD);
    std::vector<bool> seen(static_cast<size_t>(limit > 0 ? limit : 1), false);
    std::vector<uint8_t> buf(static_cast<size_t>(record_length));
    for (int r = h_get(H_FREE_RECORD); r != 0;) {
        bool ok = r >= 1 && r < limit && !seen[static_cast<size_t>(r)] &&
                  read_data(r, buf.data(), record_length) == record_length &&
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
int OpenPair::allocate_block() {
    if (!reserved_.empty()) {
        int b = reserved_.front();
        reserved_.erase(reserved_.begin());
        return b;
    }
    uint8_t zero[BLOCK_SIZE] = {};
    int head = h_get(H_FREE_BLOCK);
    int block = 0;
    if (head != 0) {
        uint8_t buf[BLOCK_SIZE];
        if (block_in_range(head) && head != root_block() && read_index(head, buf) == BLOCK_SIZE &&
            zero_after_link(buf, BLOCK_SIZE)) {
            block = head;
            h_put(H_FREE_BLOCK, get_u16(buf, 0));
        } else {
            h_put(H_FREE_BLOCK, 0);
        }
    }
    int old_next = next_block();
    if (block == 0) {
        int file_blocks = static_cast<int>((file_length(idx_) + BLOCK_SIZE - 1) / BLOCK_SIZE);
        int nb = old_next;
        if (nb < file_blocks + 1) nb = file_blocks + 1;
        if (nb < 2) nb = 2;
        if (nb >= MAX_BLOCK) return 0;
        block = nb;
        h_put(H_NEXT_BLOCK, nb + 1);
    }
    if (write_index(block, zero) != BLOCK_SIZE) {
        // Nothing was handed out: the header keeps its numbers (a free block keeps its
        // place at the head of the list).
        failed_ = true;
        if (block == head) h_put(H_FREE_BLOCK, head);
        h_put(H_NEXT_BLOCK, old_next);
        return 0;
    }
    write_header();
    return block;
}

void OpenPair::free_block(int block) {
    if (!block_in_range(block) || block == root_block()) return;
    uint8_t buf[BLOCK_SIZE] = {};
    put_s16(buf, 0, h_get(H_FREE_BLOCK));
    if (write_index(block, buf) != BLOCK_SIZE) {
        failed_ = true;
        return;
    }
    h_put(H_FREE_BLOCK, block);
    write_header();
}

// The greatest data record that a key along the leaf chain points to (0 for none).
int OpenPair::greatest_record_in_use() {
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
            (pn >= 1 &&
             compare_keys(n_key(prev_leaf, pn), n_keylen(prev_leaf, pn), n_key(buf, 1), n_keylen(buf, 1)) >= 0))
            break;
        block = next;
    }
    return greatest;
}

// The last record from `from` on in the data file that holds anything (0 for none).
int OpenPair::last_record_in_file(int record_length, int from) {
    const long count = file_length(dat_) / record_length;
    if (from < 1) from = 1;
    if (count < from || count >= MAX_BLOCK) return 0;
    std::vector<uint8_t> buf(static_cast<size_t>(record_length));
    for (long r = count; r >= from; --r) {
        if (read_data(r, buf.data(), record_length) != record_length) continue;
        for (uint8_t b : buf)
            if (b != 0) return static_cast<int>(r);
    }
    return 0;
}

int OpenPair::allocate_record(int record_length) {
    if (!records_checked_) {
        // A header whose next-record number lags behind the keys would hand out records
        // in use: raise it past the greatest one the tree holds (once after each open).
        int greatest = root_block() != 0 ? greatest_record_in_use() : 0;
        // Nor may it hand out a record the data file holds past that number (an index
        // lost and begun again): those wait for the repair, never overwritten.
        int in_file = last_record_in_file(record_length, h_get(H_NEXT_RECORD));
        if (in_file > greatest) greatest = in_file;
        if (h_get(H_NEXT_RECORD) <= greatest) h_put(H_NEXT_RECORD, greatest + 1);
        check_free_records(record_length);
    }
    std::vector<uint8_t> buf(static_cast<size_t>(record_length));
    int head = h_get(H_FREE_RECORD);
    if (head != 0) {
        if (head < h_get(H_NEXT_RECORD) && read_data(head, buf.data(), record_length) == record_length &&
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

void OpenPair::free_record(int record, int record_length) {
    if (record < 1 || record >= h_get(H_NEXT_RECORD)) return;
    std::vector<uint8_t> buf(static_cast<size_t>(record_length), 0);
    put_s16(buf.data(), 0, h_get(H_FREE_RECORD));
    if (write_data(record, buf.data(), record_length) != record_length) {
        failed_ = true;
        return;
    }
    h_put(H_FREE_RECORD, record);
    write_header();
}

}  // namespace tw::keyed
