// The changes of the keyed lists and the files beside them, stopped dead or failed at
// each disk change they make in turn: afterwards the next start and the check find a
// sound home in which no record is shared or lost, holding the state before the change
// or after it, and a change that said it failed did not happen.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "storage/account_removal.h"
#include "storage/block_file.h"
#include "storage/interrupted_work.h"
#include "storage/keyed_file.h"
#include "storage/list_repair.h"
#include "storage/pair_replace.h"
#include "storage/price_file.h"
#include "storage/records.h"
#include "storage/security_list.h"
#include "storage/security_removal.h"
#include "storage/symbol_change.h"
#include "support/fault_sweep.h"
#include "support/sound_home.h"
#include "support/temp_home.h"
#include "support/transaction_pair.h"

namespace tw {
namespace {

const std::string DATA = "C:\\DATA\\";
using Keys = std::map<std::string, std::string>;

std::string ticker(int i) {
    char t[9];
    std::snprintf(t, sizeof t, "T%03d", i * 37 % 997);
    return t;
}

SecurityRecord security(const std::string& t, const std::string& name = "") {
    SecurityRecord r;
    std::snprintf(r.ticker, sizeof r.ticker, "%s", t.c_str());
    std::snprintf(r.name, sizeof r.name, "%s", name.empty() ? ("Name of " + t).c_str() : name.c_str());
    std::snprintf(r.type, sizeof r.type, "S");
    std::snprintf(r.status, sizeof r.status, "A");
    std::snprintf(r.first_date, sizeof r.first_date, "01/02/90");
    return r;
}

AccountRecord account(const std::string& code) {
    AccountRecord r;
    std::snprintf(r.code, sizeof r.code, "%s", code.c_str());
    std::snprintf(r.description, sizeof r.description, "Account %s", code.c_str());
    return r;
}

int on_security(char c, const std::string& key, SecurityRecord r) {
    char k[32];
    std::snprintf(k, sizeof k, "%s", key.c_str());
    return security_list_command(c, k, sizeof k, r);
}

int on_account(char c, const std::string& key, AccountRecord r) {
    char k[32];
    std::snprintf(k, sizeof k, "%s", key.c_str());
    return account_list_command(c, k, sizeof k, r);
}

// Keys of a list with the ticker or code each record holds (its first 8 or 5 bytes).
Keys securities() { return testing::pair_keys(DATA + "SECLIST", 128, 8); }
Keys accounts() { return testing::pair_keys(DATA + "ACCLIST", 128, 5); }

// Every record holds its own key.
void expect_own_records(const Keys& keys) {
    for (const auto& [key, record] : keys) EXPECT_EQ(std::string(record.c_str()), key) << "key " << key;
}

// What `now` holds that `expected` does not, and the other way round.
std::string describe(const Keys& now, const Keys& expected) {
    std::string out;
    for (const auto& [k, v] : now)
        if (!expected.count(k) || expected.at(k) != v) out += " +" + k + "(" + v.c_str() + ")";
    for (const auto& [k, v] : expected)
        if (!now.count(k)) out += " -" + k;
    return out.empty() ? "the same" : out;
}

struct CrashSafety : ::testing::Test {
    testing::TempHome home;
    static constexpr int COUNT = 90;  // three leaves of the security list
    void SetUp() override {
        dos_make_directory("C:\\DATA");
        ASSERT_TRUE(open_keyed_list(DATA + "SECLIST"));
        for (int i = 0; i < COUNT; ++i) ASSERT_GE(on_security('S', ticker(i), security(ticker(i))), 0);
        close_keyed_list();
        ASSERT_TRUE(open_keyed_list(DATA + "ACCLIST"));
        for (const char* code : {"A1", "B2", "C3", "D4"}) ASSERT_GE(on_account('S', code, account(code)), 0);
        close_keyed_list();
        for (int i : {1, 2}) {
            const int h = create_price_file(DATA, ticker(i), "Name of " + ticker(i), 3650, 'S', "NY", "DJ", 'Y');
            ASSERT_GE(h, 0);
            dos_close(h);
        }
    }
    std::string data_folder() const { return home.file("DATA"); }
    std::unique_ptr<testing::FolderSnapshot> snapshot;
    void take_snapshot() { snapshot = std::make_unique<testing::FolderSnapshot>(data_folder()); }

