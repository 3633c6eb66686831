// Index nodes: the header words, key order, and reading, checking, decoding and writing
// the nodes of the open pair's index.
#include "storage/keyed_tree.h"

#include <cstring>

namespace tw::keyed {

void OpenPair::write_header() {
    header_unsaved_ = write_block(idx_, 1, header_) != BLOCK_SIZE;
    if (header_unsaved_) failed_ = true;
}

void OpenPair::set_root(int block) {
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

namespace {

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
        if (compare_keys(n_key(b, i), n_keylen(b, i), n_key(b, i + 1), n_keylen(b, i + 1)) >= 0) return false;
    return true;
}

}  // namespace

// Block numbers that may hold a node: inside the range of blocks handed out so far.
bool OpenPair::block_in_range(int block) const { return block >= 2 && block < next_block() && block <= MAX_BLOCK; }

bool OpenPair::read_node(int block, uint8_t* buf) const {
    if (!block_in_range(block)) return false;
    if (read_index(block, buf) != BLOCK_SIZE) return false;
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

bool OpenPair::load(int block, Node& nd) const {
    nd.block = block;
    if (!read_node(block, nd.raw)) return false;
    decode(nd);
    return true;
}

bool fits(int count, int end) { return count <= MAX_KEYS && end < END_LIMIT; }

// Writes the live part of the node (level, offsets, pointers, count, links, key bytes);
// bytes past the live part keep what the block held, as the in-place shifts leave them.
bool OpenPair::store(Node& nd) {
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
    if (write_index(nd.block, b) != BLOCK_SIZE) {
        failed_ = true;
        return false;
    }
    return true;
}

// Rewrites one word of a node (a link or the parent) after checking the node is usable.
void OpenPair::set_node_word(int block, int offset, int value) {
    uint8_t buf[BLOCK_SIZE];
    if (!read_node(block, buf)) return;
    if (get_u16(buf, offset) == value) return;
    put_s16(buf, offset, value);
    if (offset == N_NEXT && buf[0] == 0) put_s16(buf, N_POINTERS, value);
    if (write_index(block, buf) != BLOCK_SIZE) failed_ = true;
}

int find_child(const Node& nd, int child) {
    for (int i = 0; i < nd.count(); ++i)
        if (nd.ptrs[i] == child) return i;
    return -1;
}

}  // namespace tw::keyed
