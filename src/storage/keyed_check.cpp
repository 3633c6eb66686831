// The integrity check and the header figures of the open pair.
#include <string>
#include <vector>

#include "platform/dos.h"
#include "storage/keyed_file.h"
#include "storage/keyed_tree.h"

namespace tw {
namespace keyed {

// ---- Integrity check ------------------------------------------------------------------------

struct OpenPair::Checker {
    // Holds the first fault found; check() reports success exactly when this is still empty.
    std::string problem;
    // The result is false whatever happens, so a caller can write `return ck.fail(...)` or `ok =
    // ck.fail(...)`. Later messages are dropped because they are often consequences of the first.
    bool fail(const std::string& what) {
        if (problem.empty()) problem = what;
        return false;
    }
};

namespace {

std::string key_text(const std::string& k) { return "\"" + k + "\""; }

}  // namespace

// Walks the tree breadth first. Each level's blocks come from the pointers one level up, and the
// links, parent words and first keys stored in the nodes are compared with that list. Blocks
// reached are marked 1 in used_blocks, and the leaves' record numbers are added to records in key
// order, unchecked. On false, the marks, records and key count cover only the part walked so far.
bool OpenPair::check_tree(Checker& ck, KeyedFileInfo& info, std::vector<char>& used_blocks,
                          std::vector<int>& records) {
    int root = root_block();
    // A pair without a tree is sound and leaves info untouched.
    if (root == 0) return true;
    if (!block_in_range(root)) return ck.fail("root outside the index");
    // The nodes of the current level in chain order, and what the level above expects.
    std::vector<int> level{root};
    std::vector<std::string> level_first{""};  // separator each node must start with
    std::vector<int> level_parent{0};
    std::vector<bool> has_separator{false};
    // Kept across leaves, so the order is checked over each leaf boundary as well as inside a
    // leaf.
    std::string last_key;
    bool have_last = false;
    for (int depth = 0; depth < MAX_DEPTH; ++depth) {
        std::vector<Node> nodes(level.size());
        for (size_t i = 0; i < level.size(); ++i) {
            Node& nd = nodes[i];
            int b = level[i];
            if (!block_in_range(b)) return ck.fail("child block " + std::to_string(b) + " outside");
            // Catches loops as well as a child shared by two parents. The range test above must
            // come first, since the block number indexes used_blocks.
            if (used_blocks[static_cast<size_t>(b)])
                return ck.fail("block " + std::to_string(b) + " reached twice");
            used_blocks[static_cast<size_t>(b)] = 1;
            if (!load(b, nd)) return ck.fail("block " + std::to_string(b) + " unreadable");
            std::string where = "block " + std::to_string(b) + ": ";
            if (!fits(nd.count(), nd.end())) return ck.fail(where + "over capacity");
            // With a level of blocks 5, 9, 7, block 9 must link back to 5 and on to 7, while block
            // 5 has previous link 0 and block 7 has next link 0.
            if (nd.prev != (i == 0 ? 0 : level[i - 1])) return ck.fail(where + "previous link");
            if (nd.next != (i + 1 == level.size() ? 0 : level[i + 1])) return ck.fail(where + "next link");
            if (b != root && nd.parent != level_parent[i]) return ck.fail(where + "parent word");
            if (b == root && nd.parent != 0) return ck.fail(where + "root has a parent");
            // A separator is a copy of the first key in the node it points to, so the two must
            // match exactly, for internal nodes as well as leaves.
            if (has_separator[i] && (nd.count() == 0 || nd.keys.front() != level_first[i]))
                return ck.fail(where + "first key differs from separator " + key_text(level_first[i]));
            // An empty leaf is accepted only as the root, which is what deleting the last key of a
            // one-leaf tree leaves behind.
            if (b != root && nd.leaf() && nd.count() == 0) return ck.fail(where + "empty leaf");
            if (b == root && !nd.leaf() && nd.count() == 0) return ck.fail(where + "empty root");
            // A leaf has no child before its first key, so its P[0] repeats the next link; code
            // that changes one has to change the other, as merge does.
            if (nd.leaf() && nd.p0 != nd.next) return ck.fail(where + "P[0] is not the next link");
        }
        bool leaves = nodes.front().leaf();
        for (const Node& nd : nodes)
            if (nd.leaf() != leaves) return ck.fail("leaves and internal nodes on one level");
        if (leaves) {
            for (const Node& nd : nodes)
                for (int i = 0; i < nd.count(); ++i) {
                    const std::string& k = nd.keys[static_cast<size_t>(i)];
                    // Equality fails too, so a key stored twice is reported as out of order.
                    if (have_last && compare_keys(last_key, k) >= 0)
                        return ck.fail("leaf chain out of order at " + key_text(k));
                    last_key = k;
                    have_last = true;
                    records.push_back(nd.ptrs[static_cast<size_t>(i)]);
                    ++info.key_count;
                }
            // Set only when the leaves are reached: a root that is itself a leaf, at depth 0,
            // gives height 1.
            info.height = depth + 1;
            return true;
        }
        std::vector<int> below;
        std::vector<std::string> below_first;
        std::vector<int> below_parent;
        std::vector<bool> below_sep;
        for (size_t i = 0; i < nodes.size(); ++i) {
            const Node& nd = nodes[i];
            // Only the first node of a level has a child behind P[0]; the others reach children
            // through their keys alone. Two nodes with 2 and 3 keys therefore give 1 + 2 + 3 = 6
            // blocks below. The leftmost child has no separator, so its empty entry is never
            // compared.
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

// Returns 0 when nothing is wrong, else -1 with the first fault in problem. The tree is walked
// first because its marks are what the free lists and the search for lost blocks and records are
// compared with.
int OpenPair::check(std::string* problem, int record_length) {
    Checker ck;
    if (!open_) {
        ck.fail("no open keyed file");
    } else {
        KeyedFileInfo info;
        std::vector<char> used(static_cast<size_t>(next_block()) + 1, 0);
        std::vector<int> records;
        // A length below 2 cannot hold the two-byte link of a free record. If neither length is
        // usable, the record checks are skipped and only the index is judged.
        const int length = record_length >= 2 ? record_length : record_length_;
        bool ok = !root_lost() || ck.fail("root lost: records were stored, but there is no tree");
        ok = ok && check_tree(ck, info, used, records);
        // Free blocks: in range, no loops, zeroed, not in the tree; with the tree they
        // account for every block handed out.
        for (int b = h_get(H_FREE_BLOCK), steps = 0; ok && b != 0; ++steps) {
            uint8_t buf[BLOCK_SIZE];
            if (!block_in_range(b) || used[static_cast<size_t>(b)]) {
                ok = ck.fail("free block list loops or reaches a used block");
                break;
            }
            // The mark 2 also ends a looping list: coming back to this block finds it marked and
            // fails above.
            used[static_cast<size_t>(b)] = 2;
            if (read_block(idx_, b, buf) != BLOCK_SIZE || !zero_after_link(buf, BLOCK_SIZE)) {
                ok = ck.fail("free block " + std::to_string(b) + " not cleared");
                break;
            }
            b = get_u16(buf, 0);
        }
        // Starts at 2 because block 1 is the header. A block with no mark is in neither the tree
        // nor the free list.
        for (int b = 2; ok && b < next_block(); ++b)
            if (!used[static_cast<size_t>(b)]) ok = ck.fail("block " + std::to_string(b) + " lost");
        // Records: each key its own, none on the free list, none lost (once the record
        // size is known: given here, or the one a command last gave).
        int next_rec = length >= 2 ? h_get(H_NEXT_RECORD) : 0;
        std::vector<char> rec_used(static_cast<size_t>(next_rec) + 1, 0);
        for (int r : records) {
            if (!ok || next_rec == 0) break;
            // Record numbers run from 1 to next_rec - 1. The range is tested before the mark is
            // read, and a mark already set means that two keys share the record.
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
            // The link is the first two bytes of the record: with length 100, record 3 has its
            // link at offset 200.
            if ((dos_seek(dat_, static_cast<long>(r - 1) * length), dos_read(dat_, link, 2)) != 2) {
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

// Asks more than whether the blocks can be read: any broken link, separator or key order gives
// false. Free lists and record numbers are not looked at, and a pair without a tree passes unless
// its root was lost.
bool OpenPair::tree_readable() {
    if (!open_ || root_lost()) return false;
    Checker ck;
    KeyedFileInfo info;
    std::vector<char> used(static_cast<size_t>(next_block()) + 1, 0);
    std::vector<int> records;
    return check_tree(ck, info, used, records);
}

// Puts blocks and records that neither the tree nor a free list holds back on the free lists.
// Everything unmarked is freed, so a tree that fails its walk ends the call before anything is
// changed; otherwise blocks still in use could be given away.
int OpenPair::reclaim(int record_length, KeyedReclaimed& reclaimed) {
    reclaimed = KeyedReclaimed{};
    if (!open_ || root_lost() || record_length < 2 || record_length > MAX_RECORD_LENGTH) return -1;
    // One walk of the tree both tells that it can be read and marks what it holds.
    Checker ck;
    KeyedFileInfo info;
    std::vector<char> used(static_cast<size_t>(next_block()) + 1, 0);
    std::vector<int> records;
    if (!check_tree(ck, info, used, records)) return -1;
    // Cleared so that a failure left by an earlier command neither stops the loops below nor
    // decides this result.
    failed_ = false;
    // The free lists as they stand after the open's checks (a list that cannot be
    // trusted was dropped there: its entries count as lost and come back here).
    if (!records_checked_) check_free_records(record_length);
    // Entries already free are marked so that they are not freed a second time. The marks end the
    // walk if the list loops or runs into the tree.
    for (int b = h_get(H_FREE_BLOCK), steps = 0;
         b != 0 && block_in_range(b) && !used[static_cast<size_t>(b)] && steps < MAX_BLOCK; ++steps) {
        used[static_cast<size_t>(b)] = 2;
        uint8_t buf[BLOCK_SIZE];
        if (read_block(idx_, b, buf) != BLOCK_SIZE) break;
        b = get_u16(buf, 0);
    }
    for (int b = 2; b < next_block() && !failed_; ++b)
        if (!used[static_cast<size_t>(b)]) {
            free_block(b);
            ++reclaimed.blocks;
        }
    const int next_rec = h_get(H_NEXT_RECORD);
    std::vector<char> rec_used(static_cast<size_t>(next_rec > 0 ? next_rec : 1) + 1, 0);
    // Numbers out of range are passed over here, not reported, to keep the index inside rec_used.
    for (int r : records)
        if (r >= 1 && r < next_rec) rec_used[static_cast<size_t>(r)] = 1;
    for (int r = h_get(H_FREE_RECORD), steps = 0;
         r >= 1 && r < next_rec && !rec_used[static_cast<size_t>(r)] && steps < MAX_BLOCK; ++steps) {
        rec_used[static_cast<size_t>(r)] = 2;
        uint8_t link[2] = {};
        if ((dos_seek(dat_, static_cast<long>(r - 1) * record_length), dos_read(dat_, link, 2)) != 2) break;
        r = get_u16(link, 0);
    }
    for (int r = 1; r < next_rec && !failed_; ++r)
        if (!rec_used[static_cast<size_t>(r)]) {
            free_record(r, record_length);
            ++reclaimed.records;
        }
    const bool ok = !failed_;
    return finish_change(0) == 0 && ok ? 0 : -1;
}

// The header figures come from memory, height and key count from a walk of the tree. The walk's
// verdict is ignored: in a damaged tree the height is not filled in and the count stops at the
// fault, so these figures do not show that the tree is sound.
KeyedFileInfo OpenPair::info() {
    KeyedFileInfo info;
    if (!open_) return info;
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

}  // namespace keyed

// Like the functions below, works on the program's single open pair, the one keyed_file_command
// opens with 'O'.
int keyed_file_check(std::string* problem, int record_length) {
    return keyed::open_pair().check(problem, record_length);
}

bool keyed_tree_readable() { return keyed::open_pair().tree_readable(); }

int keyed_file_reclaim(int record_length, KeyedReclaimed& reclaimed) {
    return keyed::open_pair().reclaim(record_length, reclaimed);
}

KeyedFileInfo keyed_file_info() { return keyed::open_pair().info(); }

}  // namespace tw
