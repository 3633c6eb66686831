// Keyed pairs that a stopped program or another copy of the files left inconsistent: the
// check finds each, and what the data file holds comes back under keys that read their
// own records; the next start deletes what stopped work left behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/dos.h"
#include "storage/interrupted_work.h"
#include "storage/keyed_file.h"
#include "storage/list_repair.h"
#include "storage/pair_replace.h"
#include "storage/price_rewrite.h"
#include "storage/records.h"
#include "storage/security_list.h"
#include "storage/work_note.h"
#include "support/sound_home.h"
#include "support/temp_home.h"
#include "support/transaction_pair.h"

namespace tw {
namespace {

const std::string DATA = "C:\\DATA\\";

using testing::on_transaction;
using testing::transaction_bytes;

struct DamagedPairs : ::testing::Test {
    testing::TempHome home;
    void SetUp() override { dos_make_directory("C:\\DATA"); }
    void securities(const std::string& base, const std::vector<std::string>& tickers) {
        ASSERT_TRUE(open_keyed_list(DATA + base));
        for (const std::string& t : tickers) {
            SecurityRecord r;
            std::snprintf(r.ticker, sizeof r.ticker, "%s", t.c_str());
            std::snprintf(r.name, sizeof r.name, "Name of %s", t.c_str());
            char k[16];
            std::snprintf(k, sizeof k, "%s", t.c_str());
            ASSERT_GE(security_list_command('S', k, sizeof k, r), 0);
        }
        close_keyed_list();
    }
    void transactions(int count) {
        ASSERT_TRUE(open_keyed_list(DATA + "PFTA1"));
        for (int n = 0; n < count; ++n)
            ASSERT_EQ(on_transaction('S', std::to_string(1000 + n),
                                     transaction_bytes(4000 + n, "T" + std::to_string(n))),
                      0);
        close_keyed_list();
    }
    ListCheckResult check(size_t at) {
        const std::vector<ListCheckResult> results = check_and_repair_lists(DATA);
        EXPECT_GT(results.size(), at);
        return results.size() > at ? results[at] : ListCheckResult{};
    }
};

TEST_F(DamagedPairs, AnIndexOverAnotherListsDataIsRebuiltFromTheData) {
    // The data file of a list built in another order under the old index: keys read
    // other securities' records (CON shows CONE's), though the tree itself is sound.
    securities("SECLIST", {"CON", "CONE", "IBM", "NOFILE", "NVDA"});
    securities("OTHER", {"NVDA", "CONE", "NOFILE", "IBM", "CON"});
    home.write_file("DATA/SECLIST.DAT", home.read_file("DATA/OTHER.DAT"));
    const ListCheckResult r = check(0);
    EXPECT_EQ(r.state, ListCheck::rebuilt) << r.report;
    EXPECT_NE(r.problem.find("not its own"), std::string::npos) << r.problem;
    const auto keys = testing::pair_keys(DATA + "SECLIST", 128, 8);
    EXPECT_EQ(keys.size(), 5u);
    for (const auto& [key, ticker] : keys) EXPECT_EQ(std::string(ticker.c_str()), key);
    EXPECT_EQ(check(0).state, ListCheck::sound);
}

TEST_F(DamagedPairs, TransactionPairsThatLostAFile) {
    struct Case {
        const char* what;
        void (*damage)(testing::TempHome&);
        ListCheck state;
        size_t transactions_after;
    };
    const Case cases[] = {
        // An empty index over three transactions: they come back numbered from 1000.
        {"empty index", [](testing::TempHome& h) { h.write_file("DATA/PFTA1.IDX", ""); }, ListCheck::rebuilt, 3},
        // An index without its data file (an account removed halfway): set aside.
        {"lone index", [](testing::TempHome& h) { std::remove(h.file("DATA/PFTA1.DAT").c_str()); },
         ListCheck::rebuilt, 0},
        // An index over an empty data file: its keys lead to nothing and go.
        {"empty data", [](testing::TempHome& h) { h.write_file("DATA/PFTA1.DAT", std::string(512, '\0')); },
         ListCheck::reclaimed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* f : {"PFTA1.IDX", "PFTA1.DAT", "PFBA1.IDX", "PFBA1.DAT"})
            if (home.exists(std::string("DATA/") + f)) std::remove(home.file(std::string("DATA/") + f).c_str());
        transactions(3);
        c.damage(home);
        const ListCheckResult r = check(2);
        EXPECT_EQ(r.list, "PFTA1");
        EXPECT_EQ(r.state, c.state) << r.report;
        const auto keys = testing::pair_keys(DATA + "PFTA1", 64, 3);
        EXPECT_EQ(keys.size(), c.transactions_after);
        for (const auto& [key, bytes] : keys) EXPECT_EQ(bytes[2], 'B') << "a phantom transaction " << key;
        if (!keys.empty()) {
            EXPECT_EQ(keys.begin()->first, "1000");
        }
        testing::restart_and_check(DATA);
    }
}

TEST_F(DamagedPairs, ANewTransactionOverALostIndexOverwritesNothing) {
    transactions(3);
    home.write_file("DATA/PFTA1.IDX", "");
    // The account looks empty, so its next transaction is 1000 again.
    ASSERT_TRUE(open_keyed_list(DATA + "PFTA1"));
    ASSERT_EQ(on_transaction('S', "1000", transaction_bytes(5000, "NEW")), 0);
    close_keyed_list();
    const std::string dat = home.read_file("DATA/PFTA1.DAT");
    ASSERT_GE(dat.size(), 4u * 64);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(dat.substr(static_cast<size_t>(r) * 64 + 4, 2), "T" + std::to_string(r));
}

TEST_F(DamagedPairs, WorkLeftByAStoppedProgramIsFinishedOrDeletedAtTheNextStart) {
    securities("SECLIST", {"OLD"});
    securities("~SECLIST", {"NEW"});
    for (const char* f : {"REWRITE.TMP", "NEWPRICE.TMP", "WORKNOTE.TMP"})
        home.write_file(std::string("DATA/") + f, "x");
    // A rebuilt pair without a note is no list yet: deleted with the other work files.
    const std::vector<std::string> lines = finish_interrupted_work(DATA);
    EXPECT_EQ(lines.size(), 5u);
    for (const char* f : {"REWRITE.TMP", "NEWPRICE.TMP", "WORKNOTE.TMP", "~SECLIST.IDX", "~SECLIST.DAT"})
        EXPECT_FALSE(home.exists(std::string("DATA/") + f)) << f;
    EXPECT_EQ(testing::pair_keys(DATA + "SECLIST", 128, 8).count("OLD"), 1u);

    // With its note, the replace was under way: the start finishes it, the old index moved
    // aside already and the new one not yet in place.
    securities("~SECLIST", {"NEW"});
    WorkNote note = {{"fresh", "~SECLIST"}, {"list", "SECLIST"}, {"aside", "~SECLOLD"}, {"keep", "N"}};
    ASSERT_TRUE(write_work_note(DATA, LIST_REPLACE_NOTE, note));
    ASSERT_EQ(dos_rename(DATA + "SECLIST.IDX", DATA + "~SECLOLD.IDX"), 0);
    bool complete = false;
    finish_interrupted_work(DATA, &complete);
    EXPECT_TRUE(complete);
    const auto keys = testing::pair_keys(DATA + "SECLIST", 128, 8);
    EXPECT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys.count("NEW"), 1u);
    for (const char* f : {"~SECLIST.IDX", "~SECLIST.DAT", "~SECLOLD.IDX", "~SECLOLD.DAT", "LISTSWAP.JOB"})
        EXPECT_FALSE(home.exists(std::string("DATA/") + f)) << f;
}

}  // namespace
}  // namespace tw
