// The open pair's cache: what the pair kept in memory never hides a change made to its
// files by anyone else, whether through another handle while the pair is open, by a file
// renamed over it, or while it was closed.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/clock.h"
#include "platform/dos.h"
#include "storage/keyed_file.h"
#include "support/keyed_pair.h"
#include "support/temp_home.h"

namespace tw {
namespace {

using testing::Pair;

// Writes `bytes` over the start of a file through a handle of its own.
void overwrite(const std::string& dos_path, long at, const std::string& bytes) {
    int h = dos_open(dos_path, DosAccess::read_write);
    ASSERT_GE(h, 0) << dos_path;
    ASSERT_EQ(dos_seek(h, at), at);
    ASSERT_EQ(dos_write(h, bytes.data(), static_cast<long>(bytes.size())), static_cast<long>(bytes.size()));
    ASSERT_EQ(dos_close(h), 0);
}

void write_new(const std::string& dos_path, const std::string& bytes) {
    int h = dos_create_truncate(dos_path);
    ASSERT_GE(h, 0) << dos_path;
    ASSERT_EQ(dos_write(h, bytes.data(), static_cast<long>(bytes.size())), static_cast<long>(bytes.size()));
    ASSERT_EQ(dos_close(h), 0);
}

struct Change {
    const char* name;
    // Changes the pair EX (open, or closed when `closed`) so that B holds "changed" and C
    // is added; `other_idx` and `other_dat` are the bytes of such a pair.
    std::function<void(testing::TempHome&, const std::string& other_idx, const std::string& other_dat)> apply;
    bool closed = false;
    bool adds_c = true;
};

TEST(KeyedCache, ChangesMadeBehindTheOpenPairAreSeenByTheNextCommand) {
    const std::vector<Change> cases = {
        {"another handle rewrites a record (the header stays as it was)",
         [](testing::TempHome&, const std::string&, const std::string&) {
             overwrite("C:\\EX.DAT", 128, "changed");  // record 2 holds B
         },
         false, false},
        {"another handle writes both files over",
         [](testing::TempHome&, const std::string& idx, const std::string& dat) {
             overwrite("C:\\EX.IDX", 0, idx);
             overwrite("C:\\EX.DAT", 0, dat);
         }},
        {"another pair is renamed over it",
         [](testing::TempHome&, const std::string& idx, const std::string& dat) {
             write_new("C:\\NEW.IDX", idx);
             write_new("C:\\NEW.DAT", dat);
             ASSERT_EQ(dos_replace("C:\\NEW.IDX", "C:\\EX.IDX"), 0);
             ASSERT_EQ(dos_replace("C:\\NEW.DAT", "C:\\EX.DAT"), 0);
         }},
        {"another program writes both files while the pair is closed",
         [](testing::TempHome& home, const std::string& idx, const std::string& dat) {
             home.write_file("EX.IDX", idx);
             home.write_file("EX.DAT", dat);
         },
         true},
    };
    // The same second throughout: a header's date and time cannot tell the files apart.
    clock_set_today({2026, 12, 22});
    clock_set_time({9, 5, 3, 0});
    for (const Change& change : cases) {
        SCOPED_TRACE(change.name);
        testing::TempHome home;
        Pair p;
        // The other pair: A, B changed, C, in records 1, 2 and 3.
        ASSERT_GE(p.run('O', "C:\\EX"), 0);
        ASSERT_EQ(p.run('S', "A", "first"), 0);
        ASSERT_EQ(p.run('S', "B", "changed"), 0);
        ASSERT_EQ(p.run('S', "C", "third"), 0);
        p.run('C');
        const std::string other_idx = home.read_file("EX.IDX"), other_dat = home.read_file("EX.DAT");
        ASSERT_EQ(dos_delete("C:\\EX.IDX"), 0);
        ASSERT_EQ(dos_delete("C:\\EX.DAT"), 0);

        ASSERT_GE(p.run('O', "C:\\EX"), 0);
        ASSERT_EQ(p.run('S', "A", "first"), 0);
        ASSERT_EQ(p.run('S', "B", "second"), 0);
        // Everything is in the cache: a walk and the lookups.
        int walked = 0;
        for (int r = p.run('F'); r != 0; r = p.run('N')) ++walked;
        ASSERT_EQ(walked, 2);
        ASSERT_EQ(p.run('G', "B"), 1);
        ASSERT_STREQ(p.value, "second");
        ASSERT_EQ(p.run('G', "C"), 0);

        if (change.closed) p.run('C');
        change.apply(home, other_idx, other_dat);
        if (change.closed) {
            ASSERT_GE(p.run('O', "C:\\EX"), 0);
        }

        ASSERT_EQ(p.run('G', "B"), 1);
        EXPECT_STREQ(p.value, "changed");
        EXPECT_EQ(p.run('G', "C"), change.adds_c ? 1 : 0);
        walked = 0;
        for (int r = p.run('F'); r != 0; r = p.run('N')) ++walked;
        EXPECT_EQ(walked, change.adds_c ? 3 : 2);
        // New keys go in after what the files now hold, never over it.
        EXPECT_EQ(p.run('S', "D", "fourth"), 0);
        std::string problem;
        EXPECT_EQ(keyed_file_check(&problem, 128), 0) << problem;
        EXPECT_EQ(p.run('G', "A"), 1);
        EXPECT_STREQ(p.value, "first");
        p.run('C');
        EXPECT_EQ(dos_open_handle_count(), 0);
    }
    clock_use_host();
}

// A walk that rewrites each record as it goes, and Stores and Deletes between lookups,
// read back the same from the cache as from the files after a fresh open.
TEST(KeyedCache, WhatTheCacheAnswersIsWhatTheFilesHold) {
    testing::TempHome home;
    Pair p;
    ASSERT_GE(p.run('O', "C:\\MIX"), 0);
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(p.run('S', "K" + std::to_string(i * 7919 % 1000), "v" + std::to_string(i)), 0);
    for (int i = 0; i < 400; i += 3) ASSERT_EQ(p.run('D', "K" + std::to_string(i * 7919 % 1000)), 1);
    for (int r = p.run('F'); r != 0; r = p.run('N')) {
        const std::string key = p.key;
        ASSERT_EQ(p.run('S', key, "w" + key), 1);
    }
    auto listing = [&] {
        std::string out;
        for (int r = p.run('F'); r != 0; r = p.run('N')) out += std::string(p.key) + "=" + p.value + ";";
        return out;
    };
    const std::string cached = listing();
    p.run('C');
    ASSERT_GE(p.run('O', "C:\\MIX"), 0);
    EXPECT_EQ(listing(), cached);
    EXPECT_NE(cached.find("K919=wK919;"), std::string::npos);
    p.run('C');
}

}  // namespace
}  // namespace tw
