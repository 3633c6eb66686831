// The Master Security List and Account List editors on the headless screen.
#include "maintenance/list_screens.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "maintenance/maintenance_fixture.h"
#include "maintenance/maintenance_screen.h"
#include "storage/interrupted_work.h"
#include "storage/security_removal.h"
#include "support/armed_fault.h"
#include "support/screen_cells.h"

namespace tw {
namespace {

using testing::day;
using testing::day_of;
using testing::text;

class SecurityListScreen : public testing::MaintenanceTest {
protected:
    // The keys of the open list.
    static std::vector<std::string> listed_tickers_open() {
        std::vector<std::string> out;
        SecurityRecord r;
        for (bool more = walk_security_list('F', r); more; more = walk_security_list('N', r))
            out.push_back(r.ticker);
        return out;
    }
    // Runs the list with every change of IBM.DAT failing (it can be neither written nor
    // deleted).
    void run_with_ibm_file_stuck() {
        DosFault fault;
        fault.kind = DosFaultKind::write_fault;
        fault.calls = DosFaultCalls::changes;
        fault.path_contains = "IBM.DAT";
        testing::ArmedFault armed(fault);
        master_security_list(data, market);
    }
    // IBM, with a day in its price file, deleted with Ctrl-Backspace while its file
    // cannot be deleted.
    void delete_ibm_with_its_file_stuck() {
        const SecurityRecord ibm = security("IBM", "01/04/88");
        list({ibm});
        price_file(ibm, {{"01/05/88", day(10, 9, 9.5f, 100)}});
        start("IBM<C-Bksp><Esc><Esc>");
        run_with_ibm_file_stuck();
    }
};

TEST_F(SecurityListScreen, NewSecurityGetsAPriceFileAndAFridayFirstDate) {
    list({security("AAA", "01/04/88")});
    price_file(security("AAA", "01/04/88"), {});
    // Status I; first date Saturday 06/11/88.
    start("IBM<Enter>Intl Business<Enter>SNYDJYI061188<Esc>");
    master_security_list(data, market);

    SecurityRecord r;
    ASSERT_TRUE(listed("IBM", r));
    EXPECT_STREQ(r.name, "Intl Business");
    EXPECT_STREQ(r.type, "S");
    EXPECT_STREQ(r.market, "NY");
    EXPECT_STREQ(r.status, "I");
    EXPECT_STREQ(r.first_date, "06/10/88");
    // Five blocks, first date the Friday, and the header rewritten from the record.
    EXPECT_EQ(data_file("IBM.DAT").size(), 5u * 512);
    const PriceHeader h = header("IBM");
    EXPECT_EQ(h.first_date, day_of("06/10/88"));
    EXPECT_EQ(h.status, 'I');
    EXPECT_STREQ(h.name, "Intl Business");
    // The window took the new record below AAA.
    EXPECT_EQ(text(4, 1, 3), "IBM");
    EXPECT_EQ(text(3, 1, 3), "AAA");
}

TEST_F(SecurityListScreen, FirstDateAfterTheMarketDateIsRefused) {
    list({});
    // The beep count runs on from whatever came before, so the test compares it with this starting
    // value and not with zero.
    const int beeps = platform_beep_count();
    // 06/16/88 is refused and the date field asks again, where 06/15/88 is accepted. The fixture's
    // market date therefore has to be 06/15/88 for both halves to hold.
    start("IBM<Enter>Intl<Enter>SNYDJYA061688061588<Esc>");
    master_security_list(data, market);
    SecurityRecord r;
    ASSERT_TRUE(listed("IBM", r));
    EXPECT_STREQ(r.first_date, "06/15/88");
    EXPECT_GT(platform_beep_count(), beeps);
}

TEST_F(SecurityListScreen, SecurityWithDataKeepsItsFirstDate) {
    const SecurityRecord ibm = security("IBM", "01/04/88");
    list({ibm});
    price_file(ibm, {{"01/05/88", day(10, 9, 9.5f, 100)}});
    const std::string before = data_file("IBM.DAT").substr(512);
    // Name changed; after the status the record is complete, without a first-date field.
    start("IBM<Enter><C-D>Big Blue<Enter><Enter><Enter><Enter><Enter><Enter><Esc>");
    // The first Enter ends the new name and the next five keep type, market, group, options and
    // status. No date is asked for because the first date fixes where each stored day lies.
    master_security_list(data, market);
    SecurityRecord r;
    ASSERT_TRUE(listed("IBM", r));
    EXPECT_STREQ(r.name, "Big Blue");
    EXPECT_STREQ(r.first_date, "01/04/88");
    EXPECT_STREQ(header("IBM").name, "Big Blue");
    // The name is part of the header, so the rewrite must stop at byte 512 and leave the day
    // records alone.
    EXPECT_EQ(data_file("IBM.DAT").substr(512), before);
}

TEST_F(SecurityListScreen, NewRecordOverAFileWithDataTakesTheFilesFirstDate) {
    list({});
    price_file(security("IBM", "01/04/88"), {{"01/05/88", day(10, 9, 9.5f, 100)}});
    // The keys end with status A and hold no date. The file already has prices, so its own first
    // date goes into the new record.
    start("IBM<Enter>Intl<Enter>SNYDJYA<Esc>");
    master_security_list(data, market);
    SecurityRecord r;
    ASSERT_TRUE(listed("IBM", r));
    EXPECT_STREQ(r.first_date, "01/04/88");
    EXPECT_STREQ(header("IBM").first_date_text, "01/04/88");
}

TEST_F(SecurityListScreen, FirstDateIsRefusedWhenTheEmptyFileCannotBeDeleted) {
    const SecurityRecord ibm = security("IBM", "01/04/88");
    list({ibm});
    price_file(ibm, {});
    const std::string before = data_file("IBM.DAT");
    // The new date is refused with a message; Esc on the date then meets the same delete.
    start("IBM<Enter><Enter><Enter><Enter><Enter><Enter><Enter>060188<Enter><Esc><Enter>");
    // The price file is empty, so its first date may be changed, but that requires deleting the
    // file first. The two Enter keys after the date answer the message for each failed delete.
    run_with_ibm_file_stuck();
    EXPECT_EQ(platform_remaining_keys(), "");
    EXPECT_EQ(data_file("IBM.DAT"), before);
    SecurityRecord r;
    ASSERT_TRUE(listed("IBM", r));
    EXPECT_STREQ(r.first_date, "01/04/88");
}

TEST_F(SecurityListScreen, EscOnTheFirstDateOfAnEmptyFileTakesTheDateAndStoresNothing) {
    const SecurityRecord ibm = security("IBM", "01/04/88");
    list({ibm});
    price_file(ibm, {});
    start("IBM<Enter><Enter><Enter><Enter><Enter><Enter><Enter>0601<Esc>");
    master_security_list(data, market);
    // Esc on the date field still deletes the empty file, yet the record is not stored. The list
    // therefore keeps 01/04/88 although IBM.DAT is gone.
    EXPECT_FALSE(data_exists("IBM.DAT"));
    SecurityRecord r;
    ASSERT_TRUE(listed("IBM", r));
    EXPECT_STREQ(r.first_date, "01/04/88");
}

TEST_F(SecurityListScreen, CtrlBackspaceDeletesTheRecordAndItsReservedNameFile) {
    const SecurityRecord con = security("CON", "01/04/88"), ibm = security("IBM", "01/04/88");
    list({con, ibm});
    price_file(con, {{"01/05/88", day(10, 9, 9.5f, 100)}});
    price_file(ibm, {});
    ASSERT_TRUE(data_exists("CONXX.DAT"));
    start("CON<C-Bksp><Esc>");
    master_security_list(data, market);
    EXPECT_FALSE(data_exists("CONXX.DAT"));
    EXPECT_TRUE(data_exists("IBM.DAT"));
    EXPECT_EQ(listed_tickers(), std::vector<std::string>{"IBM"});
    EXPECT_FALSE(data_exists(SECURITY_REMOVAL_NOTE));  // done: nothing left for the next start
}

TEST_F(SecurityListScreen, APriceFileThatCannotBeDeletedIsReported) {
    delete_ibm_with_its_file_stuck();
    EXPECT_EQ(platform_remaining_keys(), "");  // message 210 took a key
    EXPECT_TRUE(data_exists("IBM.DAT"));
    EXPECT_TRUE(listed_tickers().empty());
    // The removal stays written down, and the next start deletes the file.
    ASSERT_TRUE(data_exists(SECURITY_REMOVAL_NOTE));
    EXPECT_EQ(finish_interrupted_work(data), std::vector<std::string>{"A security removal cut short: finished"});
    EXPECT_FALSE(data_exists("IBM.DAT"));
    EXPECT_FALSE(data_exists(SECURITY_REMOVAL_NOTE));
}

TEST_F(SecurityListScreen, ASecurityTypedAgainAfterARemovalLeftItsFileIsKeptByTheNextStart) {
    delete_ibm_with_its_file_stuck();
    ASSERT_TRUE(data_exists(SECURITY_REMOVAL_NOTE));
    // The removal is finished before the new record goes in: the old days go with it.
    start("IBM<Enter>Intl Business<Enter>SNYDJYA061088<Esc>");
    master_security_list(data, market);
    EXPECT_EQ(listed_tickers(), std::vector<std::string>{"IBM"});
    EXPECT_FALSE(data_exists(SECURITY_REMOVAL_NOTE));
    EXPECT_EQ(header("IBM").first_date, day_of("06/10/88"));
    EXPECT_TRUE(finish_interrupted_work(data).empty());
    EXPECT_EQ(listed_tickers(), std::vector<std::string>{"IBM"});
    EXPECT_TRUE(data_exists("IBM.DAT"));
}

TEST_F(SecurityListScreen, TypedTickerBringsItsRecordIntoTheWindow) {
    std::vector<SecurityRecord> records;
    for (int i = 1; i <= 20; ++i) records.push_back(security(("T" + std::to_string(10 + i)).c_str(), "01/04/88"));
    list(records);
    start("T28<Enter><Esc>");
    master_security_list(data, market);
    // The typed ticker moves to the top row of the window. Only T28, T29 and T30 remain to be
    // shown, so they fill rows 3 to 5 and the rows below are blank.
    EXPECT_EQ(text(3, 1, 3), "T28");
    EXPECT_EQ(text(5, 1, 3), "T30");
    EXPECT_EQ(text(21, 11, 15), "T28 Corporation");  // its fields on the edit line
    // The separator column survives the refill.
    EXPECT_EQ(text(10, 48, 1), "\xB3");
}

TEST_F(SecurityListScreen, ScrollKeysMoveTheWindow) {
    std::vector<SecurityRecord> records;
    for (int i = 1; i <= 20; ++i) records.push_back(security(("T" + std::to_string(10 + i)).c_str(), "01/04/88"));
    list(records);
    struct Case {
        const char* keys;
        const char* top;
    };
    // The window shows 15 of the 20 records, T11 to T30, so its last full position starts at T16
    // (30 - 15 + 1). A page down from T11 stops there, and Up at T11 does not move.
    const Case cases[] = {
        {"<Down><Down><Up>", "T12"}, {"<PgDn>", "T16"},          {"<C-PgDn><C-PgUp>", "T11"},
        {"<C-End>", "T16"},          {"<C-End><C-Home>", "T11"}, {"<Up>", "T11"},
    };
    for (const Case& c : cases) {
        // Each case opens the screen anew, so the window starts at T11 again whatever the case
        // before did.
        start(std::string(c.keys) + "<Esc>");
        master_security_list(data, market);
        EXPECT_EQ(text(3, 1, 3), c.top) << c.keys;
        EXPECT_EQ(platform_remaining_keys(), "") << c.keys;
    }
}

TEST_F(SecurityListScreen, AStoreThatFailsLeavesNoPriceFileBehind) {
    list({});
    start("IBM<Enter>Intl<Enter>SNYDJYA061088<Esc><Esc>");
    {
        testing::ArmedFault fault(list_write_fault());
        master_security_list(data, market);
    }
    EXPECT_EQ(platform_remaining_keys(), "");  // message 200 took a key
    // A price file without a record would be an orphan that blocks the ticker later, so the new
    // file must be gone when the store fails.
    EXPECT_FALSE(data_exists("IBM.DAT"));
    EXPECT_TRUE(listed_tickers().empty());
}

TEST_F(SecurityListScreen, ADeleteWhoseWriteFailsNeverLeavesARecordFreeAndUsed) {
    // Ctrl-Backspace on ZION with each of the delete's first writes failing in turn; then
    // a new security. Whatever the screen said, every key reads its own record.
    for (long n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        dos_delete(data + "SECLIST.IDX");
        dos_delete(data + "SECLIST.DAT");
        list({security("AAPL", "01/04/88"), security("ZION", "01/04/88"), security("MSFT", "01/04/88")});
        DosFault fault = list_write_fault();
        fault.after += n;
        fault.persistent = false;
        start("ZION<C-Bksp><Esc><Esc>");
        {
            testing::ArmedFault armed(fault);
            master_security_list(data, market);
        }
        const std::vector<std::string> left = listed_tickers();
        const bool kept = std::find(left.begin(), left.end(), "ZION") != left.end();
        // The notice that nothing changed took the first Esc exactly when ZION stayed.
        EXPECT_EQ(platform_remaining_keys(), kept ? "" : "<Esc>");
        list({security("NEWS", "01/04/88")});
        ASSERT_TRUE(open_existing_security_list(data));
        // A record lost at worst (the repair gives it back), never one shared or free and used.
        std::string problem;
        if (keyed_file_check(&problem, SECURITY_RECORD_LENGTH) != 0) {
            EXPECT_TRUE(problem.ends_with(" lost")) << problem;
        }
        SecurityRecord r;
        for (const std::string& t : listed_tickers_open())
            EXPECT_TRUE(find_security(t.c_str(), r) && t == r.ticker) << t << " reads " << r.ticker;
        close_keyed_list();
    }
}

TEST_F(SecurityListScreen, WithoutASecurityListMessage22) {
    start("<Esc>");
    master_security_list(data, market);
    EXPECT_FALSE(data_exists("SECLIST.IDX"));
    EXPECT_EQ(platform_remaining_keys(), "");  // the message waited for its key
}

class AccountListScreen : public testing::MaintenanceTest {};

TEST_F(AccountListScreen, PercentagesAreClampedAndDeletionTakesTheTransactionFiles) {
    // The percentages are limited to 1 to 99. The 0 becomes 1. In 15050 the first field takes
    // three digits and moves on by itself: 150 becomes 99, and the remaining 50 is the trigger.
    start("abc<Enter>Savings<Enter>Broker Inc<Enter>0<Enter>15050<Enter><Esc>");
    account_list(data);
    ASSERT_TRUE(open_keyed_list(account_list_base_name(data)));
    AccountRecord a;
    char key[16] = "ABC";
    // Command G returns 1 when the key is found and 0 when it is not. The key is in capitals
    // although abc was typed, as the screen stores it that way.
    ASSERT_EQ(account_list_command('G', key, sizeof key, a), 1);
    // The list is closed here because the screen opens the same list itself in the second run
    // below.
    close_keyed_list();
    EXPECT_STREQ(a.description, "Savings");
    EXPECT_STREQ(a.principal_protect, "1");
    EXPECT_STREQ(a.profit_protect, "99");
    EXPECT_STREQ(a.protect_trigger, "50");

    home.write_file("ORV/DATA/PFTABC.DAT", "x");
    home.write_file("ORV/DATA/PFTABC.IDX", "x");
    start("ABC<C-Bksp><Esc>");
    account_list(data);
    EXPECT_FALSE(data_exists("PFTABC.DAT"));
    EXPECT_FALSE(data_exists("PFTABC.IDX"));
    ASSERT_TRUE(open_keyed_list(account_list_base_name(data)));
    EXPECT_EQ(account_list_command('G', key, sizeof key, a), 0);
    close_keyed_list();
}

}  // namespace
}  // namespace tw
