// A damaged security list: Store and Delete on a tree that cannot be read change nothing,
// and the repair gets every record back; what a killed change leaves is found by the
// check right after an open and given back by the repair.
#include "storage/list_repair.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "storage/keyed_file.h"
#include "storage/records.h"
#include "support/armed_fault.h"
#include "support/temp_home.h"

namespace tw {
namespace {

const std::string LIST = "C:\\DATA\\SECLIST";

// Multiplying by 37 modulo the prime 997 gives distinct tickers in scattered order: 0 gives T000,
// 1 gives T037, 27 gives T002. The stores therefore arrive unsorted and exercise inserts in the
// middle of leaves.
std::string ticker(int i) {
    char t[9];
    std::snprintf(t, sizeof t, "T%03d", i * 37 % 997);
    return t;
}

// For 'O' the key argument carries the path of the pair. The command takes a writable buffer with
// its size, hence the copy. The record is read by 'S' and filled by 'G'.
int run(char command, const std::string& key, SecurityRecord& record) {
    char k[128];
    std::snprintf(k, sizeof k, "%s", key.c_str());
    return security_list_command(command, k, sizeof k, record);
}

// The name repeats the ticker, so a key that leads to another security's record shows up when the
// names are compared.
SecurityRecord security(const std::string& t) {
    SecurityRecord r;
    std::snprintf(r.ticker, sizeof r.ticker, "%s", t.c_str());
    std::snprintf(r.name, sizeof r.name, "Name of %s", t.c_str());
    std::snprintf(r.type, sizeof r.type, "S");
    std::snprintf(r.status, sizeof r.status, "A");
    return r;
}

// SetUp leaves the list closed, and each test opens and closes it itself. File contents are read
// or replaced on the host side through home.
struct ListFixture : ::testing::Test {
    testing::TempHome home;
    static constexpr int COUNT = 120;  // a tree of two levels
    void SetUp() override {
        dos_make_directory("C:\\DATA");
        SecurityRecord r;
        ASSERT_GE(run('O', LIST, r), 0);
        for (int i = 0; i < COUNT; ++i) {
            r = security(ticker(i));
            ASSERT_GE(run('S', ticker(i), r), 0);
        }
        run('C', "", r);
    }
    // Every security of the fixture is in the list with its own record.
    void expect_all_listed(int except = -1) {
        // Opens the list itself, so call it with the list closed. The exception is an index for
        // ticker(), not a record number; -1 excludes nothing.
        SecurityRecord r;
        ASSERT_GE(run('O', LIST, r), 0);
        for (int i = 0; i < COUNT; ++i) {
            if (i == except) continue;
            ASSERT_EQ(run('G', ticker(i), r), 1) << ticker(i);
            EXPECT_STREQ(r.name, ("Name of " + ticker(i)).c_str());
        }
        EXPECT_EQ(keyed_file_check(nullptr, SECURITY_RECORD_LENGTH), 0);
        run('C', "", r);
    }
    // Overwrites the root block number, a low-byte-first word at offset 28 of the index header:
    // 40000 is stored as 40 9C hex. Call it while the list is closed.
    void put_root(int word) {
        std::string idx = home.read_file("DATA/SECLIST.IDX");
        idx[28] = static_cast<char>(word & 0xFF);
        idx[29] = static_cast<char>(word >> 8);
        home.write_file("DATA/SECLIST.IDX", idx);
    }
};

TEST_F(ListFixture, OnADamagedRootStoreAndDeleteChangeNothingAndTheRepairGetsEveryRecordBack) {
    // Root 0 is what a pair without any tree holds, although records exist here; 40000 points past
    // the end of the index. The second pass damages the list that the first pass repaired.
    for (int root : {0, 40000}) {
        SCOPED_TRACE(root);
        put_root(root);
        SecurityRecord r;
        ASSERT_GE(run('O', LIST, r), 0);
        EXPECT_FALSE(keyed_tree_readable());
        const std::string idx = home.read_file("DATA/SECLIST.IDX"), dat = home.read_file("DATA/SECLIST.DAT");
        r = security("NEW");
        EXPECT_EQ(run('S', "NEW", r), -1);
        // A Delete must answer -1 here, since 0 would claim that the key was looked up and is
        // absent.
        EXPECT_EQ(run('D', ticker(3), r), -1);
        run('C', "", r);
        EXPECT_EQ(home.read_file("DATA/SECLIST.IDX"), idx);
        EXPECT_EQ(home.read_file("DATA/SECLIST.DAT"), dat);

        const std::vector<ListCheckResult> results = check_and_repair_lists("C:\\DATA\\");
        ASSERT_EQ(results.size(), 2u);
        EXPECT_EQ(results[0].state, ListCheck::rebuilt) << results[0].report;
        EXPECT_EQ(results[0].records, COUNT);
        EXPECT_EQ(results[1].state, ListCheck::absent);
        // The repair keeps the data file as it stood before, byte for byte, under another name.
        EXPECT_EQ(home.read_file("DATA/SECLBAD.DAT"), dat);
        expect_all_listed();
        EXPECT_EQ(check_and_repair_lists("C:\\DATA\\")[0].state, ListCheck::sound);
    }
}

TEST_F(ListFixture, WhatAKilledChangeLeavesIsFoundAfterTheOpenAndGivenBack) {
    const std::string idx = home.read_file("DATA/SECLIST.IDX"), dat = home.read_file("DATA/SECLIST.DAT");
    // A Store of a new key and a Delete, each stopped at every change it makes in turn.
    struct Change {
        char command;
        std::string key;
    };
    // NEWKEY is not among the fixture's tickers, so its Store adds a key; ticker(7) is T259 and
    // exists.
    const Change changes[] = {{'S', "NEWKEY"}, {'D', ticker(7)}};
    for (const Change& change : changes) {
        SecurityRecord r;
        long calls = 0;
        {
            // A stop set at change 2^30 is never reached, so this run only counts the changes made
            // by the open and the command. It alters the files, which is why each pass below first
            // restores both.
            testing::ArmedFault count({DosFaultKind::stop, DosFaultCalls::changes, 1L << 30, true, 0, ""});
            ASSERT_GE(run('O', LIST, r), 0);
            r = security(change.key);
            run(change.command, change.key, r);
            calls = dos_fault_calls_seen();
            run('C', "", r);
        }
        int leaks_found = 0;
        for (long stop = 1; stop < calls; ++stop) {
            SCOPED_TRACE(std::string(1, change.command) + " stopped at change " + std::to_string(stop));
            home.write_file("DATA/SECLIST.IDX", idx);
            home.write_file("DATA/SECLIST.DAT", dat);
            {
                // Results go unchecked in this block because the stop may fall in the open or in
                // the command.
                testing::ArmedFault kill({DosFaultKind::stop, DosFaultCalls::changes, stop, true, 0, ""});
                run('O', LIST, r);
                r = security(change.key);
                run(change.command, change.key, r);
                run('C', "", r);
            }
            ASSERT_GE(run('O', LIST, r), 0);
            std::string problem;
            // The only damage accepted is a block or record that nothing refers to any more. A
            // broken tree would give another problem text.
            if (keyed_file_check(&problem, SECURITY_RECORD_LENGTH) != 0) {
                EXPECT_TRUE(problem.ends_with(" lost")) << problem;
                ++leaks_found;
            }
            run('C', "", r);
            // Rebuilt is not accepted: a stop may leak space but must leave the tree usable.
            const ListCheckResult repaired = check_and_repair_lists("C:\\DATA\\")[0];
            EXPECT_TRUE(repaired.state == ListCheck::sound || repaired.state == ListCheck::reclaimed)
                << repaired.report;
            // A stopped Delete may or may not have removed T259, so that key is left out of the
            // comparison.
            expect_all_listed(change.command == 'D' ? 7 : -1);
        }
        EXPECT_GT(leaks_found, 0) << "a stop between the record and the tree leaks something";
    }
}

}  // namespace
}  // namespace tw
