// The communications program in a home that someone else could have prepared: FIFOs and
// symbolic links in the inbox and the data folder never block a run or send a write out
// of the home, and each refusal is logged.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "storage/price_file.h"
#include "support/headless_screen.h"
#include "support/host_run.h"
#include "support/temp_home.h"
#include "tele/tele.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

// A temporary home is filled with price files and with a FIFO, a link or a half-finished import,
// then the inbox import or a whole menu item runs over it. The outcome is judged from three sides:
// the returned counts, what lies in the home and the separate outside folder afterwards, and the
// exact text of COMM.ER. Calling import_inbox directly logs just the problem lines, while
// run_tele_item puts a dated heading above them. The shared day is a Monday before the fixed clock
// date, so the date itself gives no cause for refusal.
const char* const DAY_FILE = "Date,High,Low,Close\n2024-03-11,2,1,1.5\n";

struct HostileHome : ::testing::Test {
    testing::TempHome home;
    testing::TempDir outside{"twoutside"};
    TeleCommand command;
    void SetUp() override { run_with_keys(""); }
    // Keys are handed over when the platform starts, so a test that needs typed input stops the
    // platform and calls this again. The home survives that, as create_directories accepts folders
    // that already exist.
    void run_with_keys(const std::string& keys) {
        testing::start_headless(keys);
        clock_set_today({2024, 3, 20});
        fs::create_directories(home.file("DATA"));
        fs::create_directories(home.file("INBOX"));
        command.data_path = "C:\\DATA\\";
    }
    void TearDown() override {
        platform_stop();
        clock_use_host();
    }
    bool outside_empty() const { return fs::is_empty(outside.path); }
};

TEST_F(HostileHome, AFifoInTheInboxIsLoggedAndTheNextFileImported) {
    // Opening a FIFO for reading waits for a writer, and none ever comes here. Its name sorts
    // ahead of BBB.CSV, so the import of the second file shows that the run got past it.
    ASSERT_EQ(::mkfifo(home.file("INBOX/AAA.CSV").c_str(), 0600), 0);
    home.write_file("INBOX/BBB.CSV", DAY_FILE);
    const TeleResult r = import_inbox(command, nullptr, true, false);
    EXPECT_TRUE(r.completed);
    EXPECT_EQ(home.read_file("COMM.ER"), "AAA.CSV: not a plain file, left alone\r\n");
    EXPECT_TRUE(home.exists("INBOX/DONE/BBB.CSV"));
    EXPECT_TRUE(fs::is_fifo(home.file("INBOX/AAA.CSV")));
}

// Inbox files named with control bytes: each gets its one log line with "?" in their
// place, never the bytes themselves (an ESC sequence would reach the
// terminal of whoever lists the log, a line break would split the line).
TEST_F(HostileHome, FileNamesWithControlBytesAreLoggedPrintable) {
    for (const char* name : {"A\x1b]52;c;aGk=\x07.CSV", "B\aC.CSV", "C\nD.CSV", "\x1b[2J.CSV"})
        home.write_file(std::string("INBOX/") + name, DAY_FILE);
    const TeleResult r = import_inbox(command, nullptr, true, false);
    EXPECT_TRUE(r.completed);
    const std::string log = home.read_file("COMM.ER");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 4) << log;
    for (const char* shown : {"A?]52;C;AGK=?.CSV", "B?C.CSV", "C?D.CSV", "?[2J.CSV"})
        EXPECT_NE(log.find(shown), std::string::npos) << shown << "\n" << log;
    for (char c : log) EXPECT_TRUE(c == '\r' || c == '\n' || (c >= 32 && c < 127)) << int(c);
}

