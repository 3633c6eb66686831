// The whole Telephone Update round trip on the headless back end: trendwright hands over
// to tele.exe, which imports the inbox, logs the broken rows in COMM.ER and starts
// trendwright again, where Display Communication Messages lists the logged lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/host_run.h"

namespace fs = std::filesystem;
using tw::testing::read_host_file;
using tw::testing::run_program;
using tw::testing::RunResult;
using tw::testing::TempDir;
using tw::testing::write_host_file;

namespace {

const fs::path BUILD = TW_BUILD_DIR;

// The price file's header dates (first at 47, last at 49) as day numbers.
std::pair<int, int> header_dates(const fs::path& file) {
    const std::string b = read_host_file(file);
    if (b.size() < 512) return {0, 0};
    auto s16 = [&](size_t a) {
        return static_cast<int16_t>(static_cast<uint8_t>(b[a]) | static_cast<uint8_t>(b[a + 1]) << 8);
    };
    return {s16(47), s16(49)};
}

int day_number(int y, int m, int d) {  // day 1 = 1 January 1980
    const int a = (m - 14) / 12;
    return d - 32075 + 1461 * (y + 4800 + a) / 4 + 367 * (m - 2 - 12 * a) / 12 - 3 * ((y + 4900 + a) / 100) / 4 -
           2444239;
}

TEST(TeleRoundTrip, CompleteRunImportsLogsAndComesBack) {
    ASSERT_TRUE(fs::exists(BUILD / "tele.exe")) << "tele.exe is built beside trendwright";
    TempDir home;
    const std::string h = home.path.string();
    // The demo home: parameters with placeholder settings, 50 securities up to 12/17/26
    // and the inbox files of 12/18/26.
    const RunResult demo = run_program(BUILD / "trendwright", {"--demo", "--home", h, "--backend", "headless",
                                                               "--today", "12/19/2026", "--keys", "<Esc>"});
    ASSERT_EQ(demo.code, 0) << demo.err;
    ASSERT_TRUE(fs::exists(home.path / "ORV/DATA/ALDN.DAT"));
    const auto before = header_dates(home.path / "ORV/DATA/ALDN.DAT");
    EXPECT_EQ(before.second, day_number(2026, 12, 17));
    const std::string log_before = read_host_file(home.path / "COMM.ER");

    fs::create_directories(home.path / "INBOX");
    // A new ticker with a name column, a known one with three new days, a broken file.
    write_host_file(home.path / "INBOX/newco.csv",
                    "Date,Name,Open,High,Low,Close,Adj Close,Volume\n"
                    "2026-12-21,New Company,10,10.5,9.75,10.25,10.25,150000\n"
                    "2026-12-22,New Company,10.25,11,10,10.75,10.75,260000\n"
                    "2026-12-23,New Company,10.75,11.25,10.5,11,11,90000\n");
    write_host_file(home.path / "INBOX/ALDN.CSV",
                    "Date;Open;High;Low;Close;Volume\n"
                    "12/21/2026;50;51,5;49;50,5;1000000\n"
                    "12/22/2026;50,5;52;50;51,75;1200000\n"
                    "12/23/2026;51,75;53;51;52,5;1100000\n");
    write_host_file(home.path / "INBOX/BROKEN.CSV",
                    "Date,Open,High,Low,Close,Volume\n"
                    "not a row at all\n"
                    "2026-12-19,1,2,1,1.5,100\n"
                    "2026-12-21,1,1,2,1.5,100\n");

    // From the menu: Telephone Update, Complete Run; after the way back, Esc out of the
    // pull-down, File Maintenance, Display Communication Messages.
    const fs::path dump = home.path / "screen.txt";
    const RunResult r = run_program(BUILD / "trendwright",
                                    {"--home", h, "--backend", "headless", "--today", "12/23/2026", "--time",
                                     "18:05:00", "--keys", "TC<Esc>FD", "--screen-dump", dump.string()});
    EXPECT_EQ(r.code, 3) << r.err;  // the script ran out on the messages screen

    // Imported: the new ticker has its file and list entry, the known one its new days.
    ASSERT_TRUE(fs::exists(home.path / "ORV/DATA/NEWCO.DAT"));
    const auto newco = header_dates(home.path / "ORV/DATA/NEWCO.DAT");
    EXPECT_EQ(newco.first, day_number(2026, 12, 21));
    EXPECT_EQ(newco.second, day_number(2026, 12, 23));
    EXPECT_NE(read_host_file(home.path / "ORV/DATA/NEWCO.DAT").find("New Company"), std::string::npos);
    EXPECT_NE(read_host_file(home.path / "ORV/DATA/SECLIST.DAT").find("NEWCO"), std::string::npos);
    EXPECT_EQ(header_dates(home.path / "ORV/DATA/ALDN.DAT").second, day_number(2026, 12, 23));
    // Imported files moved to INBOX/DONE; the file with nothing usable stays.
    EXPECT_TRUE(fs::exists(home.path / "INBOX/DONE/NEWCO.CSV") || fs::exists(home.path / "INBOX/DONE/newco.csv"));
    EXPECT_TRUE(fs::exists(home.path / "INBOX/DONE/ALDN.CSV"));
    EXPECT_TRUE(fs::exists(home.path / "INBOX/BROKEN.CSV"));

    // COMM.ER: the old lines, the run's own line, then one line per problem of the
    // broken file.
    const std::string log = read_host_file(home.path / "COMM.ER");
    ASSERT_EQ(log.compare(0, log_before.size(), log_before), 0);
    const std::string added = log.substr(log_before.size());
    EXPECT_EQ(added,
              "--- 12/23/2026 18:05:00 Complete Run ---\r\n"
              "BROKEN.CSV line 2: unreadable row\r\n"
              "BROKEN.CSV line 3: BROKEN 12/19/26 is a weekend\r\n"
              "BROKEN.CSV line 4: BROKEN 12/21/26 prices do not make a day\r\n"
              "BROKEN.CSV: BROKEN has no usable days\r\n");

    // After a completed run, the expert analysis and the action list were printed.
    std::string printed;
    if (fs::is_directory(home.path / "PRINT")) {
        for (const auto& e : fs::directory_iterator(home.path / "PRINT")) printed += read_host_file(e.path());
    }
    EXPECT_NE(printed.find("Expert Analysis Report"), std::string::npos);
    EXPECT_NE(printed.find("Action List"), std::string::npos);

    // Back in trendwright, the messages screen lists them.
    const std::string screen = read_host_file(dump);
    EXPECT_NE(screen.find("Messages"), std::string::npos) << screen;
    EXPECT_NE(screen.find("BROKEN.CSV line 4: BROKEN 12/21/26 prices do not make a day"), std::string::npos)
        << screen;
    EXPECT_NE(screen.find("List complete, press any key."), std::string::npos) << screen;
}

TEST(TeleRoundTrip, UnusableCommandTextIsLoggedAndHandsBackCancelled) {
    TempDir home;
    const std::string h = home.path.string();
    const RunResult demo = run_program(BUILD / "trendwright", {"--demo", "--home", h, "--backend", "headless",
                                                               "--today", "12/19/2026", "--keys", "<Esc>"});
    ASSERT_EQ(demo.code, 0) << demo.err;
    fs::remove(home.path / "COMM.ER");
    // tele.exe started by hand with a data path that leaves the home: nothing imported,
    // one log line, and trendwright comes back on the Telephone Update pull-down.
    const fs::path dump = home.path / "screen.txt";
    const RunResult r = run_program(
        BUILD / "tele.exe", {"--home", h, "--backend", "headless", "--today", "12/19/2026", "--time", "07:00:00",
                             "--screen-dump", dump.string(), "DS 2 3 A x 0 1200 C:\\..\\..\\ \"x\""});
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_EQ(read_host_file(home.path / "COMM.ER"),
              "--- 12/19/2026 07:00:00 command text not usable ---\r\n"
              "tele.exe: command text not usable (data path not usable)\r\n");
    EXPECT_NE(read_host_file(dump).find("Data Base"), std::string::npos);
}

}  // namespace

