// The three portfolio screens driven by key scripts on the headless back end: an
// account chosen, a buy and a short sale entered, one changed, one deleted, the list
// scrolled, and the same transactions on the Stop Loss Display and the Current
// Portfolio; the last transaction deleted with the account's files, but not the files
// of a window emptied while transactions are left; the transaction numbers.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/key_script.h"
#include "platform/platform.h"
#include "portfolio/accounts.h"
#include "portfolio/portfolio_screen.h"
#include "portfolio/portfolio_update.h"
#include "portfolio_fixture.h"
#include "storage/keyed_file.h"
#include "support/headless_screen.h"
#include "support/price_notation_scope.h"
#include "support/screen_cells.h"
#include "support/scripted_backend.h"
#include "support/temp_home.h"
#include "tui/messages.h"

namespace tw {
namespace {

// `count` cells from (row, column) of a screen noted while the program waited for a key.
// The attributes of the act column on rows 8 and 9 at each wait for a key.
std::vector<std::pair<int, int>> g_act_attributes;
void note_act_attributes() { g_act_attributes.emplace_back(testing::attr(8, 76), testing::attr(9, 76)); }

std::string cells(const std::string& screen, int row, int column, int count) {
    return screen.substr(static_cast<size_t>(row) * 81 + static_cast<size_t>(column), static_cast<size_t>(count));
}

const DayNumber MARKET = parse_date_text("06/15/88");

class PortfolioScreenTest : public testing::HostClockAfterEach {
protected:
    testing::TempHome home;
    void SetUp() override {
        holiday_table = {};
        last_account_choice() = AccountChoice{};
        testing::write_accounts({{"IRA", "Retirement", "Harbor Securities", "90", "50", "10"}});
    }
    void TearDown() override {
        backend_install(nullptr);
        platform_stop();
        HostClockAfterEach::TearDown();
    }
    // Runs the screen on the keys; the screen as it stood when the key before the two
    // closing Esc keys (leaving the account, then the prompt) was asked for is `shown`.
    void run(PortfolioMode mode, const std::string& keys) {
        run_operation([mode] { portfolio_screen(mode, system_settings.data_path, MARKET); }, keys);
    }
    void run_operation(const std::function<void()>& operation, const std::string& keys) {
        platform_stop();
        testing::start_headless("");
        if (open_messages) show_message(0);
        std::vector<ScriptKey> script;
        ASSERT_EQ(parse_key_script(keys, script), 0);
        testing::ScriptedKeys& s = testing::scripted_keys();
        s.keys.clear();
        s.screens.clear();
        s.on_wait = on_wait ? on_wait : note_act_attributes;
        g_act_attributes.clear();
        for (const ScriptKey& k : script) s.keys.push_back(k.key);
        backend_install(&testing::SCRIPTED_BACKEND);
        operation();
        EXPECT_TRUE(s.keys.empty()) << s.keys.size() << " keys left unread";
        if (s.screens.size() >= 2) shown = s.screens[s.screens.size() - 2];
    }
    std::string shown;
    void (*on_wait)() = nullptr;
    bool open_messages = false;
    // Thirteen longs of 10 shares bought at 20 in May: 1000 to 1012. 1003 has fallen
    // below its stop (highest close 30, stop 25, now 24).
    void write_thirteen() {
        std::vector<TransactionRecord> records;
        for (int i = 0; i < 13; ++i) {
            const bool falling = i == 3;
            records.push_back(
                testing::position("05/02/88", 'B', "OLD", 10, 20, falling ? 24 : 21, falling ? 30 : 21, 20));
        }
        testing::write_transactions("IRA", records);
    }
};

TEST_F(PortfolioScreenTest, EnterChangeDeleteAndScroll) {
    write_thirteen();
    // The buy (1013) and the short sale (1014); 1013 changed to 200 shares; 1014 deleted;
    // the first page, then one line down.
    run(PortfolioMode::enter_transaction,
        "IRA<Enter>"
        "<Enter><Enter>BXYZ<Enter>100<Enter>12 3/825.50<Enter>"
        "<Enter>061288SABC<Enter>50<Enter>20<Enter>10<Enter>"
        "1013<Enter><Enter><Enter>200<Enter><Enter>25.50<Enter>"
        "1014<C-Bksp>"
        "<C-Home><Down><Esc><Esc>");
    EXPECT_EQ(cells(shown, 0, 21, 36), " Profit Manager - Enter Transaction ");
    EXPECT_EQ(cells(shown, 1, 1, 7), "account");
    EXPECT_EQ(cells(shown, 1, 12, 3), "IRA");
    EXPECT_EQ(cells(shown, 1, 18, 10), "Retirement");
    EXPECT_EQ(cells(shown, 1, 44, 17), "Harbor Securities");
    EXPECT_EQ(cells(shown, 1, 70, 8), "05/02/88");  // the oldest price date shown
    EXPECT_EQ(cells(shown, 3, 1, 20), " num  date     t o t");
    // After one line down the window shows 1001 to 1013.
    EXPECT_EQ(cells(shown, 5, 2, 4), "1001");
    EXPECT_EQ(cells(shown, 16, 2, 4), "1012");
    EXPECT_EQ(cells(shown, 17, 2, 76),
              "1013 06/15/88 B O XYZ      200    12 3/8         2475.00   25.50     2500.50");

    TransactionFile file;
    ASSERT_TRUE(file.open_existing(testing::DATA_PATH, "IRA"));
    EXPECT_FALSE(file.contains(1014));
    EXPECT_EQ(file.last_number(), 1013);
    file.close();
    const TransactionRecord buy = testing::read_transaction("IRA", 1013);
    EXPECT_EQ(buy.side, 'B');
    EXPECT_EQ(buy.open_close, 'O');
    EXPECT_EQ(buy.quantity, 200);
    EXPECT_FLOAT_EQ(buy.entry_price, 12.375f);
    EXPECT_EQ(buy.amount, 247500u);
    EXPECT_EQ(buy.fees, 2550u);
    EXPECT_EQ(buy.total, 250050u);
    EXPECT_EQ(buy.status, 'A');
    EXPECT_FLOAT_EQ(buy.highest_price, 12.375f);  // set when first stored, kept by the change
    EXPECT_EQ(buy.price_date, MARKET);
    EXPECT_EQ(buy.trade_date, MARKET);

    // The same transactions on the other two screens (the account chosen last is offered).
    run(PortfolioMode::stop_loss_display, "<Enter><C-End><Esc><Esc>");
    EXPECT_EQ(cells(shown, 0, 21, 37), " Profit Manager - Stop Loss Analysis ");
    EXPECT_EQ(cells(shown, 17, 2, 76),
              "1013 06/15/88 B XYZ      200   12 3/8     12 3/8     12 3/8    11 1/8     H ");
    run(PortfolioMode::stop_loss_display, "<Enter><Esc><Esc>");
    EXPECT_EQ(cells(shown, 8, 2, 76),
              "1003 05/02/88 B OLD      10    20         24         30        25         S ");
    // The act column of the row that calls for action blinks; the others do not.
    ASSERT_GE(g_act_attributes.size(), 2u);
    EXPECT_GE(g_act_attributes[g_act_attributes.size() - 2].first, 0x80);
    EXPECT_LT(g_act_attributes[g_act_attributes.size() - 2].second, 0x80);
    run(PortfolioMode::current_portfolio, "<Enter><C-End><Esc><Esc>");
    EXPECT_EQ(cells(shown, 0, 21, 36), " Profit Manager - Current Portfolio ");
    // 200 x 12 3/8 - 25 = 2450 against a total of 2500: -50, roi -2, after 1 day -720.
    EXPECT_EQ(cells(shown, 17, 2, 76),
              "1013 06/15/88 B XYZ      200   12 3/8        2500.50     -50.00 -02   -720  ");
}

TEST_F(PortfolioScreenTest, ShortSaleAmountsAndWeekendDate) {
    run(PortfolioMode::enter_transaction,
        "IRA<Enter><Enter>122588SXYZ<Enter>100<Enter>12 3/825.50<Enter><Esc><Esc>");
    const TransactionRecord r = testing::read_transaction("IRA", 1000);
    EXPECT_EQ(r.trade_date, parse_date_text("12/23/88"));  // a Sunday: the Friday before
    EXPECT_EQ(r.total, 121200u);
    EXPECT_EQ(cells(shown, 5, 2, 76),
              "1000 12/23/88 S O XYZ      100    12 3/8         1237.50   25.50     1212.00");
}

TEST_F(PortfolioScreenTest, DeletingTheOnlyTransactionDeletesTheFiles) {
    run(PortfolioMode::enter_transaction,
        "IRA<Enter><Enter><Enter>BXYZ<Enter>1<Enter>5<Enter>0<Enter>1000<C-Bksp><Esc>");
    EXPECT_FALSE(home.exists("ORV/DATA/PFTIRA.IDX"));
    EXPECT_FALSE(home.exists("ORV/DATA/PFTIRA.DAT"));
    // Back at the account prompt with the list area cleared.
    EXPECT_EQ(cells(testing::scripted_keys().screens.back(), 5, 2, 76), std::string(76, ' '));
}

TEST_F(PortfolioScreenTest, EmptiedWindowKeepsTheFileAndAnAbandonedNumberIsOfferedAgain) {
    write_thirteen();  // 1000 to 1012 fill the window
    // 1013 refills the full window from itself, so deleting it empties the window while
    // 1000 to 1012 are still in the file. Then a new number is asked for, abandoned with
    // Left back to the emptied number, and asked for again.
    run(PortfolioMode::enter_transaction,
        "IRA<Enter><Enter><Enter>BXYZ<Enter>1<Enter>5<Enter>0<Enter>"
        "1013<C-Bksp>"
        "<Enter><Left><Left><Enter><Enter>BNEW<Enter>1<Enter>5<Enter>0<Enter><Esc><Esc>");
    TransactionFile file;
    ASSERT_TRUE(file.open_existing(testing::DATA_PATH, "IRA"));
    for (int n = 1000; n <= 1012; ++n) EXPECT_TRUE(file.contains(n)) << n;
    EXPECT_FALSE(file.contains(1014));
    EXPECT_EQ(file.last_number(), 1013);
    file.close();
    EXPECT_STREQ(testing::read_transaction("IRA", 1013).ticker, "NEW");
    EXPECT_EQ(cells(shown, 5, 2, 4), "1013");
}

TEST_F(PortfolioScreenTest, NumbersAfter9999TakeTheLowestFree) {
    std::vector<TransactionRecord> records(3, testing::position("05/02/88", 'B', "OLD", 10, 20, 20, 20, 20));
    testing::write_transactions("IRA", records);  // 1000, 1001, 1002
    {
        TransactionFile file;
        ASSERT_TRUE(file.open(testing::DATA_PATH, "IRA"));
        uint8_t bytes[TRANSACTION_RECORD_LENGTH] = {};
        encode_transaction(records[0], bytes);
        ASSERT_NE(file.store("9999", bytes), StoreResult::failed);
        ASSERT_TRUE(file.remove("1001"));
    }
    run(PortfolioMode::enter_transaction, "IRA<Enter><Enter><Enter>BNEW<Enter>7<Enter>3<Enter>0<Enter><Esc><Esc>");
    EXPECT_STREQ(testing::read_transaction("IRA", 1001).ticker, "NEW");
    EXPECT_STREQ(testing::read_transaction("IRA", 1000).ticker, "OLD");
    EXPECT_STREQ(testing::read_transaction("IRA", 9999).ticker, "OLD");
}

// Stores and deletes that fail, as a full or damaged disk makes them, while set.
bool g_fail_writes = false;
// Every number looked up is taken, as in an account of 9000 transactions.
bool g_all_numbers_used = false;
int failing_keyed_command(char command, char* key, int key_size, int field_count, char** record,
                          const int* offsets, const int* map, int length) {
    if (g_fail_writes && (command == 'S' || command == 'D')) return -1;
    if (g_all_numbers_used && command == 'G') return 1;
    return keyed_file_command(command, key, key_size, field_count, record, offsets, map, length);
}
void fail_writes_while_the_fees_are_entered() {
    const size_t left = testing::scripted_keys().keys.size();
    if (left == 12) g_fail_writes = true;  // before the Enter that stores 1003
    if (left == 4) g_fail_writes = false;  // the delete of 1002 has failed too
}

TEST_F(PortfolioScreenTest, FailedStoreAndDeleteAreReportedAndKeepTheNumbers) {
    std::filesystem::copy_file(std::string(TW_BUILD_DIR) + "/KLV.MSG", home.file("KLV.MSG"));
    std::vector<TransactionRecord> records(3, testing::position("05/02/88", 'B', "OLD", 10, 20, 20, 20, 20));
    testing::write_transactions("IRA", records);  // 1000 to 1002
    const std::string data = home.read_file("ORV/DATA/PFTIRA.DAT");
    set_transaction_keyed_command(failing_keyed_command);
    open_messages = true;
    on_wait = fail_writes_while_the_fees_are_entered;
    // The store of 1003 fails (x closes the message), the delete of 1002 too; the next
    // new transaction is 1003 again.
    run(PortfolioMode::enter_transaction,
        "IRA<Enter><Enter><Enter>BXYZ<Enter>1<Enter>5<Enter>"
        "0<Enter>"
        "x"
        "1002<C-Bksp>"
        "x"
        "<Enter><Esc><Esc><Esc>");
    set_transaction_keyed_command(nullptr);
    show_message(-1);
    const std::vector<std::string>& screens = testing::scripted_keys().screens;
    ASSERT_GE(screens.size(), 12u);
    // The screen of each wait, by the keys still to come.
    EXPECT_NE(screens[screens.size() - 11].find("Transaction Not Stored"), std::string::npos);
    EXPECT_NE(screens[screens.size() - 5].find("Not Deleted"), std::string::npos);
    EXPECT_EQ(cells(screens[screens.size() - 3], 21, 2, 4), "1003");
    EXPECT_EQ(home.read_file("ORV/DATA/PFTIRA.DAT"), data);
    TransactionFile file;
    ASSERT_TRUE(file.open_existing(testing::DATA_PATH, "IRA"));
    EXPECT_FALSE(file.contains(1003));
    EXPECT_TRUE(file.contains(1002));
    EXPECT_EQ(file.last_number(), 1002);
}

TEST_F(PortfolioScreenTest, ANewTransactionIsRefusedWhenEveryNumberIsTaken) {
    std::filesystem::copy_file(std::string(TW_BUILD_DIR) + "/KLV.MSG", home.file("KLV.MSG"));
    testing::write_transactions("IRA", {testing::position("05/02/88", 'B', "OLD", 10, 20, 20, 20, 20)});
    const std::string data = home.read_file("ORV/DATA/PFTIRA.DAT");
    set_transaction_keyed_command(failing_keyed_command);
    g_all_numbers_used = true;
    open_messages = true;
    // Enter on the empty number: the message, x closes it, the number is asked again.
    run(PortfolioMode::enter_transaction, "IRA<Enter><Enter>x<Esc><Esc>");
    g_all_numbers_used = false;
    set_transaction_keyed_command(nullptr);
    show_message(-1);
    const std::vector<std::string>& screens = testing::scripted_keys().screens;
    ASSERT_GE(screens.size(), 3u);
    EXPECT_NE(screens[screens.size() - 3].find("All Numbers In Use"), std::string::npos);
    EXPECT_EQ(cells(screens[screens.size() - 2], 21, 2, 76), std::string(76, ' '));
    EXPECT_NE(screens[screens.size() - 2].find("Enter number of old transaction"), std::string::npos);
    EXPECT_EQ(home.read_file("ORV/DATA/PFTIRA.DAT"), data);
}

TEST_F(PortfolioScreenTest, WithoutAnAccountListMessage23IsAllThatHappens) {
    std::filesystem::copy_file(std::string(TW_BUILD_DIR) + "/KLV.MSG", home.file("KLV.MSG"));
    ASSERT_EQ(dos_delete(account_list_base_name(testing::DATA_PATH) + ".IDX"), 0);
    open_messages = true;
    run(PortfolioMode::current_portfolio, "x");
    run_operation([] { update_portfolio(system_settings.data_path, MARKET); }, "x");
    show_message(-1);
    EXPECT_NE(testing::scripted_keys().screens.back().find("No Account List"), std::string::npos);
    EXPECT_FALSE(home.exists("ORV/DATA/ACCLIST.IDX"));
}

TEST_F(PortfolioScreenTest, UpdatePortfolioListsTheSecuritiesItProcessed) {
    testing::write_price_file("XYZ", "06/13/88", {20, 22, 23});
    testing::write_transactions("IRA", {testing::position("06/13/88", 'B', "XYZ", 10, 20, 20, 20, 20),
                                        testing::position("06/14/88", 'S', "NONE", 10, 20, 20, 20, 20)});
    // The prompt, then the operation ends by itself: the script's last key is the Enter.
    run_operation([] { update_portfolio(system_settings.data_path, MARKET); }, "IRA<Enter>");
    const std::string before = testing::scripted_keys().screens.back();
    EXPECT_EQ(cells(before, 0, 16, 46), " Update Portfolio With The Most Recent Prices ");
    EXPECT_EQ(cells(before, 1, 1, 8), "Account:");
    const std::string after = testing::screen_text();
    EXPECT_EQ(cells(after, 22, 2, 20), "XYZ      XYZ Company");
    EXPECT_EQ(cells(after, 1, 18, 10), "Retirement");
    EXPECT_FLOAT_EQ(testing::read_transaction("IRA", 1000).current_price, 23);
    EXPECT_EQ(home.read_file("COMM.ER"), "NONE not found during portfolio update.\r\n");
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

using testing::NotationScope;

// A penny stock on the three screens: decimal notation shows 0.335 where fractions show
// 5/16, right-aligned in the columns the fractions start on; a price typed with three
// decimals is kept.
TEST_F(PortfolioScreenTest, DecimalNotationShowsPennyPricesWhereFractionsShowSixteenths) {
    testing::write_transactions("IRA",
                                {testing::position("06/01/88", 'B', "PNY", 1000, 0.335f, 0.4673f, 0.5f, 0.335f)});
    const struct {
        PriceNotation notation;
        const char* entry;      // Enter Transaction, from column 36
        const char* stop_loss;  // Stop Loss Display, price to stop, from column 33
        const char* portfolio;  // Current Portfolio, price, from column 33
    } cases[] = {
        {PriceNotation::fractions, "5/16      ", "5/16       7/16       1/2       3/8   ", "5/16       "},
        {PriceNotation::decimal, "     0.335", "     0.335     0.4673       0.50    0.4175", "     0.335 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(price_notation_name(c.notation));
        NotationScope scope(c.notation);
        run(PortfolioMode::enter_transaction, "IRA<Enter><Esc><Esc>");
        EXPECT_EQ(cells(shown, 5, 36, 10), c.entry);
        run(PortfolioMode::stop_loss_display, "<Enter><Esc><Esc>");
        EXPECT_EQ(cells(shown, 5, 33, std::strlen(c.stop_loss)), c.stop_loss);
        run(PortfolioMode::current_portfolio, "<Enter><Esc><Esc>");
        EXPECT_EQ(cells(shown, 5, 33, 11), c.portfolio);
    }
    // Typed in decimal notation, a price keeps its decimals.
    NotationScope decimal(PriceNotation::decimal);
    run(PortfolioMode::enter_transaction,
        "<Enter><Enter><Enter>BPNY<Enter>100<Enter>0.4673<Enter>1<Enter><Esc><Esc>");
    EXPECT_FLOAT_EQ(testing::read_transaction("IRA", 1001).entry_price, 0.4673f);
    EXPECT_EQ(cells(shown, 6, 36, 10), "    0.4673");
}

// The four price fields of a stored transaction (entry, current, highest, lowest) as
// their bytes.
std::vector<std::string> price_bytes(int number) {
    TransactionFile file;
    uint8_t bytes[TRANSACTION_RECORD_LENGTH] = {};
    EXPECT_TRUE(file.open_existing(testing::DATA_PATH, "IRA"));
    EXPECT_TRUE(file.get(transaction_key(number), bytes));
    file.close();
    std::vector<std::string> out;
    for (int offset : {TRANSACTION_ENTRY_PRICE_OFFSET, TRANSACTION_CURRENT_PRICE_OFFSET,
                       TRANSACTION_HIGHEST_PRICE_OFFSET, TRANSACTION_LOWEST_PRICE_OFFSET})
        out.emplace_back(bytes + offset, bytes + offset + 4);
    return out;
}

// A typed price is stored as the nearest ten-thousandth of its text, where the float of
// a price above 2,048 cannot tell neighbouring ten-thousandths apart (4273.89 would be
// 4273 and 8901); a change of another field keeps the stored prices. The screens show
// the price as before.
TEST_F(PortfolioScreenTest, TypedPricesKeepTheirTenThousandths) {
    NotationScope decimal(PriceNotation::decimal);
    // 4273 is B1 10; 8900, 8902 and 8901 are C4 22, C6 22 and C5 22.
    const std::string typed = "\xB1\x10\xC4\x22", finer = "\xB1\x10\xC6\x22";
    run(PortfolioMode::enter_transaction,
        "IRA<Enter><Enter><Enter>BXYZ<Enter>10<Enter>4273.89<Enter>1<Enter>"
        "<Enter><Enter>BXYZ<Enter>10<Enter>4273.8902<Enter>1<Enter><Esc><Esc>");
    EXPECT_EQ(price_bytes(1000), std::vector<std::string>(4, typed));
    EXPECT_EQ(price_bytes(1001), std::vector<std::string>(4, finer));
    EXPECT_EQ(cells(shown, 5, 36, 10), "   4273.89");
    EXPECT_EQ(testing::read_transaction("IRA", 1000).amount, 4273890u);
    // 1001's fees changed, its price passed with Enter: every price stays as stored.
    run(PortfolioMode::enter_transaction, "<Enter>1001<Enter><Enter><Enter>10<Enter><Enter>2<Enter><Esc><Esc>");
    EXPECT_EQ(testing::read_transaction("IRA", 1001).fees, 200u);
    EXPECT_EQ(price_bytes(1001), std::vector<std::string>(4, finer));
    // The reports read the same floats as from the typed text.
    EXPECT_EQ(testing::read_transaction("IRA", 1000).entry_price, 4273.89f);
}

}  // namespace
}  // namespace tw