TEST_F(HostileHome, ALinkedDoneFolderMovesNothingOutOfTheHome) {
    fs::create_directory_symlink(outside.path, home.file("INBOX/DONE"));
    home.write_file("INBOX/BBB.CSV", DAY_FILE);
    const TeleResult r = import_inbox(command, nullptr, true, false);
    // The day still counts as stored: a refused move affects where the file ends up, not the
    // import of its prices.
    EXPECT_EQ(r.counts.days_stored, 1);
    EXPECT_TRUE(home.exists("INBOX/BBB.CSV"));
    EXPECT_TRUE(outside_empty());
    EXPECT_EQ(home.read_file("COMM.ER"), "INBOX\\DONE is a symbolic link: imported files stay in the inbox\r\n");
}

TEST_F(HostileHome, ADanglingLinkInTheDataFolderGetsNoPriceFile) {
    // The target does not exist, so a check that follows the link finds the name free, and an
    // ordinary create would then make the file outside.
    fs::create_symlink(outside.path / "NEWT.DAT", home.file("DATA/NEWT.DAT"));
    home.write_file("INBOX/NEWT.CSV", DAY_FILE);
    import_inbox(command, nullptr, true, false);
    EXPECT_TRUE(outside_empty());
    EXPECT_EQ(home.read_file("COMM.ER"), "NEWT.CSV: NEWT price file cannot be created\r\n");
}

TEST_F(HostileHome, TheExportWritesNoFileThroughALink) {
    home.write_file("INBOX/AAA.CSV", DAY_FILE);
    // This import gives AAA a day to export and moves AAA.CSV to DONE, which frees the name for
    // the link.
    ASSERT_EQ(import_inbox(command, nullptr, true, false).counts.days_stored, 1);
    fs::create_symlink(outside.path / "planted", home.file("INBOX/AAA.CSV"));
    platform_stop();
    run_with_keys("EAAA<Enter>x<Esc>");
    command.item = 6;
    EXPECT_TRUE(run_tele_item(command).completed);
    EXPECT_TRUE(outside_empty());
    EXPECT_EQ(home.read_file("COMM.ER"),
              "--- 03/20/2024 10:00:00 Other Services ---\r\nAAA: export could not be written\r\n");
}

TEST_F(HostileHome, ACsvFileLinkedIntoTheInboxIsStillRead) {
    testing::write_host_file(outside.path / "mine.csv", DAY_FILE);
    fs::create_symlink(outside.path / "mine.csv", home.file("INBOX/CCC.CSV"));
    EXPECT_EQ(import_inbox(command, nullptr, true, false).counts.days_stored, 1);
    EXPECT_EQ(testing::read_host_file(outside.path / "mine.csv"), DAY_FILE);
}

TEST_F(HostileHome, APriceFileLeftWithoutItsEntryIsListedBeforeAnyItemChoosesItsTickers) {
    // A Complete Run lists AAA; a later one made NEWT.DAT and was stopped before its entry.
    home.write_file("INBOX/AAA.CSV", DAY_FILE);
    ASSERT_EQ(import_inbox(command, nullptr, true, false).counts.securities_added, 1);
    const int h = create_price_file("C:\\DATA\\", "NEWT", "New Times", 16000, 'S', "", "", 'N');
    ASSERT_GE(h, 0);
    ASSERT_EQ(flush_price_file(h), 0);
    std::filesystem::remove(home.file("COMM.ER"));
    // Data Base takes only listed tickers: NEWT is listed first, so its new days come in.
    home.write_file("INBOX/NEWT.CSV", "Date,High,Low,Close\n2024-03-12,2,1,1.5\n");
    command.item = 0;
    // AAA.CSV went to DONE earlier, so the one stored day is NEWT's and the one added security is
    // its restored list entry.
    const TeleResult r = run_tele_item(command);
    EXPECT_EQ(r.counts.days_stored, 1);
    EXPECT_EQ(r.counts.securities_added, 1);
    EXPECT_EQ(home.read_file("COMM.ER"),
              "--- 03/20/2024 10:00:00 Data Base ---\r\n"
              "NEWT: price file without a list entry (an import that was stopped), entry added\r\n");
}

}  // namespace
}  // namespace tw
