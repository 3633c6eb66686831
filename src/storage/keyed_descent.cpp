// The descent from the root to a key's leaf, which Get, Store and Delete all start with.
#include <cstring>

#include "storage/keyed_tree.h"

namespace tw::keyed {

// Searches from the root, recording block and position per level; the leaf lands in the
// current-leaf buffer with the cursor at the position. With `repair`, children whose
// parent word disagrees with the path get it rewritten (the changes rely on them).
Descent OpenPair::descend(const uint8_t* key, int len, bool repair, int* result) {
    depth_ = 0;
    leaf_block_ = 0;
    int block = root_block();
    if (block == 0) return D_CORRUPT;
    uint8_t buf[BLOCK_SIZE];
    for (int level = 0; level < MAX_DEPTH; ++level) {
        for (int i = 0; i < level; ++i)
            if (path_block_[i] == block) return D_CORRUPT;
        if (!read_node(block, buf)) return D_CORRUPT;
        int parent = level > 0 ? path_block_[level - 1] : 0;
        if (repair && get_u16(buf, N_PARENT) != parent) {
            put_s16(buf, N_PARENT, parent);
            if (write_index(block, buf) != BLOCK_SIZE) {
                failed_ = true;
                return D_CORRUPT;
            }
        }
        int pos, ptr;
        bool found = search_node(buf, key, len, &pos, &ptr);
        path_block_[level] = block;
        path_pos_[level] = pos;
        depth_ = level + 1;
        if (buf[0] == 0) {
            std::memcpy(leaf_, buf, BLOCK_SIZE);
            leaf_block_ = block;
            cursor_ = pos;
            *result = ptr;
            return found ? D_FOUND : D_NOT_FOUND;
        }
        block = ptr;
    }
    return D_CORRUPT;
}

}  // namespace tw::keyed
