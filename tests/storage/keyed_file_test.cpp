// The keyed file's on-disk layout, its commands, the cases where a naive tree breaks,
// and damaged files.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>

#include "platform/clock.h"
#include "platform/dos.h"
#include "storage/block_file.h"
#include "storage/keyed_file.h"
#include "support/keyed_pair.h"
#include "support/temp_home.h"

namespace tw {
namespace {

using testing::Pair;

std::string check() {
    std::string problem;
    keyed_file_check(&problem);
    return problem;
}

class KeyedFile : public ::testing::Test {
protected:
    void SetUp() override {
        clock_set_today({2026, 12, 22});
        clock_set_time({9, 5, 3, 0});
        ASSERT_GE(p.run('O', "C:\\EX"), 0);
    }
    void TearDown() override {
        p.run('C');
        clock_use_host();
    }
    std::string block(int n) { return home.read_file("EX.IDX").substr(static_cast<size_t>(n - 1) * 512, 512); }
    int header_word(int offset) {
        std::string h = block(1);
        return static_cast<uint8_t>(h[static_cast<size_t>(offset)]) +
               256 * static_cast<uint8_t>(h[static_cast<size_t>(offset) + 1]);
    }
    void reopen() {
        p.run('C');
        ASSERT_GE(p.run('O', "C:\\EX"), 0);
    }
    // Stores keys and checks the tree after each.
    void store_all(const std::vector<std::string>& keys) {
        for (const auto& k : keys) {
            ASSERT_EQ(p.run('S', k, "v" + k.substr(0, 20)), 0) << k.size();
            ASSERT_EQ(check(), "");
        }
    }
    void expect_exactly(const std::vector<std::string>& keys) {
        for (const auto& k : keys) EXPECT_EQ(p.run('G', k), 1) << k;
        EXPECT_EQ(keyed_file_info().key_count, static_cast<int>(keys.size()));
    }
    testing::TempHome home;
    Pair p;
};

std::string eight(int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "K%07d", i);
    return buf;
}

TEST_F(KeyedFile, NewPairHasHeaderAndNoTreeAndLookupsAllocateNothing) {
    EXPECT_EQ(home.read_file("EX.DAT").size(), 512u);
    std::string h = block(1);
    ASSERT_EQ(home.read_file("EX.IDX").size(), 512u);
    EXPECT_EQ(h.substr(0, 8), "12/22/26");
    EXPECT_EQ(h.substr(10, 8), "09:05:03");
    EXPECT_EQ(h.substr(108, 6), "\xF6\xB7\xDB\x9A\xC6\xFB");
    EXPECT_EQ(h.substr(114, 8), "12/22/26");
    EXPECT_EQ(header_word(18), 2);
    EXPECT_EQ(header_word(22), 1);
    EXPECT_EQ(header_word(20) + header_word(24) + header_word(28), 0);
    EXPECT_EQ(p.run('F'), 0);
    EXPECT_EQ(p.run('L'), 0);
    // Lookups on a file without a tree leave it without one (no block handed out).
    EXPECT_EQ(p.run('G', "IBM"), 0);
    EXPECT_EQ(p.run('D', "IBM"), 0);
    EXPECT_EQ(p.run('N'), 0);
    EXPECT_EQ(header_word(18), 2);
    EXPECT_EQ(header_word(28), 0);
    EXPECT_EQ(check(), "");
}

TEST_F(KeyedFile, FirstStoreMakesRootLeafAndRecordOneAndRewritesInPlace) {
    ASSERT_EQ(p.run('S', "IBM", "first"), 0);
    EXPECT_EQ(header_word(28), 2);
    EXPECT_EQ(header_word(22), 2);
    EXPECT_EQ(p.run('G', "IBM"), 1);
    EXPECT_STREQ(p.value, "first");
    EXPECT_EQ(home.read_file("EX.DAT").substr(0, 6), std::string("first\0", 6));
    EXPECT_EQ(p.run('S', "IBM", "second"), 1);
    EXPECT_EQ(p.run('G', "IBM"), 1);
    EXPECT_STREQ(p.value, "second");
    EXPECT_EQ(keyed_file_info().key_count, 1);
    EXPECT_EQ(header_word(22), 2);       // still one record
    EXPECT_EQ(p.run('G', "IBm"), 0);     // keys are case-sensitive
    EXPECT_EQ(p.run('S', "", "x"), -1);  // an empty key stores nothing
    EXPECT_EQ(check(), "");
}

// 28 eight-character keys end at offset 225; the 29th splits the root leaf into 15 and 14
// keys under a new root.
TEST_F(KeyedFile, TwentyNinthKeySplitsRootLeafByteForByte) {
    std::vector<std::string> keys;
    for (int i = 1; i <= 29; ++i) keys.push_back(eight(i));
    store_all(std::vector<std::string>(keys.begin(), keys.begin() + 28));
    std::string full = block(2);
    EXPECT_EQ(static_cast<uint8_t>(full[29]), 225);
    store_all({keys[28]});

    auto put = [](std::string& b, int off, int v) {
        b[static_cast<size_t>(off)] = static_cast<char>(v & 0xFF);
        b[static_cast<size_t>(off) + 1] = static_cast<char>(v >> 8);
    };
    // The left half is the old block with count 15 and its links changed; the bytes past
    // its keys keep what the full leaf held.
    std::string left = full;
    left[249] = 15;
    put(left, 84, 3);   // P[0]: the right neighbour
    put(left, 254, 3);  // next
    put(left, 252, 4);  // parent: the new root
    EXPECT_EQ(block(2), left);

    std::string right(512, '\0');
    for (int i = 0; i < 14; ++i) {
        right[static_cast<size_t>(1 + i)] = static_cast<char>(1 + 8 * i);
        put(right, 84 + 2 * (i + 1), 16 + i);
        right.replace(static_cast<size_t>(256 + 8 * i), 8, keys[static_cast<size_t>(15 + i)]);
    }
    right[15] = static_cast<char>(113);
    right[249] = 14;
    put(right, 250, 2);
    put(right, 252, 4);
    EXPECT_EQ(block(3), right);

    std::string root(512, '\0');
    root[0] = 1;
    root[1] = 1;
    root[2] = 9;
    put(root, 84, 2);
    put(root, 86, 3);
    root[249] = 1;
    root.replace(256, 8, keys[15]);
    EXPECT_EQ(block(4), root);
    EXPECT_EQ(header_word(28), 4);
    EXPECT_EQ(header_word(18), 5);
    EXPECT_EQ(header_word(22), 30);
    expect_exactly(keys);
}

TEST_F(KeyedFile, DeletingFirstKeyOfALeafCopiesTheNewFirstKeyUp) {
    std::vector<std::string> keys;
    for (int i = 1; i <= 29; ++i) keys.push_back(eight(i));
    store_all(keys);
    ASSERT_EQ(p.run('D', keys[15]), 1);
    EXPECT_EQ(block(4).substr(256, 8), keys[16]);
    EXPECT_EQ(check(), "");
    EXPECT_EQ(p.run('D', keys[15]), 0);
    keys.erase(keys.begin() + 15);
    expect_exactly(keys);
}

TEST_F(KeyedFile, NavigationStopsAtBothEndsAndKeepsTheCursorThere) {
    std::vector<std::string> keys;
    for (int i = 1; i <= 60; ++i) keys.push_back(eight(i));
    store_all(keys);
    EXPECT_GE(p.run('L'), 1);
    EXPECT_EQ(p.run('N'), 0);
    EXPECT_GE(p.run('P'), 1);
    EXPECT_EQ(p.key, keys[58]);
    EXPECT_GE(p.run('F'), 1);
    EXPECT_EQ(p.run('P'), 0);
    EXPECT_GE(p.run('N'), 1);
    EXPECT_EQ(p.key, keys[1]);
    // A Get that misses leaves the cursor where the key would go: Previous gives the key
    // before it, across a leaf boundary too.
    EXPECT_EQ(p.run('G', keys[28] + "x"), 0);
    EXPECT_GE(p.run('P'), 1);
    EXPECT_EQ(p.key, keys[28]);
    // The key buffer receives at most its size less one.
    char small[4] = "K00";
    EXPECT_GE(
        keyed_file_command('F', small, sizeof small, 2, p.fields, testing::PAIR_OFFSETS, keyed_field_map, 128), 1);
    EXPECT_STREQ(small, "K00");
}

// After a Get that misses, the cursor stands where the key would go: Previous gives the
// key before it; Next advances from the key after it, so it gives the one after that, or
// the next leaf's first key when the miss lies past its leaf's last key. Leaves here:
// K0000001..K0000015 and K0000016..K0000029.
TEST_F(KeyedFile, NextAndPreviousAfterAGetThatMisses) {
    std::vector<std::string> keys;
    for (int i = 1; i <= 29; ++i) keys.push_back(eight(i));
    store_all(keys);
    struct Row {
        const char* missed;
        char command;
        const char* expected;  // "" when the command gives 0
    };
    const Row rows[] = {
        {"K0000005x", 'N', "K0000007"},
        {"K0000005x", 'P', "K0000005"},
        {"K0000015x", 'N', "K0000016"},
        {"K0000015x", 'P', "K0000015"},
        {"K0000016x", 'N', "K0000018"},
        {"K0000016x", 'P', "K0000016"},
        {"A", 'N', "K0000002"},
        {"A", 'P', ""},
        {"Z", 'N', ""},
        {"Z", 'P', "K0000029"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.missed) + " " + row.command);
        ASSERT_EQ(p.run('G', row.missed), 0);
        int r = p.run(row.command);
        if (*row.expected == 0) {
            EXPECT_EQ(r, 0);
        } else {
            EXPECT_EQ(r, std::stoi(row.expected + 1));  // record numbers follow the order
            EXPECT_STREQ(p.key, row.expected);
            EXPECT_EQ(p.value, "v" + std::string(row.expected));
        }
    }
}

