// A Complete Run of tele.exe over an inbox of many new files and a few awkward ones, with
// one job and with eight: the home's files, the communication log and the last screen
// come out byte for byte the same.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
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

// `rows` weekdays of prices up to 12/18/2026, one file's text.
std::string prices(int seed, int rows, const std::string& symbol = "") {
    std::vector<std::string> days;
    // 12/18/2026 is a Friday; walk back over weekdays.
    int y = 2026, m = 12, d = 18, weekday = 4;
    static const int LENGTHS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    while (static_cast<int>(days.size()) < rows) {
        if (weekday < 5) {
            char t[32];
            std::snprintf(t, sizeof t, "%04d-%02d-%02d", y, m, d);
            days.insert(days.begin(), t);
        }
        weekday = (weekday + 6) % 7;
        if (--d == 0) {
            if (--m == 0) {
                m = 12;
                --y;
            }
            d = LENGTHS[m - 1] + (m == 2 && y % 4 == 0 ? 1 : 0);
        }
    }
    std::string csv = symbol.empty() ? "Date,Open,High,Low,Close,Volume\n"
                                     : "Symbol,Date,Open,High,Low,Close,Volume\n";
    double price = 10 + seed % 90;
    for (size_t i = 0; i < days.size(); ++i) {
        price = price * (1 + ((seed * 7 + static_cast<int>(i) * 13) % 21 - 10) / 1000.0);
        char line[160];
        std::snprintf(line, sizeof line, "%s%s%s,%.4f,%.4f,%.4f,%.4f,%d\n", symbol.c_str(),
                      symbol.empty() ? "" : ",", days[i].c_str(), price, price * 1.01, price * 0.99, price,
                      1000 + seed * 37 + static_cast<int>(i));
        csv += line;
    }
    return csv;
}

// Every file under a folder, by its path below it.
std::map<std::string, std::string> files_under(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) files[fs::relative(e.path(), folder).string()] = read_host_file(e.path());
    return files;
}

TEST(ImportJobs, ACompleteRunIsTheSameWithOneJobAndWithEight) {
    TempDir dir("twimport-jobs");
    // tele.exe from a folder of its own: its hand-back finds no trendwright, and it ends
    // there with code 1.
    fs::create_directories(dir.path / "bin");
    fs::copy_file(BUILD / "tele.exe", dir.path / "bin/tele.exe");
    const fs::path program = dir.path / "bin/tele.exe";
    const std::string command = "DS 2 3 A 555-0100 1 1200 C:\\ORV\\DATA\\ \"x\"";
    auto run = [&](const fs::path& home, const std::string& jobs, const fs::path& dump) {
        return run_program(
            program, {"--home", home.string(), "--backend", "headless", "--today", "12/19/2026", "--time",
                      "10:00:00", "--keys", "<ahead>x", "--jobs", jobs, "--screen-dump", dump.string(), command});
    };

    // A home that already holds three securities.
    const fs::path base = dir.path / "base";
    fs::create_directories(base / "ORV/DATA");
    fs::create_directories(base / "INBOX");
    for (const char* t : {"AAA", "BBB", "CCC"})
        write_host_file(base / "INBOX" / (std::string(t) + ".csv"), prices(t[0], 40));
    ASSERT_EQ(run(base, "1", dir.path / "base.txt").code, 1);
    ASSERT_TRUE(fs::exists(base / "ORV/DATA/BBB.DAT"));

    // Many new files, and between them files that end a batch or must go on their own:
    // new days for a stored security, a file naming a ticker whose own file comes earlier
    // (and CONXX after CON: one price file name), tickers of a file with a Symbol column,
    // problem rows, an empty file and a file that is no text.
    std::map<std::string, std::string> inbox;
    for (int i = 0; i < 700; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "N%04d.csv", i);
        inbox[name] = prices(i, 30 + i % 200);
    }
    inbox["AAA.csv"] = prices('A', 45);
    inbox["N0100x.csv"] = prices(5, 20, "N0100") + prices(6, 20, "NEWA") + prices(7, 3, "BBB");
    inbox["N0300.csv"] +=
        "2026-12-19,1,2,1,1.5,100\n2026-12-20,1,2,1,1.5,100\nnot a row\n2026-12-17,1,0.5,1,1,5\n";
    inbox["N0400.csv"] = prices(9, 12) + "2026-12-18,5,6,4,5,99999999999\n";
    inbox["N0500.csv"] = "";
    inbox["N0600.csv"] = std::string("\x01\x02\x00\x03", 4) + "binary";
    inbox["CON.csv"] = prices(11, 5);
    inbox["CONXX.csv"] = prices(12, 5);

    std::vector<std::map<std::string, std::string>> homes;
    std::vector<std::string> screens;
    for (const char* jobs : {"1", "8"}) {
        SCOPED_TRACE(jobs);
        const fs::path home = dir.path / (std::string("home-") + jobs);
        fs::copy(base, home, fs::copy_options::recursive);
        for (const auto& [name, text] : inbox) write_host_file(home / "INBOX" / name, text);
        const fs::path dump = dir.path / (std::string("screen-") + jobs + ".txt");
        const RunResult r = run(home, jobs, dump);
        EXPECT_EQ(r.code, 1) << r.err;
        homes.push_back(files_under(home));
        screens.push_back(read_host_file(dump));
    }
    homes[0].erase("TW.LCK");
    homes[1].erase("TW.LCK");
    const std::string& log = homes[0]["COMM.ER"];
    // The run did what it was given: the new files, their problems, the security lists.
    EXPECT_TRUE(homes[0].count("ORV/DATA/N0699.DAT"));
    EXPECT_TRUE(homes[0].count("ORV/DATA/NEWA.DAT"));
    EXPECT_TRUE(homes[0].count("INBOX/DONE/N0699.CSV"));
    EXPECT_NE(log.find("N0300.CSV line"), std::string::npos) << log;
    EXPECT_NE(log.find("volume cut"), std::string::npos) << log;
    EXPECT_NE(log.find("CONXX not added"), std::string::npos) << log;
    EXPECT_NE(screens[0].find("securities added"), std::string::npos) << screens[0];
    EXPECT_EQ(homes[0].size(), homes[1].size());
    for (const auto& [name, bytes] : homes[0]) {
        ASSERT_TRUE(homes[1].count(name)) << name;
        EXPECT_TRUE(homes[1][name] == bytes) << name << " differs";
    }
    EXPECT_EQ(screens[0], screens[1]);
    // No work file is left.
    for (const auto& [name, bytes] : homes[1]) EXPECT_EQ(name.find(".TMP"), std::string::npos) << name;
}

}  // namespace
