// The Store command: a new key goes into its leaf, and nodes that no longer fit split,
// carrying separators up to a new root when needed.
#include <cstring>
#include <string>
#include <vector>

#include "storage/keyed_tree.h"

namespace tw::keyed {

// ---- Insertion with splits ------------------------------------------------------------------

namespace {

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
        prefix[static_cast<size_t>(i) + 1] = prefix[static_cast<size_t>(i)] +
                                             static_cast<int>(keys[static_cast<size_t>(i)].size());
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

}  // namespace

// Levels from the root down its first children to a leaf.
int OpenPair::tree_height() {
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
int OpenPair::blocks_for_insertion(Node x, int usual, bool* new_level) {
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
        search_node(x.raw, reinterpret_cast<const uint8_t*>(separator.data()), static_cast<int>(separator.size()),
                    &pos, &ptr);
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
int OpenPair::split_node(Node& x, int left) {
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
    // The new nodes first (R, and a new root): until X is written nothing reaches them,
    // so a failure there leaves the tree as it was (and blocks lost at worst).
    if (!store(r)) return 0;
    if (was_root) {
        Node root;
        root.block = new_root;
        root.level = 1;
        root.keys.push_back(r.keys.front());
        root.ptrs.push_back(rb);
        root.p0 = x.block;
        if (!store(root)) return 0;
    }
    if (!store(x)) return 0;
    if (old_next != 0) set_node_word(old_next, N_PREV, rb);
    if (!r.leaf())
        for (int c : r.ptrs) set_node_word(c, N_PARENT, rb);
    if (was_root) set_root(new_root);
    return rb;
}

// Writes X after an entry went in at index `at` (with `child` the node that entry points
// to, 0 for a leaf): in place when it fits, otherwise split with the separator carried up.
// `usual` is the left count of the usual split rule for this change.
bool OpenPair::place(Node& x, int at, int child, int usual, int guard) {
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
bool OpenPair::insert_entry(int parent_block, const std::string& key, int child, int guard) {
    if (guard > GUARD_LIMIT) return false;
    Node y;
    if (!load(parent_block, y) || y.leaf()) return false;
    int pos, ptr;
    if (search_node(y.raw, reinterpret_cast<const uint8_t*>(key.data()), static_cast<int>(key.size()), &pos, &ptr))
        return false;  // the separator is there already: the tree is not what it says
    int at = pos - 1;
    int k = usual_kept(y.keys);
    y.keys.insert(y.keys.begin() + at, key);
    y.ptrs.insert(y.ptrs.begin() + at, child);
    return place(y, at, child, k + (at <= k ? 1 : 0), guard);
}

// The separator of `child_block` (in its parent, and further up while it is the parent's
// first key) becomes `key`. A longer key that does not fit splits the node holding it.
bool OpenPair::replace_separator(int child_block, const std::string& key, int guard) {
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

// Frees the blocks set aside for a Store's splits that it did not use.
void OpenPair::release_reserved() {
    std::vector<int> blocks;
    blocks.swap(reserved_);
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) free_block(*it);
}

// Gives back what a failed Store took (the reserved blocks, and the data record `rec`
// when not 0); gives -1.
int OpenPair::release_and_fail(int rec, int record_length) {
    release_reserved();
    // The record goes onto the free list, cleared: one left with its bytes past the
    // next-record number would look like a record the index lost.
    if (rec > 0) free_record(rec, record_length);
    finish_change(0);
    return -1;
}

int OpenPair::command_store(const char* key, int len, const Layout& lay) {
    if (!lay.usable()) return -1;
    if (len == 0 || len > KEYED_MAX_KEY) {
        finish_change(0);
        return -1;
    }
    if (root_lost()) {
        finish_change(0);
        return -1;
    }
    if (root_block() == 0) {
        int b = allocate_block();
        if (b == 0) return finish_change(-1);
        set_root(b);
        if (failed_) return finish_change(-1);
    }
    int rec = 0;
    Descent d = descend(key_bytes(key), len, true, &rec);
    if (d == D_CORRUPT) {
        leaf_block_ = 0;
        return finish_change(-1);
    }
    if (d == D_FOUND) {
        if (rec < 1) {
            leaf_block_ = 0;
            return finish_change(-1);
        }
        write_fields(rec, true, lay);
        return finish_change(1);
    }
    Node leaf;
    leaf.block = leaf_block_;
    std::memcpy(leaf.raw, leaf_, BLOCK_SIZE);
    decode(leaf);
    int at = cursor_ - 1;
    leaf_block_ = 0;  // the cursor is undefined after a new key
    int k = usual_kept(leaf.keys);
    leaf.keys.insert(leaf.keys.begin() + at, std::string(key, static_cast<size_t>(len)));
    leaf.ptrs.insert(leaf.ptrs.begin() + at, 0);
    // Everything a Store needs is taken before the tree changes: the blocks for its
    // splits (a tree of ten levels gets no eleventh) and the data record. When one of them
    // cannot be written, the Store fails and the tree is as it was.
    bool new_level = false;
    int need = blocks_for_insertion(leaf, k + (at <= k ? 1 : 0), &new_level);
    if (need < 0 || (new_level && depth_ >= MAX_LEVELS)) return finish_change(-1);
    for (int i = 0; i < need; ++i) {
        int b = allocate_block();
        if (b == 0) return release_and_fail(0, lay.length);
        reserved_.push_back(b);
    }
    rec = allocate_record(lay.length);
    if (rec == 0) return release_and_fail(0, lay.length);
    if (!write_fields(rec, false, lay)) return release_and_fail(rec, lay.length);
    // A header that could not be written on the way (an allocation) would, if the key went
    // in now, leave the disk saying the record or a block is free while the tree uses it.
    if (failed_) return release_and_fail(rec, lay.length);
    leaf.ptrs[static_cast<size_t>(at)] = rec;
    if (leaf.count() == 1 && leaf.block == root_block()) {  // an empty root starts afresh
        leaf.level = 0;
        leaf.prev = leaf.next = leaf.p0 = leaf.parent = 0;
    }
    if (!place(leaf, at, 0, k + (at <= k ? 1 : 0), 0)) {
        failed_ = true;
        // Without splits the leaf is the only node written: when that failed, no key
        // points to the new record. A split cut short may have left the key in a node
        // the tree does not reach as it should: the record is cleared all the same, so
        // the Store is what it says (not done), and the check drops the key that leads to
        // a free record instead of bringing a record back that was reported not stored.
        return release_and_fail(rec, lay.length);
    }
    release_reserved();
    // The key is in the tree, and a descent finds it (a link or parent word that could not
    // be rewritten on the way leaves work for the check, not a missing key). A header
    // write that failed after that (a new root) is made again; when it fails again the
    // tree reads as damaged until the check rebuilds it, with this key: stored either way.
    failed_ = false;
    if (header_unsaved_) write_header();
    failed_ = false;
    return finish_change(0);
}

}  // namespace tw::keyed