TEST_F(KeyedFile, WalkMayRewriteEachRecordAsItGoes) {
    std::vector<std::string> keys;
    for (int i = 1; i <= 300; ++i) keys.push_back(eight(i * 7 % 307));
    store_all(keys);
    std::sort(keys.begin(), keys.end());
    size_t seen = 0;
    for (int r = p.run('F'); r != 0; r = p.run('N')) {
        ASSERT_LT(seen, keys.size());
        ASSERT_EQ(p.key, keys[seen]);
        std::string k = p.key;
        ASSERT_EQ(p.run('S', k, "rewritten " + k), 1);
        ++seen;
    }
    EXPECT_EQ(seen, keys.size());
    for (const auto& k : keys) {
        ASSERT_EQ(p.run('G', k), 1);
        EXPECT_EQ(p.value, "rewritten " + k);
    }
}

TEST_F(KeyedFile, DeletingEveryKeyLeavesAnEmptyRootLeafAndFreesTheRest) {
    std::vector<std::string> keys;
    for (int i = 1; i <= 400; ++i) keys.push_back(eight(i));
    store_all(keys);
    ASSERT_GE(keyed_file_info().height, 2);
    std::mt19937 rng(3);
    std::shuffle(keys.begin(), keys.end(), rng);
    for (const auto& k : keys) {
        ASSERT_EQ(p.run('D', k), 1);
        ASSERT_EQ(check(), "") << k;
    }
    KeyedFileInfo info = keyed_file_info();
    EXPECT_EQ(info.height, 1);
    EXPECT_EQ(info.key_count, 0);
    EXPECT_EQ(p.run('F'), 0);
    EXPECT_EQ(p.run('L'), 0);
    // The root is a leaf without keys, whose parent word was cleared when it became root.
    std::string root = block(info.root);
    EXPECT_EQ(root[0], 0);
    EXPECT_EQ(root[249], 0);
    EXPECT_EQ(root.substr(250, 6), std::string(6, '\0'));
    // Freed blocks and records come back before new ones.
    int next_block = info.next_block, next_record = info.next_record;
    store_all({"A", "B"});
    EXPECT_EQ(keyed_file_info().next_block, next_block);
    EXPECT_EQ(keyed_file_info().next_record, next_record);
}

