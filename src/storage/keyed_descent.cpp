// The descent from the root to a key's leaf, which Get, Store and Delete all start with.
#include <cstring>

#include "storage/keyed_tree.h"

namespace tw::keyed {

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

}  // namespace tw::keyed