    // Runs `operation` stopped and failed at each of its changes. After each run the
    // restart check passes, and `state` (taken after it) is `before` or `after`; a run
    // that said it failed leaves `before`, one that said it succeeded `after`.
    template <typename State>
    long sweep(const std::function<bool()>& operation, const std::function<State()>& state, const State& before,
               const State& after) {
        if (!snapshot) take_snapshot();
        testing::Sweep s;
        s.reset = [&] {
            close_keyed_list();
            snapshot->restore();
        };
        s.operation = operation;
        s.check = [&](const testing::SweepRun& run, bool reported) {
            testing::restart_and_check(DATA);
            const State now = state();
            if (run.fault != testing::SweepFault::stop && !reported) {
                EXPECT_TRUE(now == before) << "said it failed, but the change is there: " << describe(now, before);
            } else if (reported) {
                EXPECT_TRUE(now == after)
                    << "said it succeeded, but the change is not there: " << describe(now, after);
            } else {
                EXPECT_TRUE(now == before || now == after)
                    << "neither the state before nor the state after: " << describe(now, before);
            }
        };
        return testing::sweep_every_change(
            s, {testing::SweepFault::stop, testing::SweepFault::fail_once, testing::SweepFault::fail_on});
    }
};

TEST_F(CrashSafety, DeleteAndStoreInTheSecurityList) {
    const Keys before = securities();
    ASSERT_EQ(before.size(), static_cast<size_t>(COUNT));
    struct Case {
        char command;
        std::string key;
    };
    // The smallest key, a key that is the first of its leaf (its separator changes), a
    // key in the middle of a leaf, and new keys (one at the end, one between).
    const std::string first_of_leaf = std::next(before.begin(), 40)->first;
    const Case cases[] = {
        {'D', before.begin()->first}, {'D', first_of_leaf}, {'D', ticker(50)}, {'S', "ZZZZ"}, {'S', "T5000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.command) + " " + c.key);
        Keys after = before;
        if (c.command == 'D') after.erase(c.key);
        else after[c.key] = std::string(c.key) + std::string(8 - c.key.size(), '\0');
        const long changes = sweep<Keys>(
            [&] {
                if (!open_keyed_list(DATA + "SECLIST")) return false;
                const int r = on_security(c.command, c.key, security(c.key));
                close_keyed_list();
                return c.command == 'D' ? r == 1 : r == 0;
            },
            securities, before, after);
        EXPECT_GT(changes, 2);
        expect_own_records(securities());
    }
}

TEST_F(CrashSafety, DeleteAndStoreInTheAccountList) {
    const Keys before = accounts();
    for (const std::string code : {"B2", "A1"}) {
        SCOPED_TRACE(code);
        Keys after = before;
        after.erase(code);
        sweep<Keys>(
            [&] {
                if (!open_keyed_list(DATA + "ACCLIST")) return false;
                const int r = on_account('D', code, account(code));
                close_keyed_list();
                return r == 1;
            },
            accounts, before, after);
    }
    Keys after = before;
    after["E5"] = std::string("E5") + std::string(3, '\0');
    sweep<Keys>(
        [&] {
            if (!open_keyed_list(DATA + "ACCLIST")) return false;
            const int r = on_account('S', "E5", account("E5"));
            close_keyed_list();
            return r == 0;
        },
        accounts, before, after);
}

using testing::on_transaction;
using testing::transaction_bytes;

Keys transactions(const std::string& code = "A1") { return testing::pair_keys(DATA + "PFT" + code, 64, 12); }

struct CrashSafetyBeside : CrashSafety {
    void SetUp() override {
        CrashSafety::SetUp();
        for (const char* code : {"A1", "B2"}) {
            ASSERT_TRUE(open_keyed_list(DATA + "PFT" + code));
            for (int n = 1000; n < 1006; ++n)
                ASSERT_GE(
                    on_transaction('S', std::to_string(n), transaction_bytes(3700 + n, "T" + std::to_string(n))),
                    0);
            close_keyed_list();
        }
    }
    // A file's header ticker and name as a state entry ("" when the file is absent).
    static void add_file(Keys& keys, const std::string& name) {
        PriceHeader h;
        const std::string base = DATA + name.substr(0, name.size() - 4);
        if (dos_file_exists(DATA + name)) {
            keys["file " + name] = read_price_file_header(base, h) ? std::string(h.ticker) + "/" + h.name
                                                                   : "unreadable";
        }
    }
};

TEST_F(CrashSafetyBeside, DeleteAndStoreInATransactionFile) {
    const Keys before = transactions();
    ASSERT_EQ(before.size(), 6u);
    Keys after_delete = before, after_store = before;
    after_delete.erase("1003");
    after_store["1006"] = transaction_bytes(4706, "NEW").substr(0, 12);
    sweep<Keys>(
        [&] {
            if (!open_keyed_list(DATA + "PFTA1")) return false;
            const int r = on_transaction('D', "1003");
            close_keyed_list();
            return r == 1;
        },
        [] { return transactions(); }, before, after_delete);
    sweep<Keys>(
        [&] {
            if (!open_keyed_list(DATA + "PFTA1")) return false;
            const int r = on_transaction('S', "1006", transaction_bytes(4706, "NEW"));
            close_keyed_list();
            return r == 0;
        },
        [] { return transactions(); }, before, after_store);
}

TEST_F(CrashSafetyBeside, TheFirstTransactionOfANewFile) {
    // The first store of a pair writes the root into the header: a failed header write
    // there is no stored transaction, and a stored one is never reported as not stored.
    const Keys after = {{"1000", transaction_bytes(4000, "FIRST").substr(0, 12)}};
    sweep<Keys>(
        [&] {
            if (!open_keyed_list(DATA + "PFTC3")) return false;
            const int r = on_transaction('S', "1000", transaction_bytes(4000, "FIRST"));
            close_keyed_list();
            return r == 0;
        },
        [] { return transactions("C3"); }, Keys{}, after);
}

TEST_F(CrashSafetyBeside, TheRebuildOfADamagedList) {
    // The root word points outside the index: the check rebuilds the list from its
    // records and puts the new pair in place, the damaged one kept aside. (A short list:
    // every store of the rebuild is a point to stop at.)
    dos_delete(DATA + "SECLIST.IDX");
    dos_delete(DATA + "SECLIST.DAT");
    ASSERT_TRUE(open_keyed_list(DATA + "SECLIST"));
    for (int i = 0; i < 12; ++i) ASSERT_GE(on_security('S', ticker(i), security(ticker(i))), 0);
    close_keyed_list();
    const Keys all = securities();
    std::string idx = home.read_file("DATA/SECLIST.IDX");
    idx[28] = 0x40;
    idx[29] = 0x1F;
    home.write_file("DATA/SECLIST.IDX", idx);
    const long changes = sweep<Keys>([&] { return check_and_repair_lists(DATA)[0].state == ListCheck::rebuilt; },
                                     securities, all, all);
    EXPECT_GT(changes, 4);
}

TEST_F(CrashSafetyBeside, TheSymbolChange) {
    const std::string from = ticker(1), to = "NEWSYM";
    auto state = [&] {
        Keys k = securities();
        add_file(k, from + ".DAT");
        add_file(k, to + ".DAT");
        return k;
    };
    const Keys before = state();
    SecurityRecord changed = security(to, "Renamed Corp");
    Keys after = before;
    after.erase(from);
    after.erase("file " + from + ".DAT");
    after[to] = to + std::string(8 - to.size(), '\0');
    after["file " + to + ".DAT"] = to + "/Renamed Corp";
    const long changes = sweep<Keys>(
        [&] {
            if (!open_keyed_list(DATA + "SECLIST")) return false;
            const SymbolChange done = change_security_symbol(DATA, changed, from);
            close_keyed_list();
            // Pending: said so, and the next start finishes it.
            return done != SymbolChange::unchanged;
        },
        state, before, after);
    EXPECT_GT(changes, 5);
}

TEST_F(CrashSafetyBeside, PriceFileCreation) {
    auto state = [] {
        Keys k;
        add_file(k, "NEWT.DAT");
        if (dos_file_exists(DATA + "NEWT.DAT") && k["file NEWT.DAT"] == "unreadable") k["empty"] = "";
        return k;
    };
    const Keys after = {{"file NEWT.DAT", "NEWT/New Corp"}};
    sweep<Keys>(
        [] {
            const int h = create_price_file(DATA, "NEWT", "New Corp", 3650, 'S', "NY", "DJ", 'Y');
            if (h >= 0) dos_close(h);
            return h >= 0;
        },
        state, Keys{}, after);
    // An empty file of that name (left by an older program) counts as none and is replaced.
    home.write_file("DATA/NEWT.DAT", "");
    const int h = create_price_file(DATA, "NEWT", "New Corp", 3650, 'S', "NY", "DJ", 'Y');
    ASSERT_GE(h, 0);
    dos_close(h);
    EXPECT_EQ(state(), after);
}

TEST_F(CrashSafetyBeside, TheAccountRemoval) {
    auto state = [] {
        Keys k = accounts();
        for (const char* name : {"PFTB2.IDX", "PFTB2.DAT"})
            if (dos_file_exists(DATA + name)) k[name] = "";
        if (!transactions("B2").empty()) k["transactions"] = std::to_string(transactions("B2").size());
        return k;
    };
    const Keys before = state();
    ASSERT_EQ(before.at("transactions"), "6");
    Keys after = accounts();
    after.erase("B2");
    sweep<Keys>(
        [] {
            if (!open_keyed_list(DATA + "ACCLIST")) return false;
            const AccountRemoval r = remove_account(DATA, "B2");
            close_keyed_list();
            // Files that could not be deleted are said so, and the next start deletes them.
            return r != AccountRemoval::unchanged;
        },
        state, before, after);
}

TEST_F(CrashSafetyBeside, TheSecurityRemoval) {
    // Never a price file without its record, nor a record without its file.
    const std::string gone = ticker(1);
    auto state = [&] {
        Keys k = securities();
        add_file(k, gone + ".DAT");
        return k;
    };
    const Keys before = state();
    ASSERT_TRUE(before.count(gone) && before.count("file " + gone + ".DAT"));
    Keys after = before;
    after.erase(gone);
    after.erase("file " + gone + ".DAT");
    const long changes = sweep<Keys>(
        [&] {
            if (!open_keyed_list(DATA + "SECLIST")) return false;
            const SecurityRemoval r = remove_security(DATA, gone);
            close_keyed_list();
            // A file that could not be deleted is said so, and the next start deletes it.
            return r != SecurityRemoval::unchanged;
        },
        state, before, after);
    EXPECT_GT(changes, 3);  // the note, the record, the file, the note again
}

std::string long_key(int i) {
    char k[9];
    std::snprintf(k, sizeof k, "K%07d", i);
    return k;
}

TEST_F(CrashSafety, StoresThatSplitAndDeletesThatMergeAndCollapseTheRoot) {
    // A list of one full leaf of eight-character keys: the next key splits it under a
    // new root; with the left leaf thinned out, the next delete merges the two leaves and
    // the root collapses.
    dos_delete(DATA + "SECLIST.IDX");
    dos_delete(DATA + "SECLIST.DAT");
    auto fill = [](int from, int to) {
        ASSERT_TRUE(open_keyed_list(DATA + "SECLIST"));
        for (int i = from; i <= to; ++i) ASSERT_GE(on_security('S', long_key(i), security(long_key(i))), 0);
        close_keyed_list();
    };
    fill(1, 28);
    Keys before = securities(), after = before;
    after[long_key(29)] = long_key(29);
    const auto store = [] {
        if (!open_keyed_list(DATA + "SECLIST")) return false;
        const int r = on_security('S', long_key(29), security(long_key(29)));
        const bool split = keyed_file_info().height == 2;
        close_keyed_list();
        return r == 0 && split;
    };
    sweep<Keys>(store, securities, before, after);

    snapshot.reset();
    dos_delete(DATA + "SECLIST.IDX");
    dos_delete(DATA + "SECLIST.DAT");
    fill(1, 29);
    ASSERT_TRUE(open_keyed_list(DATA + "SECLIST"));
    for (int i = 1; i <= 6; ++i) ASSERT_EQ(on_security('D', long_key(i), security(long_key(i))), 1);
    close_keyed_list();
    before = securities();
    after = before;
    after.erase(long_key(7));
    const auto merge = [] {
        if (!open_keyed_list(DATA + "SECLIST")) return false;
        const int r = on_security('D', long_key(7), security(long_key(7)));
        const bool collapsed = keyed_file_info().height == 1;
        close_keyed_list();
        return r == 1 && collapsed;
    };
    sweep<Keys>(merge, securities, before, after);
}

}  // namespace
}  // namespace tw