// 82 one-byte keys: the usual split point (the first offset past 128) does not exist, so
// the split takes the nearest point that leaves both halves non-empty. The full left leaf
// and its small right neighbour then must not merge into more than 81 keys.
TEST_F(KeyedFile, ShortKeysSplitIntoTwoNonEmptyHalvesAndNeverMergePast81Keys) {
    std::vector<std::string> keys;
    for (int c = 1; c <= 100; ++c) keys.push_back(std::string(1, static_cast<char>(c)));
    store_all(keys);
    ASSERT_EQ(keyed_file_info().height, 2);
    for (int c = 100; c >= 90; --c) {
        ASSERT_EQ(p.run('D', std::string(1, static_cast<char>(c))), 1);
        keys.pop_back();
        ASSERT_EQ(check(), "");
    }
    expect_exactly(keys);
}

// Two 60-byte keys and a 114-byte key between them: the usual split (none past offset
// 128, so "keep everything") would leave the right half empty.
TEST_F(KeyedFile, LongKeySplitKeepsBothHalvesWithinCapacity) {
    std::string a(60, 'a'), c(60, 'c'), b(114, 'b');
    store_all({a, c, b});
    EXPECT_EQ(keyed_file_info().height, 2);
    expect_exactly({a, b, c});
    EXPECT_EQ(p.run('S', std::string(115, 'x'), "too long"), -1);
}

