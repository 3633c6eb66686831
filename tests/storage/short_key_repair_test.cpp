// Records whose key is one or two characters and whose other fields are empty: their
// bytes are those of a free record (a link in bytes 0-1, zeros after it). The check must
// still take them for the records of their keys, and one repair must leave a list that
// the next check calls sound, with every record kept under its own key.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "storage/keyed_file.h"
#include "storage/list_repair.h"
#include "storage/records.h"
#include "storage/security_list.h"
#include "support/temp_home.h"

namespace tw {
namespace {

enum class Damage {
    none,
    root_lost,            // the tree cannot be read: a rebuild from the data file
    key_field_junk_root,  // bytes after the end of the first record's key, and the root lost
};

struct Case {
    const char* what;
    bool accounts;                   // the account list, else the security list
    std::vector<std::string> bare;   // records holding their key and nothing else
    std::vector<std::string> named;  // records with a description as well
    Damage damage;
    ListCheck first;                        // what the first check does
    std::vector<std::string> deleted = {};  // of the named ones, deleted after they were stored
};

// Named tickers T00.. : deleted in order, their records form a free list whose links
// (the numbers 48-90 among them) read as one-character tickers.
std::vector<std::string> many(int count, int from = 0) {
    std::vector<std::string> out;
    for (int i = from; i < count; ++i) {
        char t[8];
        std::snprintf(t, sizeof t, "T%02d", i);
        out.push_back(t);
    }
    return out;
}

// Store, get and walk on either list, the record as its key field and one text field.
struct Entry {
    std::string key, text;
};

int list_command(bool accounts, char command, std::string& key, Entry& entry) {
    char k[128];
    std::snprintf(k, sizeof k, "%s", key.c_str());
    int r;
    if (accounts) {
        AccountRecord a;
        std::snprintf(a.code, sizeof a.code, "%s", entry.key.c_str());
        std::snprintf(a.description, sizeof a.description, "%s", entry.text.c_str());
        r = account_list_command(command, k, sizeof k, a);
        entry = {a.code, a.description};
    } else {
        SecurityRecord s;
        std::snprintf(s.ticker, sizeof s.ticker, "%s", entry.key.c_str());
        std::snprintf(s.name, sizeof s.name, "%s", entry.text.c_str());
        r = security_list_command(command, k, sizeof k, s);
        entry = {s.ticker, s.name};
    }
    key = k;
    return r;
}

TEST(ShortKeyRepair, OneRepairLeavesASoundListWithEveryRecordUnderItsOwnKey) {
    const Case cases[] = {
        {"bare short tickers in a sound list",
         false,
         {"S", "AB"},
         {"ABC", "FULL"},
         Damage::none,
         ListCheck::sound},
        {"bare short tickers, rebuilt",
         false,
         {"S", "AB", "Q1"},
         {"ABC", "FULL"},
         Damage::root_lost,
         ListCheck::rebuilt},
        {"a ticker with bytes after its end, rebuilt",
         false,
         {"S"},
         {"S01", "S17"},
         Damage::key_field_junk_root,
         ListCheck::rebuilt},
        {"a free list whose links read as tickers, rebuilt",
         false,
         {"AB"},
         many(96),
         Damage::root_lost,
         ListCheck::rebuilt,
         many(96, 2)},
        {"bare short account codes in a sound list", true, {"A", "B2"}, {"ACCT1"}, Damage::none, ListCheck::sound},
        {"bare short account codes, rebuilt",
         true,
         {"A", "B2"},
         {"ACCT1"},
         Damage::key_field_junk_root,
         ListCheck::rebuilt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempHome home;
        dos_make_directory("C:\\DATA");
        const std::string name = c.accounts ? ACCOUNT_LIST_NAME : SECURITY_LIST_NAME;
        const int index = c.accounts ? 1 : 0;
        std::vector<Entry> entries;
        for (const std::string& k : c.bare) entries.push_back({k, ""});
        for (const std::string& k : c.named) entries.push_back({k, "Named " + k});

        std::string key = "C:\\DATA\\" + name;
        Entry e;
        ASSERT_GE(list_command(c.accounts, 'O', key, e), 0);
        for (const Entry& entry : entries) {  // the first bare one is record 1
            key = entry.key;
            e = entry;
            ASSERT_EQ(list_command(c.accounts, 'S', key, e), 0) << entry.key;
        }
        for (const std::string& gone : c.deleted) {
            key = gone;
            ASSERT_EQ(list_command(c.accounts, 'D', key, e), 1) << gone;
            std::erase_if(entries, [&gone](const Entry& entry) { return entry.key == gone; });
        }
        close_keyed_list();

        const std::string idx_file = "DATA/" + name + ".IDX", dat_file = "DATA/" + name + ".DAT";
        if (c.damage == Damage::key_field_junk_root) {
            std::string dat = home.read_file(dat_file);
            dat[3] = 'x';  // inside the key field, after the key's end
            home.write_file(dat_file, dat);
        }
        if (c.damage != Damage::none) {
            std::string idx = home.read_file(idx_file);
            idx[28] = idx[29] = 0;  // the root word
            home.write_file(idx_file, idx);
        }

        const ListCheckResult first = check_and_repair_lists("C:\\DATA\\")[index];
        EXPECT_EQ(first.state, c.first) << first.report;
        EXPECT_EQ(first.records, static_cast<int>(entries.size())) << first.report;
        const ListCheckResult second = check_and_repair_lists("C:\\DATA\\")[index];
        EXPECT_EQ(second.state, ListCheck::sound) << second.report;
        EXPECT_EQ(second.records, static_cast<int>(entries.size())) << second.report;

        // Every record under its own key, none shared, none lost.
        key = "C:\\DATA\\" + name;
        ASSERT_GE(list_command(c.accounts, 'O', key, e), 0);
        for (const Entry& entry : entries) {
            key = entry.key;
            e = {};
            ASSERT_EQ(list_command(c.accounts, 'G', key, e), 1) << entry.key;
            EXPECT_EQ(e.key, entry.key);
            EXPECT_EQ(e.text, entry.text);
        }
        std::string problem;
        EXPECT_EQ(keyed_file_check(&problem, SECURITY_RECORD_LENGTH), 0) << problem;
        EXPECT_EQ(keyed_file_info().key_count, static_cast<int>(entries.size()));
        for (const std::string& gone : c.deleted) {
            key = gone;
            EXPECT_EQ(list_command(c.accounts, 'G', key, e), 0) << gone;
        }
        close_keyed_list();
    }
}

// A bare short ticker's record on the free list as well (a record both free and used):
// its bytes pass for a free record's, so only the tree tells it is in use. The repair
// rebuilds the list with the record under its key, and the next check finds it sound.
TEST(ShortKeyRepair, ARecordBothFreeAndHeldByAShortKeyIsRepairedWithItsKey) {
    testing::TempHome home;
    dos_make_directory("C:\\DATA");
    std::string key = "C:\\DATA\\SECLIST";
    Entry e;
    ASSERT_GE(list_command(false, 'O', key, e), 0);
    const std::vector<std::string> named = many(90);
    key = "S";  // record 1; its bytes read as a link to record 83 ('S')
    e = {"S", ""};
    ASSERT_EQ(list_command(false, 'S', key, e), 0);
    for (const std::string& t : named) {
        key = t;
        e = {t, "Named " + t};
        ASSERT_EQ(list_command(false, 'S', key, e), 0);
    }
    key = named[81];  // record 83, the free list's only (last) record
    ASSERT_EQ(list_command(false, 'D', key, e), 1);
    close_keyed_list();
    std::string idx = home.read_file("DATA/SECLIST.IDX");
    ASSERT_EQ(static_cast<unsigned char>(idx[24]) | static_cast<unsigned char>(idx[25]) << 8, 83);
    idx[24] = 1;  // the free list now starts at record 1, then record 83
    idx[25] = 0;
    home.write_file("DATA/SECLIST.IDX", idx);

    const ListCheckResult first = check_and_repair_lists("C:\\DATA\\")[0];
    EXPECT_EQ(first.state, ListCheck::rebuilt) << first.report;
    EXPECT_EQ(first.records, 90) << first.report;
    const ListCheckResult second = check_and_repair_lists("C:\\DATA\\")[0];
    EXPECT_EQ(second.state, ListCheck::sound) << second.report;
    EXPECT_EQ(second.records, 90) << second.report;
    key = "C:\\DATA\\SECLIST";
    ASSERT_GE(list_command(false, 'O', key, e), 0);
    key = "S";
    EXPECT_EQ(list_command(false, 'G', key, e), 1);
    EXPECT_EQ(e.key, "S");
    key = named[81];
    EXPECT_EQ(list_command(false, 'G', key, e), 0);
    EXPECT_EQ(keyed_file_check(nullptr, SECURITY_RECORD_LENGTH), 0);
    close_keyed_list();
}

}  // namespace
}  // namespace tw
