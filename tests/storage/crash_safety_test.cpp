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
#include "storage/symbol_change.h"
#include "support/fault_sweep.h"
#include "support/sound_home.h"
#include "support/temp_home.h"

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
            if (run.fault == testing::SweepFault::fail_once && !reported) {
                EXPECT_TRUE(now == before) << "said it failed, but the change is there: " << describe(now, before);
            } else if (reported) {
                EXPECT_TRUE(now == after) << "said it succeeded, but the change is not there: " << describe(now, after);
            } else {
                EXPECT_TRUE(now == before || now == after)
                    << "neither the state before nor the state after: " << describe(now, before);
            }
        };
        return testing::sweep_every_change(s);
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
    const Case cases[] = {{'D', before.begin()->first}, {'D', first_of_leaf}, {'D', ticker(50)},
                          {'S', "ZZZZ"}, {'S', "T5000"}};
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

}  // namespace
}  // namespace tw