// Short separators with long keys right behind them: deleting a short first key copies a
// 114-byte key into a parent that cannot hold it, which then splits.
TEST_F(KeyedFile, LongerSeparatorSplitsTheParentInsteadOfOverflowingIt) {
    std::vector<std::string> keys;
    for (int i = 0; i < 60; ++i) {
        char prefix[8];
        std::snprintf(prefix, sizeof prefix, "%02d", i);
        keys.push_back(std::string(prefix) + std::string(18, 'k'));
        keys.push_back(keys.back() + std::string(94, 'z'));
    }
    store_all(keys);
    int splits_during_deletes = 0;
    for (size_t i = 0; i < keys.size(); i += 2) {
        KeyedFileInfo before = keyed_file_info();
        ASSERT_EQ(p.run('D', keys[i]), 1);
        ASSERT_EQ(check(), "") << i;
        KeyedFileInfo after = keyed_file_info();
        if (after.next_block > before.next_block || after.free_block != before.free_block) {
            if (after.next_block > before.next_block || after.height > before.height) ++splits_during_deletes;
        }
    }
    EXPECT_GT(splits_during_deletes, 0);
    std::vector<std::string> rest;
    for (size_t i = 1; i < keys.size(); i += 2) rest.push_back(keys[i]);
    expect_exactly(rest);
}

// Keys of 114 bytes: at most two per leaf and leaves too big to merge, so deletes empty
// leaves, the first leaf among them, whose key is also the one a separator names.
TEST_F(KeyedFile, EmptiedLeavesLeaveTheTreeSoundIncludingTheFirstLeaf) {
    std::vector<std::string> keys;
    for (char c = 'a'; c <= 'p'; ++c) keys.push_back(std::string(114, c));
    store_all(keys);
    ASSERT_GE(keyed_file_info().height, 3);
    for (size_t order : {0u, 1u, 5u, 4u, 15u, 14u, 2u, 3u, 8u}) {
        ASSERT_EQ(p.run('D', std::string(114, static_cast<char>('a' + order))), 1);
        ASSERT_EQ(check(), "") << order;
        std::erase(keys, std::string(114, static_cast<char>('a' + order)));
        ASSERT_GE(p.run('F'), 1);
        EXPECT_EQ(p.key, keys.front());
    }
    expect_exactly(keys);
}

// Searches follow at most ten levels; with two 114-byte keys per node the tree reaches
// them after about a thousand keys, and the Store that would add an eleventh is refused
// before it writes anything.
TEST_F(KeyedFile, StoreThatWouldMakeAnEleventhLevelIsRefusedUntouched) {
    std::vector<std::string> stored;
    std::mt19937 rng(11);
    for (int i = 0; i < 4000; ++i) {
        char prefix[8];
        std::snprintf(prefix, sizeof prefix, "%05u", static_cast<unsigned>(rng() % 100000));
        std::string k = std::string(prefix) + std::string(109, 'x');
        KeyedFileInfo before = keyed_file_info();
        int r = p.run('S', k, "v");
        if (r == -1) {
            KeyedFileInfo after = keyed_file_info();
            EXPECT_EQ(after.height, 10);
            EXPECT_EQ(after.next_block, before.next_block);
            EXPECT_EQ(after.next_record, before.next_record);
            EXPECT_EQ(after.free_record, before.free_record);
            EXPECT_EQ(p.run('G', k), 0);
            EXPECT_EQ(check(), "");
            expect_exactly(stored);
            return;
        }
        if (r == 0) stored.push_back(k);
    }
    FAIL() << "no Store was refused";
}

TEST_F(KeyedFile, PairReadsBackAfterCloseAndOpen) {
    std::vector<std::string> keys;
    for (int i = 1; i <= 100; ++i) keys.push_back(eight(i * 37 % 101));
    store_all(keys);
    reopen();
    EXPECT_EQ(check(), "");
    expect_exactly(keys);
    EXPECT_EQ(p.run('G', eight(37)), 1);
    EXPECT_EQ(p.value, "v" + eight(37));
}

