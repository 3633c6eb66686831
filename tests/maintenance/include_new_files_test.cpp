// Include New Data Files: the security list built again from the price file headers.
#include "maintenance/include_new_files.h"

#include <gtest/gtest.h>

#include "maintenance/maintenance_fixture.h"
#include "storage/comm_log.h"
#include "support/armed_fault.h"
#include "support/fault_sweep.h"
#include "support/screen_cells.h"
#include "support/sound_home.h"

namespace tw {
namespace {

using testing::text;

class IncludeNewFiles : public testing::MaintenanceTest {
protected:
    // A price file written under another file name (as copied in from elsewhere).
    void price_file_named(const std::string& file, const char* ticker) {
        price_file(security(ticker, "01/04/88"), {});
        const std::string bytes = data_file(price_file_path("", ticker));
        dos_delete(price_file_path(data, ticker));
        home.write_file("ORV/DATA/" + file, bytes);
    }
    // A valid header whose ticker bytes are replaced.
    void price_file_with_ticker_bytes(const std::string& file, const std::string& ticker_bytes) {
        price_file_named(file, "ZZZ");
        std::string bytes = data_file(file);
        bytes.replace(0, 8, (ticker_bytes + std::string(8, '\0')).substr(0, 8));
        home.write_file("ORV/DATA/" + file, bytes);
    }
};

TEST_F(IncludeNewFiles, ListIsBuiltFromTheHeaders) {
    list({security("GONE", "01/04/88")});             // the old list holds a security without a file
    price_file_named("OLD.DAT", "NEWT");              // takes its ticker's name
    price_file_named("DUP.DAT", "IBM");               // IBM.DAT is taken: left out
    price_file_with_ticker_bytes("BAD.DAT", "../X");  // no file name: left out
    price_file(security("IBM", "01/04/88"), {});
    ASSERT_EQ(update_price_header(data + "IBM", price_header_of(security("IBM", "01/04/88", 'I'))), 0);
    price_file(security("CON", "01/04/88"), {});                   // CONXX.DAT keeps its name
    home.write_file("ORV/DATA/NOTES.DAT", std::string(600, 'x'));  // no marker: ignored

    start("");
    EXPECT_EQ(include_new_data_files(data), 3);
    EXPECT_EQ(listed_tickers(), (std::vector<std::string>{"CON", "IBM", "NEWT"}));
    SecurityRecord r;
    ASSERT_TRUE(listed("IBM", r));
    EXPECT_STREQ(r.status, "I");
    EXPECT_STREQ(r.market, "NY");
    EXPECT_STREQ(r.first_date, "01/04/88");
    EXPECT_TRUE(data_exists("NEWT.DAT"));
    EXPECT_FALSE(data_exists("OLD.DAT"));
    EXPECT_TRUE(data_exists("CONXX.DAT"));
    EXPECT_TRUE(data_exists("DUP.DAT"));
    EXPECT_FALSE(data_exists("~SECLIST.DAT"));
    // One line for each file left out, naming it.
    const std::string log = home.read_file(COMM_LOG_FILE);
    EXPECT_NE(log.find("BAD.DAT"), std::string::npos) << log;
    EXPECT_NE(log.find("DUP.DAT"), std::string::npos) << log;
    EXPECT_EQ(log.find("NOTES.DAT"), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2);
    // Each file on the next row, in the order found; the title on the frame.
    EXPECT_EQ(text(0, 26, 24), " Include New Data Files ");
    EXPECT_EQ(text(3, 1, 3), "CON");
    EXPECT_EQ(text(4, 1, 3), "IBM");
    EXPECT_EQ(text(4, 66, 1), "I");
    EXPECT_EQ(text(5, 1, 4), "NEWT");
}

TEST_F(IncludeNewFiles, CodesKeepOnlyTheirLeadingCapitals) {
    price_file(security("IBM", "01/04/88"), {});
    std::string bytes = data_file("IBM.DAT");
    bytes[44] = '7';             // type
    bytes.replace(45, 2, "N1");  // market
    bytes.replace(56, 2, "dJ");  // group
    home.write_file("ORV/DATA/IBM.DAT", bytes);
    start("");
    EXPECT_EQ(include_new_data_files(data), 1);
    SecurityRecord r;
    ASSERT_TRUE(listed("IBM", r));
    EXPECT_STREQ(r.type, "");
    EXPECT_STREQ(r.market, "N");
    EXPECT_STREQ(r.group, "");
    EXPECT_STREQ(r.options, "Y");
}

// Header texts and file names come from outside: no control byte of theirs reaches the
// list, the screen or the communication log (an ESC sequence there could write to the
// terminal's clipboard, a line break split a log line).
TEST_F(IncludeNewFiles, ControlBytesOfHeadersAndFileNamesGoNoFurther) {
    price_file(security("IBM", "01/04/88"), {});
    std::string bytes = data_file("IBM.DAT");
    const std::string name =
        "Evil\x1b]52;c;aGk=\x07"
        "Co\r\n\x1b[2J";
    bytes.replace(8, 36, (name + std::string(36, '\0')).substr(0, 36));
    bytes[59] = '\x1b';  // status
    home.write_file("ORV/DATA/IBM.DAT", bytes);
    price_file_with_ticker_bytes("A\x1b[1mB\nC.DAT", "BAD TICK");
    start("");
    EXPECT_EQ(include_new_data_files(data), 1);
    SecurityRecord r;
    ASSERT_TRUE(listed("IBM", r));
    EXPECT_STREQ(r.name, "Evil]52;c;aGk=Co[2J");
    EXPECT_STREQ(r.status, "");
    EXPECT_EQ(text(3, 11, 20), "Evil]52;c;aGk=Co[2J ");
    const std::string log = home.read_file(COMM_LOG_FILE);
    EXPECT_NE(log.find("A?[1MB?C.DAT: the ticker of its header"), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    for (char c : log) EXPECT_TRUE(c == '\r' || c == '\n' || (c >= 32 && c < 127)) << int(c);
}

TEST_F(IncludeNewFiles, ATickerInSmallLettersIsListedInCapitals) {
    price_file_with_ticker_bytes("OLD.DAT", "ibm");
    start("");
    EXPECT_EQ(include_new_data_files(data), 1);
    EXPECT_EQ(listed_tickers(), std::vector<std::string>{"IBM"});
    EXPECT_TRUE(data_exists("IBM.DAT"));
}

TEST_F(IncludeNewFiles, ManyFilesScrollTheWindow) {
    for (int i = 0; i < 17; ++i) price_file(security(("T" + std::to_string(10 + i)).c_str(), "01/04/88"), {});
    start("");
    EXPECT_EQ(include_new_data_files(data), 17);
    EXPECT_EQ(text(3, 1, 3), "T12");
    EXPECT_EQ(text(17, 1, 3), "T26");
    EXPECT_EQ(text(17, 48, 1), "\xB3");
}

TEST_F(IncludeNewFiles, AFailedRebuildKeepsTheOldList) {
    list({security("OLD1", "01/04/88")});
    price_file(security("IBM", "01/04/88"), {});
    price_file_named("AAA.DAT", "NEWT");  // found first: renamed before the list fails
    const std::string idx = data_file("SECLIST.IDX"), dat = data_file("SECLIST.DAT");
    start("<Esc>");
    DosFault full;
    full.kind = DosFaultKind::disk_full;
    full.path_contains = "~SECLIST";
    {
        // The writes of making the new pair go through; the first store fails.
        full.after = 1L << 30;
        testing::ArmedFault counting(full);
        ASSERT_TRUE(open_keyed_list(data + "~SECLIST"));
        close_keyed_list();
        full.after = dos_fault_calls_seen();
    }
    {
        testing::ArmedFault fault(full);
        EXPECT_EQ(include_new_data_files(data), -1);
    }
    EXPECT_EQ(data_file("SECLIST.IDX"), idx);
    EXPECT_EQ(data_file("SECLIST.DAT"), dat);
    EXPECT_EQ(listed_tickers(), std::vector<std::string>{"OLD1"});
    EXPECT_TRUE(data_exists("AAA.DAT"));  // its rename was taken back
    EXPECT_FALSE(data_exists("NEWT.DAT"));
}

TEST_F(IncludeNewFiles, TheNewListGoesInPlaceAsOneWhateverStopsIt) {
    // The old list and the price files disagree: CONE is listed, the files hold other
    // securities, and one file takes its ticker's name with the new list.
    list({security("CONE", "01/04/88"), security("OLD1", "01/04/88")});
    price_file(security("CON", "01/04/88"), {});
    price_file(security("NVDA", "01/04/88"), {});
    price_file_named("AAA.DAT", "NEWT");
    std::string keys;  // one for each notice a failed run shows
    for (int i = 0; i < 600; ++i) keys += "<Enter>";
    start(keys);
    const testing::FolderSnapshot snapshot(home.file("ORV/DATA"));
    auto state = [&] {
        // Every key with the ticker its record holds, and the price files there.
        std::map<std::string, std::string> keys = testing::pair_keys(data + "SECLIST", 128, 8);
        for (const char* file : {"AAA.DAT", "NEWT.DAT"})
            if (data_exists(file)) keys[file] = "";
        return keys;
    };
    snapshot.restore();
    const auto before = state();
    testing::Sweep sweep;
    sweep.reset = [&] {
        close_keyed_list();
        snapshot.restore();
    };
    sweep.operation = [&] {
        const int listed = include_new_data_files(data);
        return listed == 3 || listed == -2;  // -2: put off to the next start, and said so
    };
    std::map<std::string, std::string> after;
    sweep.check = [&](const testing::SweepRun& run, bool reported) {
        testing::restart_and_check(data);
        const auto now = state();
        if (run.undisturbed()) after = now;
        for (const auto& [key, record] : now) {
            if (!key.ends_with(".DAT")) {
                EXPECT_EQ(std::string(record.c_str()), key) << "a key reads another's record";
            }
        }
        if (run.fault != testing::SweepFault::stop && !reported) {
            EXPECT_EQ(now, before);
        } else if (reported) {
            EXPECT_EQ(now, after);
        } else {
            EXPECT_TRUE(now == before || now == after);
        }
    };
    EXPECT_GT(testing::sweep_every_change(sweep, {testing::SweepFault::stop, testing::SweepFault::fail_once,
                                                  testing::SweepFault::fail_on}),
              10);
    EXPECT_EQ(after.count("NEWT.DAT"), 1u);
    EXPECT_EQ(after.count("CON"), 1u);
}

}  // namespace
}  // namespace tw
