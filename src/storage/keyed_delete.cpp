// The Delete command: a key leaves its leaf, and the tree stays sound: empty nodes go,
// new first keys are copied up as separators, underfull nodes merge, the root collapses.
#include <string>
#include <vector>

#include "storage/keyed_tree.h"

namespace tw::keyed {

// ---- Deletion ----------------------------------------------------------------------------

// A neighbour that links back to `nd` at the same level, or false.
bool OpenPair::load_neighbour(const Node& nd, bool right, Node& out) {
    int b = right ? nd.next : nd.prev;
    if (b == 0 || !load(b, out) || out.level != nd.level) return false;
    return (right ? out.prev : out.next) == nd.block;
}

// A absorbs its right neighbour B; B's separator leaves B's parent.
void OpenPair::merge(Node& a, Node& b, int guard) {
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
void OpenPair::try_merge(int block, int guard) {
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
void OpenPair::collapse_root(Node& root) {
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
void OpenPair::unlink_node(const Node& nd) {
    if (nd.prev != 0) set_node_word(nd.prev, N_NEXT, nd.next);
    if (nd.next != 0) set_node_word(nd.next, N_PREV, nd.prev);
    free_block(nd.block);
}

// Removes the entry pointing to `child` from internal node `parent_block`, then keeps
// the node sound: the root collapses when it has no key, a node left without children
// goes too, a new first key is copied up as separator, an underfull node merges.
void OpenPair::remove_child(int parent_block, int child, int guard) {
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
void OpenPair::remove_empty_leaf(Node& leaf) {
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

// Whether the key is absent from the tree as the disk holds it now: a fresh descent that
// neither repairs nor follows a damaged node (an unreadable tree counts as "still there").
bool OpenPair::key_gone(const char* key, int len) {
    if (root_block() == 0) return true;
    int rec = 0;
    return descend(key_bytes(key), len, false, &rec) == D_NOT_FOUND;
}

int OpenPair::command_delete(const char* key, int len, const Layout& lay) {
    if (root_lost()) return -1;
    if (root_block() == 0 || len == 0) return 0;
    int rec = 0;
    Descent d = descend(key_bytes(key), len, true, &rec);
    leaf_block_ = 0;                // the cursor is undefined after a delete
    if (d == D_CORRUPT) return -1;  // the tree cannot be read on the way to the key
    if (d == D_NOT_FOUND) return 0;
    Node leaf;
    if (!load(path_block_[depth_ - 1], leaf)) return -1;
    int at = path_pos_[depth_ - 1] - 1;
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
    // The record is freed only when no key reaches it any more; otherwise it stays in use
    // (a record lost at worst, which the repair gives back), never free and used at once.
    if (!key_gone(key, len)) {
        leaf_block_ = 0;
        finish_change(0);
        return -1;
    }
    if (lay.length >= 2 && lay.length <= MAX_RECORD_LENGTH) free_record(rec, lay.length);
    // The key left the tree: that is the result, whatever tidying after it could not be
    // written (a tree left unsound is found by the check and repaired).
    leaf_block_ = 0;
    if (header_unsaved_) write_header();
    failed_ = false;
    return finish_change(1);
}

}  // namespace tw::keyed