TEST(KeyedFileOpen, ReportsFilesThatCannotBeWritten) {
    testing::TempHome home;
    std::filesystem::create_symlink("/dev/full", home.file("FULL.DAT"));
    Pair p;
    EXPECT_EQ(p.run('O', "C:\\FULL"), -1);
    EXPECT_EQ(p.run('S', "IBM", "x"), -1);
    EXPECT_EQ(p.run('G', "IBM"), 0);
}

// Writes that fail (here: writes past a file offset limit) make Store report -1, and the
// tree and the records stored before stay as they were.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lim = old_;
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }

private:
    rlimit old_{};
    void (*old_handler_)(int) = nullptr;
};

TEST(KeyedFileWrites, FailedWritesAreReportedAndChangeNothing) {
    testing::TempHome home;
    // Small records, so the index is the larger file and meets the limit first.
    static const int offsets[3] = {0, 0, 4};
    char value[5] = "abc";
    char* fields[2] = {nullptr, value};
    char key[16];
    auto run = [&](char c, const std::string& k) {
        std::snprintf(key, sizeof key, "%s", k.c_str());
        return keyed_file_command(c, key, sizeof key, 1, fields, offsets, keyed_field_map, 4);
    };
    std::snprintf(key, sizeof key, "C:\\LIM");
    ASSERT_GE(keyed_file_command('O', key, sizeof key, 0, nullptr, nullptr, nullptr, 0), 0);
    std::vector<std::string> keys;
    for (int i = 1; i <= 60; ++i) keys.push_back(eight(i));
    for (const auto& k : keys) ASSERT_EQ(run('S', k), 0);
    std::vector<std::string> refused;
    {
        FileSizeLimit limit(std::filesystem::file_size(home.file("LIM.IDX")));
        for (int i = 61; i <= 200; ++i) {
            int r = run('S', eight(i));
            if (r == -1) refused.push_back(eight(i));
            else ASSERT_EQ(r, 0);
        }
        EXPECT_EQ(run('S', keys[3]), 1);  // rewriting in place still works
    }
    ASSERT_FALSE(refused.empty());
    EXPECT_EQ(check(), "");
    {
        // Now no write reaches past the data file's end (the index nodes lie beyond it):
        // the Store fails and leaves no record behind.
        FileSizeLimit limit(std::filesystem::file_size(home.file("LIM.DAT")));
        int r = 0;
        for (int i = 0; i < 300 && r != -1; ++i) r = run('S', "R" + std::to_string(i));
        EXPECT_EQ(r, -1);
        EXPECT_EQ(check(), "");
    }
    for (const auto& k : refused) EXPECT_EQ(run('G', k), 0);
    for (const auto& k : keys) EXPECT_EQ(run('G', k), 1);
    EXPECT_STREQ(value, "abc");
    // Without the limit the refused keys go in.
    for (const auto& k : refused) EXPECT_EQ(run('S', k), 0);
    EXPECT_EQ(check(), "");
    keyed_file_command('C', key, sizeof key, 0, nullptr, nullptr, nullptr, 0);
}

// ---- Damaged files --------------------------------------------------------------------------

struct Damage {
    const char* name;
    std::function<void(std::string& idx, std::string& dat)> apply;
    bool keys_survive;        // every key stays readable and new stores keep the tree sound
    bool values_kept = true;  // a key that is found brings its own record
};

void put_word(std::string& s, size_t off, int v) {
    if (off + 1 >= s.size()) return;
    s[off] = static_cast<char>(v & 0xFF);
    s[off + 1] = static_cast<char>(v >> 8);
}
int word(const std::string& s, size_t off) {
    return static_cast<uint8_t>(s[off]) + 256 * static_cast<uint8_t>(s[off + 1]);
}
// Block numbers of the first leaf and the root of the test pair.
size_t at(int block, int off) { return static_cast<size_t>(block - 1) * 512 + static_cast<size_t>(off); }
int first_leaf(const std::string& idx) {
    int b = word(idx, 28);
    while (idx[at(b, 0)] != 0) b = word(idx, at(b, 84));
    return b;
}