namespace {

TEST(TeleRoundTrip, TheDemoInboxBringsInTodaysDayAtOnce) {
    TempDir home;
    const std::string h = home.path.string();
    const std::vector<std::string> monday{"--home",     h,        "--backend", "headless", "--today",
                                          "12/21/2026", "--time", "18:00:00"};
    std::vector<std::string> args = monday;
    args.insert(args.end(), {"--demo", "--keys", "<Esc>"});
    ASSERT_EQ(run_program(BUILD / "trendwright", args).code, 0);
    const std::string log_before = read_host_file(home.path / "COMM.ER");
    // A new demo home's log holds no run it did not make.
    EXPECT_EQ(log_before, "");
    // The data end on the Friday; the inbox holds Monday's day in four files.
    const char* const securities[] = {"ALDN", "BRKW", "CALV", "INDU", "ZEPH"};
    for (const char* s : securities) {
        EXPECT_EQ(header_dates(home.path / "ORV/DATA" / (std::string(s) + ".DAT")).second,
                  day_number(2026, 12, 18))
            << s;
    }
    int files = 0;
    for (const auto& e : fs::directory_iterator(home.path / "INBOX")) files += e.is_regular_file();
    EXPECT_EQ(files, 4);

    // Telephone Update, Complete Run: every file comes in, nothing is logged beside the
    // run's own line, and the unattended reports are of Monday.
    args = monday;
    args.insert(args.end(), {"--keys", "TC<Esc>"});
    EXPECT_EQ(run_program(BUILD / "trendwright", args).code, 3);
    for (const char* s : securities) {
        EXPECT_EQ(header_dates(home.path / "ORV/DATA" / (std::string(s) + ".DAT")).second,
                  day_number(2026, 12, 21))
            << s;
    }
    files = 0;
    for (const auto& e : fs::directory_iterator(home.path / "INBOX")) files += e.is_regular_file();
    EXPECT_EQ(files, 0);
    EXPECT_EQ(read_host_file(home.path / "COMM.ER"), log_before + "--- 12/21/2026 18:00:00 Complete Run ---\r\n");
    std::string printed;
    for (const auto& e : fs::directory_iterator(home.path / "PRINT")) printed += read_host_file(e.path());
    EXPECT_NE(printed.find("12/21/26"), std::string::npos);
}

}  // namespace
