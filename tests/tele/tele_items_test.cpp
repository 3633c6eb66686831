// The items of the communications program over a small inbox on the headless screen:
// which files are taken, which stay, and what goes into COMM.ER.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/dos_names.h"
#include "platform/platform.h"
#include "portfolio/transaction_file.h"
#include "storage/calendar.h"
#include "storage/records.h"
#include "storage/system_parameters.h"
#include "support/scripted_backend.h"
#include "support/temp_home.h"
#include "tele/tele.h"
#include "tui/colours.h"

namespace tw {
namespace {

struct TeleItems : ::testing::Test {
    testing::TempHome home;
    TeleCommand command;
    void start(const std::string& keys = "") {
        PlatformOptions options;
        options.backend = "headless";
        options.keys = keys;
        std::string error;
        ASSERT_EQ(platform_start(options, &error), 0) << error;
        clock_set_today({2024, 3, 20});
        clock_set_time({10, 0, 0, 0});
        reset_colours();
        dos_make_directory("C:\\DATA");
        dos_make_directory("C:\\INBOX");
        command.data_path = "C:\\DATA\\";
    }
    void TearDown() override {
        platform_stop();
        clock_use_host();
    }
};

TEST_F(TeleItems, ALargeRunReadsEachFolderOnceAndCountsItsFiles) {
    start();
    // Names in small letters: every lookup of an inbox name ignores case.
    auto fill_inbox = [&](char prefix) {
        for (int i = 0; i < 60; ++i)
            home.write_file("INBOX/" + std::string(1, prefix) + std::to_string(100 + i) + ".csv",
                            "Date,High,Low,Close\n2024-03-11,2,1,1.5\n");
    };
    fill_inbox('a');
    ASSERT_EQ(import_inbox(command, nullptr, true, false).counts.securities_added, 60);
    // Sixty more into a home of sixty: the inbox, the data folder and DONE are each read
    // once, however many files they hold.
    fill_inbox('b');
    const long reads = dos_names::folder_reads();
    const TeleResult r = import_inbox(command, nullptr, true, false);
    EXPECT_EQ(r.counts.securities_added, 60);
    EXPECT_EQ(r.counts.files_moved, 60);
    EXPECT_LE(dos_names::folder_reads() - reads, 3);
    EXPECT_EQ(security_list_tickers(command.data_path).size(), 120u);
    EXPECT_NE(platform_screen_text().find("File 60 of 60"), std::string::npos);
}

TEST_F(TeleItems, PortfolioWithoutPortfolioFilesSaysSoAndLeavesTheInbox) {
    start();
    home.write_file("INBOX/IBM.CSV", "Date,High,Low,Close\n2024-03-12,2,1,1.5\n");
    command.item = 1;
    const TeleResult r = import_portfolio(command);
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(home.read_file("COMM.ER"), "Portfolio: no portfolio files in C:\\DATA\\, nothing imported\r\n");
    EXPECT_TRUE(home.exists("INBOX/IBM.CSV"));
    EXPECT_FALSE(home.exists("DATA/IBM.DAT"));
}

TEST_F(TeleItems, PortfolioItemWithoutPortfolioFilesSaysSoOnceAndLeavesTheInbox) {
    start();
    home.write_file("INBOX/IBM.CSV", "Date,High,Low,Close\n2024-03-12,2,1,1.5\n");
    command.item = 1;
    const TeleResult r = run_tele_item(command);
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(home.read_file("COMM.ER"),
              "--- 03/20/2024 10:00:00 Portfolio ---\r\n"
              "Portfolio: no portfolio files in C:\\DATA\\, nothing imported\r\n");
    EXPECT_TRUE(home.exists("INBOX/IBM.CSV"));
    EXPECT_FALSE(home.exists("DATA/IBM.DAT"));
}

TEST_F(TeleItems, AFileWithTickersTheItemDidNotTakeStaysInTheInbox) {
    start();
    // AAA becomes known through a Complete Run of its own file.
    home.write_file("INBOX/AAA.CSV", "Date,High,Low,Close\n2024-03-11,2,1,1.5\n");
    EXPECT_TRUE(import_inbox(command, nullptr, true, false).completed);
    EXPECT_TRUE(home.exists("INBOX/DONE/AAA.CSV"));

    // Data Base takes AAA only: the mixed file keeps BBB's days for a later run.
    home.write_file("INBOX/MIXED.CSV",
                    "Symbol,Date,High,Low,Close\nAAA,2024-03-12,3,2,2.5\nBBB,2024-03-12,5,4,4.5\n");
    const std::set<std::string> listed = security_list_tickers(command.data_path);
    ASSERT_EQ(listed, std::set<std::string>{"AAA"});
    TeleResult r = import_inbox(command, &listed, false, false);
    EXPECT_EQ(r.counts.days_stored, 1);
    EXPECT_TRUE(home.exists("INBOX/MIXED.CSV"));
    EXPECT_FALSE(home.exists("DATA/BBB.DAT"));

    // The Complete Run then adds BBB, skips AAA's stored day and files the file away.
    r = import_inbox(command, nullptr, true, false);
    EXPECT_EQ(r.counts.days_stored, 1);
    EXPECT_EQ(r.counts.securities_added, 1);
    EXPECT_TRUE(home.exists("INBOX/DONE/MIXED.CSV"));
    EXPECT_FALSE(home.exists("INBOX/MIXED.CSV"));
}

TEST_F(TeleItems, EveryFileNotImportedGetsALineAndAFilesLinesComeInLineOrder) {
    start();
    home.write_file("INBOX/AAA.CSV", "Date,High,Low,Close\n2024-03-11,2,1,1.5\n");
    ASSERT_TRUE(import_inbox(command, nullptr, true, false).completed);
    std::filesystem::remove(home.file("COMM.ER"));

    // Line 3 fails a check made before the price file is opened, line 2 one made after.
    home.write_file("INBOX/LATE.CSV",
                    "Symbol,Date,High,Low,Close\nAAA,2024-03-08,2,1,1.5\nAAA,2024-03-16,2,1,1.5\n"
                    "AAA,2024-03-12,3,2,2.5\n");
    home.write_file("INBOX/PIC.BIN", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    home.write_file("INBOX/TWO.CSV",
                    "Symbol,Date,High,Low,Close\nQQQ,2024-03-12,2,1,1.5\nRRR,2024-03-12,2,1,1.5\n");
    home.write_file("INBOX/ZZZ.CSV", "Date,High,Low,Close\n2024-03-12,2,1,1.5\n");
    command.item = 0;
    const std::set<std::string> listed = security_list_tickers(command.data_path);
    const TeleResult r = import_inbox(command, &listed, false, false);
    EXPECT_EQ(r.counts.days_stored, 1);
    EXPECT_EQ(home.read_file("COMM.ER"),
              "LATE.CSV line 2: AAA 03/08/24 before first date 03/11/24\r\n"
              "LATE.CSV line 3: AAA 03/16/24 is a weekend\r\n"
              "PIC.BIN: not a text file\r\n"
              "TWO.CSV: not imported, none of its 2 tickers is in the security list\r\n"
              "ZZZ.CSV: not imported, ZZZ is not in the security list\r\n");
    EXPECT_TRUE(home.exists("INBOX/DONE/LATE.CSV"));
    for (const char* kept : {"INBOX/PIC.BIN", "INBOX/TWO.CSV", "INBOX/ZZZ.CSV"})
        EXPECT_TRUE(home.exists(kept)) << kept;
}

// Each kind of bad file and row, in each item: one line with the file name, the line
// number and the reason. (The Portfolio item imports through the same run as Data Base,
// with the held tickers as its choice.)
TEST_F(TeleItems, EveryItemLogsEachBadFileAndRowWithItsLine) {
    start();
    struct Item {
        int number;
        const char* name;
        bool only_listed, add_new, overwrite;
    } items[] = {{0, "Data Base", true, false, false},
                 {1, "Portfolio", true, false, false},
                 {2, "Complete Run", false, true, false},
                 {4, "Reload Update", true, false, true},
                 {5, "Single Security", true, true, false}};
    holiday_table.day[0] = parse_date_text("03/14/24");
    for (const Item& item : items) {
        SCOPED_TRACE(item.name);
        std::filesystem::remove_all(home.file("DATA"));
        std::filesystem::remove_all(home.file("INBOX"));
        std::filesystem::create_directories(home.file("DATA"));
        std::filesystem::create_directories(home.file("INBOX"));
        home.write_file("INBOX/AAA.CSV", "Date,High,Low,Close\n2024-03-11,2,1,1.5\n");
        command.item = 2;
        ASSERT_TRUE(import_inbox(command, nullptr, true, false).completed);
        std::filesystem::remove(home.file("COMM.ER"));

        home.write_file("INBOX/AAA.CSV", "Date,High,Low,Close\n2024-03-12,x,1,1.5\n");
        home.write_file("INBOX/HDR.CSV", "Date,High,Low,Close\n");
        home.write_file("INBOX/HOL.CSV", "Symbol,Date,High,Low,Close\nAAA,2024-03-14,2,1,1.5\n");
        home.write_file("INBOX/MULTI.CSV",
                        "Symbol,Date,High,Low,Close\nAAA,2024-03-15,2,1,1.5\nA$B,2024-03-15,2,1,1.5\n");
        home.write_file("INBOX/VOL.CSV",
                        "Symbol,Date,High,Low,Close,Volume\nAAA,2024-03-18,2,1,1.5,99999999999\n");
        command.item = item.number;
        const std::set<std::string> chosen{"AAA"};
        import_inbox(command, item.only_listed ? &chosen : nullptr, item.add_new, item.overwrite);
        EXPECT_EQ(home.read_file("COMM.ER"),
                  "AAA.CSV line 2: unreadable row\r\n"
                  "HDR.CSV line 1: a header and no rows, nothing to import\r\n"
                  "HOL.CSV line 2: AAA 03/14/24 stored, but a holiday: the analysis skips it\r\n"
                  "MULTI.CSV line 3: \"A$B\" is not a valid ticker symbol\r\n"
                  "VOL.CSV line 2: AAA 03/18/24 volume cut to 16,777,215 hundreds\r\n");
        // What was not imported stays for a look; the rest is filed away.
        for (const char* kept : {"INBOX/AAA.CSV", "INBOX/HDR.CSV"}) EXPECT_TRUE(home.exists(kept)) << kept;
        for (const char* done : {"INBOX/DONE/HOL.CSV", "INBOX/DONE/MULTI.CSV", "INBOX/DONE/VOL.CSV"})
            EXPECT_TRUE(home.exists(done)) << done;
    }
    holiday_table.day[0] = 0;
}

// A data path whose parent folder is missing cannot be made one level deep: every item
// says so in one line and leaves the inbox as it is, instead of calling the list damaged.
TEST_F(TeleItems, ADataFolderThatCannotBeMadeIsSaidAndNothingIsImported) {
    start();
    home.write_file("INBOX/AAA.CSV", "Date,High,Low,Close\n2024-03-11,2,1,1.5\n");
    command.data_path = "C:\\NOPE\\DATA\\";
    for (const int item : {0, 2, 4, 5}) {
        SCOPED_TRACE(item);
        std::filesystem::remove(home.file("COMM.ER"));
        command.item = item;
        const std::set<std::string> chosen{"AAA"};
        const TeleResult r = import_inbox(command, item == 2 ? nullptr : &chosen, item != 0, item == 4);
        EXPECT_FALSE(r.completed);
        EXPECT_EQ(r.counts.problems, 1);
        EXPECT_EQ(home.read_file("COMM.ER"), "Data folder C:\\NOPE\\DATA\\ cannot be made: nothing imported\r\n");
        EXPECT_TRUE(home.exists("INBOX/AAA.CSV"));
        EXPECT_FALSE(home.exists("NOPE"));
    }
}

// A ticker of a file of several that the list does not hold, in an item that adds none:
// named with the line of its first row and the rows it stands for.
TEST_F(TeleItems, ATickerNotListedInAFileOfSeveralIsNamedWithItsLine) {
    start();
    home.write_file("INBOX/AAA.CSV", "Date,High,Low,Close\n2024-03-11,2,1,1.5\n");
    ASSERT_TRUE(import_inbox(command, nullptr, true, false).completed);
    std::filesystem::remove(home.file("COMM.ER"));
    home.write_file("INBOX/MIX.CSV",
                    "Symbol,Date,High,Low,Close\nAAA,2024-03-12,2,1,1.5\n"
                    "NEW,2024-03-12,2,1,1.5\nNEW,2024-03-13,2,1,1.5\n");
    command.item = 0;
    import_inbox(command, nullptr, false, false);
    EXPECT_EQ(home.read_file("COMM.ER"),
              "MIX.CSV line 3: NEW is not in the security list, 2 rows not imported\r\n");
}

// What the program was asked at each key: the prompt row of every screen the scripted
// back end noted.
std::vector<std::string> prompt_rows() {
    std::vector<std::string> rows;
    for (const std::string& screen : testing::scripted_keys().screens) {
        std::string row = screen.substr(24 * 81, 80);
        const size_t a = row.find_first_not_of(' '), b = row.find_last_not_of(' ');
        rows.push_back(a == std::string::npos ? "" : row.substr(a, b - a + 1));
    }
    return rows;
}

void script(const std::vector<BiosKey>& keys) {
    testing::ScriptedKeys& s = testing::scripted_keys();
    s = testing::ScriptedKeys{};
    s.keys.assign(keys.begin(), keys.end());
    backend_install(&testing::SCRIPTED_BACKEND);
}

BiosKey typed(char c) { return {static_cast<uint8_t>(c), 0}; }
constexpr BiosKey ENTER_KEY{13, 0x1C}, ESC_KEY{27, 0x01};

TEST_F(TeleItems, ATimeThatIsNoTimeIsRefusedWithItsReason) {
    start();
    // The full field ends the edit without Enter.
    script({typed('2'), typed('5'), typed(':'), typed('9'), typed('9'), ESC_KEY});
    command.item = 3;
    EXPECT_FALSE(run_tele_item(command).completed);
    const std::vector<std::string> rows = prompt_rows();
    ASSERT_FALSE(rows.empty());
    // Asked for the Esc: the time typed is refused, and why.
    EXPECT_EQ(rows.back(), "25:99 is not a time of day (HH:MM, 00:00 to 23:59).");
}

TEST_F(TeleItems, TheExportSaysHowManyDaysWentWhere) {
    start();
    home.write_file("INBOX/AAA.CSV", "Date,High,Low,Close\n2024-03-11,2,1,1.5\n2024-03-12,3,2,2.5\n");
    ASSERT_TRUE(import_inbox(command, nullptr, true, false).completed);
    std::filesystem::remove(home.file("INBOX/DONE/AAA.CSV"));
    script({typed('E'), typed('A'), typed('A'), typed('A'), ENTER_KEY, typed('x'), ESC_KEY});
    command.item = 6;
    EXPECT_TRUE(run_tele_item(command).completed);
    const std::vector<std::string> rows = prompt_rows();
    ASSERT_GE(rows.size(), 6u);
    EXPECT_EQ(rows[5], "AAA: 2 days exported to INBOX\\AAA.CSV. Press any key.");
}

TEST_F(TeleItems, ExportNeverReplacesAFileOfTheInbox) {
    start("EAAA<Enter>x<Esc>");
    home.write_file("INBOX/AAA.CSV", "Date,High,Low,Close\n2024-03-11,2,1,1.5\n");
    ASSERT_TRUE(import_inbox(command, nullptr, true, false).completed);
    // New days for AAA wait in the inbox; an export of AAA must not overwrite them.
    const std::string waiting = "Date,High,Low,Close\n2024-03-12,3,2,2.5\n";
    home.write_file("INBOX/AAA.CSV", waiting);
    command.item = 6;
    EXPECT_TRUE(run_tele_item(command).completed);
    EXPECT_EQ(home.read_file("INBOX/AAA.CSV"), waiting);
    EXPECT_EQ(home.read_file("COMM.ER"),
              "--- 03/20/2024 10:00:00 Other Services ---\r\n"
              "AAA: export not made, AAA.CSV is already in the inbox\r\n");

    // With the name free, the export is made.
    platform_stop();
    std::filesystem::remove(home.file("INBOX/AAA.CSV"));
    start("EAAA<Enter>x<Esc>");
    EXPECT_TRUE(run_tele_item(command).completed);
    EXPECT_EQ(home.read_file("INBOX/AAA.CSV"),
              "Date,High,Low,Close,Volume\r\n2024-03-11,2.0000,1.0000,1.5000,0\r\n");
}

TEST_F(TeleItems, SingleSecurityWithNothingInTheInboxSaysSo) {
    start("ZZZ<Enter>");
    command.item = 5;
    const TeleResult r = run_tele_item(command);
    EXPECT_TRUE(r.completed);
    EXPECT_EQ(home.read_file("COMM.ER"),
              "--- 03/20/2024 10:00:00 Single Security ---\r\nZZZ: no new days in the inbox\r\n");
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

TEST_F(TeleItems, TimedRunWaitsForItsTimeAndEscCancels) {
    // Started at 10:00:00 for 10:01: the countdown runs out on the virtual clock.
    start("10:01<Enter>");
    home.write_file("INBOX/AAA.CSV", "Date,High,Low,Close\n2024-03-11,2,1,1.5\n");
    command.item = 3;
    EXPECT_TRUE(run_tele_item(command).completed);
    EXPECT_TRUE(home.exists("INBOX/DONE/AAA.CSV"));
    // The countdown ends at 10:01:00; the summary then stays up for about 3 seconds.
    const ClockTime after = clock_time_of_day();
    const int seconds = after.hour * 3600 + after.minute * 60 + after.second;
    EXPECT_GE(seconds, 10 * 3600 + 60 + 2);
    EXPECT_LE(seconds, 10 * 3600 + 60 + 4);

    // Esc during the countdown (a key typed while it runs): nothing imported, the run
    // not completed.
    platform_stop();
    start("11:00<ahead><Esc>");  // the full field ends the edit
    home.write_file("INBOX/BBB.CSV", "Date,High,Low,Close\n2024-03-11,2,1,1.5\n");
    EXPECT_FALSE(run_tele_item(command).completed);
    EXPECT_TRUE(home.exists("INBOX/BBB.CSV"));
    EXPECT_FALSE(home.exists("DATA/BBB.DAT"));
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

// The summary of a run stays on the screen for about three seconds before the hand-back;
// a key typed ahead is not taken for it but left for the main program, and script keys
// that are not yet typed travel on untouched.
TEST_F(TeleItems, SummaryStaysOnTheScreenUnlessKeysAreTypedAhead) {
    start();
    home.write_file("INBOX/AAA.CSV", "Date,High,Low,Close\n2024-03-11,2,1,1.5\n");
    command.item = 2;
    uint32_t before = clock_ticks();
    EXPECT_TRUE(run_tele_item(command).completed);
    EXPECT_GE(clock_ticks() - before, 50u);
    EXPECT_NE(platform_screen_text().find("1 file read, 1 moved to INBOX\\DONE, 1 day stored"), std::string::npos);
    EXPECT_NE(platform_screen_text().find("1 security added, 0 problems logged"), std::string::npos);

    platform_stop();
    start("<ahead>T<Down>");
    home.write_file("INBOX/BBB.CSV", "Date,High,Low,Close\n2024-03-11,2,1,1.5\n");
    before = clock_ticks();
    EXPECT_TRUE(run_tele_item(command).completed);
    EXPECT_LT(clock_ticks() - before, 5u);
    EXPECT_EQ(platform_remaining_keys(), "<ahead>T<Down>");
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

// The run's lines go below the question, each on a row of its own with nothing of an
// earlier text left in it; the ticker asked for stays in view.
TEST_F(TeleItems, RunLinesLeaveTheQuestionInViewAndNoStaleText) {
    start("AAAAAAAA<Enter>");
    home.write_file("INBOX/B.CSV", "Date,High,Low,Close\n2024-03-11,2,1,1.5\n");
    command.item = 5;
    EXPECT_TRUE(run_tele_item(command).completed);
    std::vector<std::string> rows;
    std::string text = platform_screen_text();
    for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) {
        rows.push_back(text.substr(at, nl - at));
    }
    ASSERT_EQ(rows.size(), 25u);
    auto framed = [](const std::string& inside) {
        return "\u2502" + inside + std::string(78 - inside.size(), ' ') + "\u2502";
    };
    EXPECT_EQ(rows[4], framed("  Ticker symbol: AAAAAAAA"));
    EXPECT_EQ(rows[6], framed("  Reading B.CSV"));
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

// The Portfolio item with accounts: only the tickers of active transactions are
// imported, files of other tickers stay in the inbox, and every account is brought up
// to date with the new days, which COMM.ER records.
TEST_F(TeleItems, PortfolioImportsHeldTickersAndUpdatesEveryAccount) {
    start();
    system_settings.data_path = command.data_path;
    // Tickers known to the list: HELD (in an active transaction), SOLD (only in a closed
    // one) and FREE (in no account).
    home.write_file("INBOX/SEED.CSV",
                    "Symbol,Date,High,Low,Close\nHELD,2024-03-11,21,19,20\nSOLD,2024-03-11,5,4,4.5\n"
                    "FREE,2024-03-11,5,4,4.5\n");
    ASSERT_TRUE(import_inbox(command, nullptr, true, false).completed);
    {
        char key[64];
        AccountRecord account;
        std::snprintf(key, sizeof key, "C:\\DATA\\ACCLIST");
        ASSERT_GE(account_list_command('O', key, sizeof key, account), 0);
        std::snprintf(account.code, sizeof account.code, "IRA");
        std::snprintf(key, sizeof key, "IRA");
        ASSERT_GE(account_list_command('S', key, sizeof key, account), 0);
        account_list_command('C', key, sizeof key, account);
        TransactionRecord held;
        held.trade_date = parse_date_text("03/11/24");
        held.side = 'B';
        std::snprintf(held.ticker, sizeof held.ticker, "HELD");
        held.quantity = 10;
        held.entry_price = held.current_price = held.highest_price = held.lowest_price = 20;
        held.status = 'A';
        TransactionRecord sold = held;
        std::snprintf(sold.ticker, sizeof sold.ticker, "SOLD");
        sold.status = 'C';
        TransactionFile file;
        ASSERT_TRUE(file.open(command.data_path, "IRA"));
        uint8_t bytes[TRANSACTION_RECORD_LENGTH] = {};
        encode_transaction(held, bytes);
        ASSERT_NE(file.store("1000", bytes), StoreResult::failed);
        encode_transaction(sold, bytes);
        ASSERT_NE(file.store("1001", bytes), StoreResult::failed);
    }
    home.write_file("INBOX/HELD.CSV", "Date,High,Low,Close\n2024-03-18,23,21,22\n2024-03-19,25,23,24\n");
    home.write_file("INBOX/SOLD.CSV", "Date,High,Low,Close\n2024-03-18,5,4,4.5\n");
    home.write_file("INBOX/FREE.CSV", "Date,High,Low,Close\n2024-03-18,5,4,4.5\n");
    const std::string log_before = home.read_file("COMM.ER");
    command.item = 1;
    const TeleResult r = import_portfolio(command);
    EXPECT_TRUE(r.completed);
    EXPECT_TRUE(home.exists("INBOX/DONE/HELD.CSV"));
    EXPECT_TRUE(home.exists("INBOX/SOLD.CSV"));
    EXPECT_TRUE(home.exists("INBOX/FREE.CSV"));
    TransactionFile file;
    ASSERT_TRUE(file.open_existing(command.data_path, "IRA"));
    uint8_t bytes[TRANSACTION_RECORD_LENGTH];
    ASSERT_TRUE(file.get("1000", bytes));
    TransactionRecord updated;
    decode_transaction(bytes, updated);
    EXPECT_FLOAT_EQ(updated.current_price, 24);  // the clock's today is 03/20/24
    EXPECT_FLOAT_EQ(updated.highest_price, 24);
    EXPECT_EQ(updated.price_date, parse_date_text("03/19/24"));
    // The files left in the inbox say why; then the account's update.
    EXPECT_EQ(home.read_file("COMM.ER").substr(log_before.size()),
              "FREE.CSV: not imported, FREE is not held in a portfolio\r\n"
              "SOLD.CSV: not imported, SOLD is not held in a portfolio\r\n"
              "Portfolio IRA: 1 of 1 open transactions updated, market date 03/20/24\r\n");
}

}  // namespace
}  // namespace tw