TEST(KeyedFileDamage, DamagedFilesNeverCrashOrHangAndSoundPartsSurvive) {
    const std::vector<Damage> cases = {
        {"index cut short", [](std::string& i, std::string&) { i.resize(700); }, false},
        {"root key count 200", [](std::string& i, std::string&) { i[at(word(i, 28), 249)] = char(200); }, false},
        {"root offsets out of order", [](std::string& i, std::string&) { i[at(word(i, 28), 2)] = char(250); },
         false},
        {"leaf links to itself",
         [](std::string& i, std::string&) {
             int b = first_leaf(i);
             put_word(i, at(b, 254), b);
         },
         false},
        {"second leaf links back to the first",
         [](std::string& i, std::string&) {
             int b = word(i, at(first_leaf(i), 254));
             put_word(i, at(b, 254), first_leaf(i));
         },
         false},
        {"child past the end", [](std::string& i, std::string&) { put_word(i, at(word(i, 28), 86), 9999); },
         false},
        {"child is the header", [](std::string& i, std::string&) { put_word(i, at(word(i, 28), 86), 1); }, false},
        {"root past the end", [](std::string& i, std::string&) { put_word(i, 28, 40000); }, false},
        {"free block list loops",
         [](std::string& i, std::string&) {
             int b = word(i, 18);  // one more block, free, linking to itself
             i.resize(static_cast<size_t>(b) * 512, '\0');
             put_word(i, at(b, 0), b);
             put_word(i, 20, b);
             put_word(i, 18, b + 1);
         },
         true},
        {"free block list names a node in use",
         [](std::string& i, std::string&) { put_word(i, 20, first_leaf(i)); }, true},
        {"next block lags behind the file", [](std::string& i, std::string&) { put_word(i, 18, 2); }, true},
        {"next record lags behind the keys", [](std::string& i, std::string&) { put_word(i, 22, 1); }, true},
        {"free record list loops",
         [](std::string& i, std::string& d) {
             int r = word(i, 22);  // one more record, free, linking to itself
             d.resize(static_cast<size_t>(r) * 128, '\0');
             put_word(d, static_cast<size_t>(r - 1) * 128, r);
             put_word(i, 24, r);
             put_word(i, 22, r + 1);
         },
         true},
        {"data file empty", [](std::string&, std::string& d) { d.clear(); }, false, false},
    };
    for (const Damage& dmg : cases) {
        SCOPED_TRACE(dmg.name);
        testing::TempHome home;
        Pair p;
        ASSERT_GE(p.run('O', "C:\\DMG"), 0);
        std::vector<std::string> keys;
        for (int i = 1; i <= 120; ++i) keys.push_back(eight(i * 11 % 127));
        for (const auto& k : keys) p.run('S', k, "v" + k);
        p.run('C');
        std::string idx = home.read_file("DMG.IDX"), dat = home.read_file("DMG.DAT");
        dmg.apply(idx, dat);
        home.write_file("DMG.IDX", idx);
        home.write_file("DMG.DAT", dat);

        ASSERT_GE(p.run('O', "C:\\DMG"), 0);
        int steps = 0;
        for (int r = p.run('F'); r != 0 && steps < 1000; r = p.run('N')) ++steps;
        EXPECT_LE(steps, 120);
        steps = 0;
        for (int r = p.run('L'); r != 0 && steps < 1000; r = p.run('P')) ++steps;
        EXPECT_LE(steps, 120);
        for (const auto& k : keys) {
            int r = p.run('G', k);
            if (r == 1 && dmg.values_kept) {
                EXPECT_EQ(p.value, "v" + k);
            }
            if (dmg.keys_survive) {
                EXPECT_EQ(r, 1) << k;
            }
        }
        for (int i = 0; i < 40; ++i) p.run('S', "NEW" + std::to_string(i), "n");
        p.run('D', keys[5]);
        if (dmg.keys_survive) {
            // A free list that cannot be trusted is dropped: its blocks may leak, nothing else.
            std::string problem = check();
            EXPECT_TRUE(problem.empty() || problem.ends_with(" lost")) << problem;
            for (size_t i = 0; i < keys.size(); ++i)
                if (i != 5) {
                    ASSERT_EQ(p.run('G', keys[i]), 1) << keys[i];
                    EXPECT_EQ(p.value, "v" + keys[i]);
                }
            EXPECT_EQ(p.run('G', "NEW7"), 1);
        }
        p.run('C');
        EXPECT_EQ(dos_open_handle_count(), 0);
    }
}

}  // namespace
}  // namespace tw
