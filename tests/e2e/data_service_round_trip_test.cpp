// The data update with a data service, as a user runs it: trendwright hands over to
// tele.exe, which downloads the missing days of every active security over HTTPS from a
// local service (the address template from TW_DATA_URL, the CA file from the home's
// settings), imports them and starts trendwright again. The key goes to the service and
// nowhere else: not into a process's arguments, the log, the screen or a print job.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "storage/calendar.h"
#include "support/data_server.h"
#include "support/host_run.h"
#include "support/required_tool.h"

namespace fs = std::filesystem;
using tw::testing::read_host_file;
using tw::testing::run_program;
using tw::testing::RunResult;
using tw::testing::TempDir;
using tw::testing::write_host_file;

namespace {

const fs::path BUILD = TW_BUILD_DIR;

// The demo home with the prices up to 12/17/26, without the inbox files of 12/18/26,
// which would stand in for the downloads.
bool make_demo_home(const fs::path& home) {
    const RunResult demo = run_program(
        BUILD / "trendwright",
        {"--demo", "--home", home.string(), "--backend", "headless", "--today", "12/19/2026", "--keys", "<Esc>"});
    if (demo.code != 0) return false;
    for (const auto& e : fs::directory_iterator(home / "INBOX")) {
        if (e.is_regular_file()) fs::remove(e.path());
    }
    return true;
}

TEST(DataServiceRoundTrip, CompleteRunDownloadsOverHttpsAndTheKeyStaysWithTheService) {
    TempDir home, scratch("twcert");
    const std::string h = home.path.string();
    ASSERT_TRUE(make_demo_home(home.path));
    // The data service's key: the Hale password of the parameters (bytes 48-53) joined to
    // the demo's user ID "CSV".
    std::string params = read_host_file(home.path / "SYSPARMS.IDX");
    ASSERT_EQ(params.size(), 512u);
    params.replace(48, 6, "K3Y9QZ");
    write_host_file(home.path / "SYSPARMS.IDX", params);
    const std::string key = "CSVK3Y9QZ";

    TW_REQUIRE_TOOL(tw::testing::have_program("openssl"), "the test's certificate is made with openssl");
    ASSERT_TRUE(tw::testing::make_test_certificate(scratch.path));
    tw::testing::DataServerOptions options;
    options.cert = (scratch.path / "cert.pem").string();
    options.cert_key = (scratch.path / "key.pem").string();
    options.secret = key;
    options.log = (scratch.path / "requests").string();
    TW_REQUIRE_TOOL(tw::testing::have_program("python3"), "the local data service needs python3");
    tw::testing::DataServer server(fs::path(TW_SOURCE_DIR) / "tests/tele/data_server.py", options);
    ASSERT_NE(server.port(), 0);
    // The home names another service; TW_DATA_URL takes its place for this run.
    write_host_file(home.path / "SETTINGS.TXT",
                    "data_url = https://unused.invalid/{ticker}\n"
                    "data_ca_file = " +
                        options.cert + "\n");
    const std::string log_before = read_host_file(home.path / "COMM.ER");

    const fs::path dump = home.path / "screen.txt";
    const RunResult r = run_program(
        BUILD / "trendwright",
        {"--home", h, "--backend", "headless", "--today", "12/23/2026", "--time", "18:05:00", "--keys",
         "TC<Esc>FD", "--screen-dump", dump.string()},
        {{"TW_DATA_URL", server.base() + "/eod/{ticker}.csv?from={from}&to={to:%Y-%m-%d}&key={key}"}});
    EXPECT_EQ(r.code, 3) << r.err;

    // Every request carried the key, asked for the days after 12/17/26, and no process
    // had the key among its arguments meanwhile.
    std::istringstream requests(read_host_file(options.log));
    int count = 0;
    for (std::string line; std::getline(requests, line); ++count) {
        EXPECT_NE(line.find(" 200 from=2026-12-18 to=2026-12-23 leak=0"), std::string::npos) << line;
    }
    EXPECT_GE(count, 40);
    // Downloaded and imported: the run logged nothing but its start.
    EXPECT_EQ(read_host_file(home.path / "COMM.ER").substr(log_before.size()),
              "--- 12/23/2026 18:05:00 Complete Run ---\r\n");
    EXPECT_TRUE(fs::exists(home.path / "INBOX/DONE/ALDN.CSV"));

    // The key is nowhere in the home but the parameters file: not in the log, the screen
    // or the print jobs of the reports that followed the run.
    ASSERT_TRUE(fs::exists(dump));
    int printed = 0;
    for (const auto& e : fs::recursive_directory_iterator(home.path)) {
        if (!e.is_regular_file() || e.path().filename() == "SYSPARMS.IDX") continue;
        printed += e.path().parent_path().filename() == "PRINT";
        const std::string bytes = read_host_file(e.path());
        EXPECT_EQ(bytes.find(key), std::string::npos) << e.path();
        EXPECT_EQ(bytes.find("K3Y9QZ"), std::string::npos) << e.path();
    }
    EXPECT_GE(printed, 1);
    EXPECT_EQ(r.out.find(key), std::string::npos);
    EXPECT_EQ(r.err.find(key), std::string::npos);
}

// The Portfolio item downloads the tickers held in the accounts, and only those, before
// it imports them and updates every account.
TEST(DataServiceRoundTrip, PortfolioDownloadsTheTickersHeld) {
    TempDir home, scratch("twdata");
    const std::string h = home.path.string();
    ASSERT_TRUE(make_demo_home(home.path));
    tw::testing::DataServerOptions options;
    options.secret = "CSV";  // the demo's Dow Jones password
    options.log = (scratch.path / "requests").string();
    TW_REQUIRE_TOOL(tw::testing::have_program("python3"), "the local data service needs python3");
    tw::testing::DataServer server(fs::path(TW_SOURCE_DIR) / "tests/tele/data_server.py", options);
    ASSERT_NE(server.port(), 0);
    const std::string log_before = read_host_file(home.path / "COMM.ER");
    const RunResult r = run_program(
        BUILD / "trendwright",
        {"--home", h, "--backend", "headless", "--today", "12/23/2026", "--time", "18:05:00", "--keys", "TP<Esc>"},
        {{"TW_DATA_URL", server.base() + "/eod/{ticker}.csv?from={from}&to={to}&key={key}"}});
    EXPECT_EQ(r.code, 3) << r.err;

    std::set<std::string> asked;
    std::istringstream requests(read_host_file(options.log));
    for (std::string line; std::getline(requests, line);) {
        EXPECT_NE(line.find(" 200 "), std::string::npos) << line;
        asked.insert(line.substr(0, line.find(' ')));
    }
    // The demo's two accounts hold a few of its 50 securities; each of them now has 12/23/26.
    EXPECT_GE(asked.size(), 2u);
    EXPECT_LT(asked.size(), 20u);
    for (const std::string& ticker : asked) {
        const std::string header = read_host_file(home.path / "ORV/DATA" / (ticker + ".DAT")).substr(0, 512);
        ASSERT_EQ(header.size(), 512u) << ticker;
        const int last = static_cast<int16_t>(static_cast<uint8_t>(header[49]) | static_cast<uint8_t>(header[50])
                                                                                     << 8);
        EXPECT_EQ(last, tw::parse_date_text("12/23/26")) << ticker;
    }
    const std::string added = read_host_file(home.path / "COMM.ER").substr(log_before.size());
    EXPECT_EQ(added.find("data service:"), std::string::npos) << added;
    EXPECT_NE(added.find("Portfolio GROW: "), std::string::npos) << added;
    EXPECT_NE(added.find("market date 12/23/26"), std::string::npos) << added;
}

}  // namespace
