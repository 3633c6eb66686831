// The downloads of the data update: the address template, a Complete Run against a local
// data service (errors, retries, Retry-After, a timeout, pages that are not CSV), HTTPS
// with a certificate made for the test, and the parts a fake service shows best (Esc,
// a file the inbox already holds, no data service at all).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/http_fetch.h"
#include "platform/platform.h"
#include "storage/price_file.h"
#include "support/data_server.h"
#include "support/headless_screen.h"
#include "support/host_run.h"
#include "support/required_tool.h"
#include "support/temp_home.h"
#include "tele/csv_import.h"
#include "tele/data_service_screen.h"
#include "tele/data_url.h"
#include "tele/tele.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

const fs::path SERVER_SCRIPT = fs::path(TW_SOURCE_DIR) / "tests/tele/data_server.py";
const char* const TEMPLATE_PATH = "/eod/{ticker}.csv?from={from}&to={to}&key={key}";

DayNumber day_of(const char* mm_dd_yyyy) { return parse_date_text(mm_dd_yyyy); }

TEST(DataUrl, PlaceholdersAreFilledWithEscapedValues) {
    const DataUrlValues v{"BRK-B", day_of("03/11/2024"), day_of("03/15/2024"), "a b&c/d"};
    struct Row {
        const char* tmpl;
        const char* url;
    };
    const Row rows[] = {
        {"https://d.test/eod/{ticker}.csv?from={from}&to={to}&key={key}",
         "https://d.test/eod/brk-b.csv?from=2024-03-11&to=2024-03-15&key=a%20b%26c%2Fd"},
        {"http://d.test/{TICKER}/{ticker.us}/{TICKER.US}", "http://d.test/BRK-B/brk-b.us/BRK-B.US"},
        {"https://d.test/q?s={TICKER}&a={from:%Y%m%d}&b={to:%m/%d/%y}",
         "https://d.test/q?s=BRK-B&a=20240311&b=03%2F15%2F24"},
        {"https://d.test/q?s={ticker}&p1={from:%s}&p2={to:%s}&pct={to:%d%%}",
         "https://d.test/q?s=brk-b&p1=1710115200&p2=1710460800&pct=15%25"},
        {"https://d.test/{{literal}}/{ticker}", "https://d.test/{literal}/brk-b"},
    };
    for (const Row& r : rows) {
        std::string url, problem;
        EXPECT_TRUE(expand_data_url(r.tmpl, v, url, &problem)) << r.tmpl << ": " << problem;
        EXPECT_EQ(url, r.url) << r.tmpl;
    }
}

TEST(DataUrl, ATemplateThatCannotBeUsedSaysWhy) {
    struct Row {
        const char* tmpl;
        const char* why;
    };
    const Row rows[] = {
        {"ftp://d.test/{ticker}", "the address does not start with http:// or https://"},
        {"file:///etc/{ticker}", "the address does not start with http:// or https://"},
        {"https://d.test/prices.csv", "the address has no {ticker}"},
        {"https://d.test/{tickr}", "unknown placeholder {tickr}"},
        {"https://d.test/{tickerus}", "unknown placeholder {tickerus}"},
        {"https://d.test/{ticker}?d={from:%Q}", "the date format has no %Q"},
        {"https://d.test/{ticker}?d={from:}", "an empty date format in {from:}"},
        {"https://d.test/{ticker", "a \"{\" without its \"}\""},
        {"https://d.test/}{ticker}", "a \"}\" without its \"{\""},
        {"https://d.test/{ticker} x", "a blank or a character outside ASCII in the address"},
    };
    for (const Row& r : rows) {
        std::string problem;
        EXPECT_FALSE(check_data_url(r.tmpl, &problem)) << r.tmpl;
        EXPECT_EQ(problem, r.why) << r.tmpl;
    }
}

TEST(DataUrl, RetryAfterInSecondsOrAsADate) {
    const long long now = 1710115200;  // Mon, 11 Mar 2024 00:00:00 GMT
    EXPECT_EQ(retry_after_seconds("1", now), 1);
    EXPECT_EQ(retry_after_seconds("120", now), 120);
    EXPECT_EQ(retry_after_seconds("Mon, 11 Mar 2024 00:00:30 GMT", now), 30);
    EXPECT_EQ(retry_after_seconds("Sun, 10 Mar 2024 00:00:00 GMT", now), 0);
    EXPECT_EQ(retry_after_seconds("soon", now), -1);
    EXPECT_EQ(retry_after_seconds("", now), -1);
}

TEST(DataUrl, AnAnswerThatIsNotCsvIsToldByItsBody) {
    const std::pair<const char*, const char*> rows[] = {
        {"", "an empty answer"},
        {" \r\n\t", "an empty answer"},
        {"\xEF\xBB\xBF\r\n<!DOCTYPE html>", "an HTML page"},
        {"  {\"error\": 1}", "a JSON text"},
        {"[]", "a JSON text"},
        {"\xEF\xBB\xBF"
         "Date,Close\n2024-03-11,1\n",
         ""},
        {"Not found", ""},  // not told apart here: the CSV reader refuses it
    };
    for (const auto& [body, why] : rows) EXPECT_EQ(not_csv_reason(body), why) << body;
}

// A home with a security list whose tickers have days up to Friday 03/15/2024; the market
// date is Wednesday 03/20/2024.
struct DataDownload : ::testing::Test {
    testing::TempHome home;
    testing::TempDir scratch{"twdata"};
    TeleCommand command;
    DataService service;

    void start(const std::string& keys = "") {
        testing::start_headless(keys);
        clock_set_today({2024, 3, 20});
        dos_make_directory("C:\\DATA");
        dos_make_directory("C:\\INBOX");
        command.data_path = "C:\\DATA\\";
        command.credentials = "US3R S3CRET XY";
        service.fetch.timeout_seconds = 2;  // SLOW waits 5 s; the others answer at once, even on a busy machine
    }
    void list_securities(const std::vector<std::string>& tickers) {
        for (const std::string& t : tickers) {
            home.write_file("INBOX/" + t + ".CSV",
                            "Date,High,Low,Close\n2024-03-14,2,1,1.5\n2024-03-15,2,1,1.5\n");
        }
        ASSERT_EQ(import_inbox(command, nullptr, true, false).counts.securities_added,
                  static_cast<int>(tickers.size()));
        fs::remove_all(home.file("INBOX/DONE"));
        fs::remove(home.file("COMM.ER"));
    }
    DayNumber last_date(const std::string& ticker) {
        PriceHeader h;
        return read_price_file_header("C:\\DATA\\" + ticker, h) ? h.last_date : 0;
    }
    std::set<std::string> log_lines() {
        std::set<std::string> lines;
        std::istringstream in(home.read_file("COMM.ER"));
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.insert(line);
        }
        return lines;
    }
    // A download run of its own (no item, no screen) whose lines go to `lines`.
    DownloadRun direct_run(std::vector<std::string>& lines) const {
        DownloadRun run;
        run.data_path = command.data_path;
        run.market_date = day_of("03/20/2024");
        run.key = "K";
        run.log = [&lines](const std::string& line) { lines.push_back(line); };
        return run;
    }
    void TearDown() override {
        platform_stop();
        clock_use_host();
        set_http_fetcher(nullptr);
    }
};

TEST_F(DataDownload, CompleteRunDownloadsEveryActiveTickerAndLogsEachAnswerItCannotUse) {
    start();
    const std::vector<std::string> good{"AAA", "BBB", "FLAKY", "BUSY"};
    const std::vector<std::string> bad{"NOPE", "HTML", "JSON", "SLOW", "STALE", "LATER", "EMPTY", "PLAIN"};
    std::vector<std::string> all = good;
    all.insert(all.end(), bad.begin(), bad.end());
    all.push_back("IDLE");
    list_securities(all);
    {  // IDLE is inactive: not downloaded.
        ImportSecurityList list(command.data_path);
        SecurityRecord r;
        ASSERT_EQ(list.get("IDLE", r), 1);
        r.status[0] = 'I';
        ASSERT_GE(list.store("IDLE", r), 0);
    }
    const std::string requests = (scratch.path / "requests").string();
    testing::DataServerOptions options;
    options.secret = "US3RS3CRETXY";
    options.log = requests;
    TW_REQUIRE_TOOL(testing::have_program("python3"), "the local data service needs python3");
    testing::DataServer server(SERVER_SCRIPT, options);
    ASSERT_NE(server.port(), 0);
    service.url_template = server.base() + TEMPLATE_PATH;

    command.item = 2;
    const TeleResult r = run_tele_item(command, service);
    EXPECT_TRUE(r.completed);

    // The good ones (FLAKY after two 500s, BUSY after its Retry-After) have the three
    // missing weekdays; the others keep what they had.
    for (const std::string& t : good) EXPECT_EQ(last_date(t), day_of("03/20/2024")) << t;
    for (const std::string& t : bad) EXPECT_EQ(last_date(t), day_of("03/15/2024")) << t;
    EXPECT_EQ(r.counts.days_stored, 3 * 4);
    for (const std::string& t : good) EXPECT_TRUE(home.exists("INBOX/DONE/" + t + ".CSV")) << t;
    for (const std::string& t : bad) EXPECT_FALSE(home.exists("INBOX/" + t + ".CSV")) << t;
    EXPECT_TRUE(fs::is_empty(home.file("INBOX/PART")));

    const std::set<std::string> expected{
        "--- 03/20/2024 10:00:00 Complete Run ---",
        "NOPE: data service: HTTP 404",
        "HTML: data service: an HTML page, not CSV (HTTP 200)",
        "JSON: data service: a JSON text, not CSV (HTTP 200)",
        "SLOW: data service: timed out",
        "STALE: data service: nothing new (HTTP 200)",
        "LATER: data service: HTTP 429, Retry-After 3600 s is too long",
        "EMPTY: data service: a header and no rows, nothing to import (HTTP 200)",
        "PLAIN: data service: no Date, High, Low and Close columns (HTTP 200)",
        "FLAKY: data service: downloaded on try 3, after HTTP 500",
        "BUSY: data service: downloaded on try 2, after HTTP 429",
    };
    EXPECT_EQ(log_lines(), expected);

    // What the service was asked: the days after the last stored one up to the market
    // date, each retry a request of its own, nothing for the inactive security.
    std::map<std::string, std::vector<std::string>> asked;
    std::istringstream in(testing::read_host_file(requests));
    for (std::string line; std::getline(in, line);) asked[line.substr(0, line.find(' '))].push_back(line);
    ASSERT_EQ(asked["AAA"].size(), 1u);
    EXPECT_EQ(asked["AAA"][0].rfind("AAA 200 from=2024-03-16 to=2024-03-20 leak=0 ", 0), 0u) << asked["AAA"][0];
    EXPECT_EQ(asked["FLAKY"].size(), 3u);
    EXPECT_EQ(asked["BUSY"].size(), 2u);
    EXPECT_EQ(asked.count("IDLE"), 0u);

    // The key went to the service only.
    const std::string screen = platform_screen_text();
    EXPECT_NE(screen.find("Complete Run from the data service and the inbox"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Data service: 4 of 12 downloaded"), std::string::npos) << screen;
    for (const char* secret : {"US3RS3CRETXY", "S3CRET"}) {
        EXPECT_EQ(home.read_file("COMM.ER").find(secret), std::string::npos);
        EXPECT_EQ(screen.find(secret), std::string::npos);
        for (const auto& e : fs::recursive_directory_iterator(home.path())) {
            if (!e.is_regular_file()) continue;
            EXPECT_EQ(testing::read_host_file(e.path()).find(secret), std::string::npos) << e.path();
        }
    }
}

TEST_F(DataDownload, HttpsIsVerifiedAgainstTheCertificateNamed) {
    start();
    TW_REQUIRE_TOOL(testing::have_program("openssl"), "the test's certificate is made with openssl");
    ASSERT_TRUE(testing::make_test_certificate(scratch.path));
    const std::string cert = (scratch.path / "cert.pem").string();
    testing::DataServerOptions options;
    options.cert = cert;
    options.cert_key = (scratch.path / "key.pem").string();
    TW_REQUIRE_TOOL(testing::have_program("python3"), "the local data service needs python3");
    testing::DataServer server(SERVER_SCRIPT, options);
    ASSERT_NE(server.port(), 0);
    ASSERT_EQ(server.base().substr(0, 8), "https://");
    service.url_template = server.base() + TEMPLATE_PATH;
    std::vector<std::string> lines;
    const DownloadRun run = direct_run(lines);

    // Not signed by a CA the system knows: refused, nothing written.
    DownloadCounts c = download_missing_days(service, {"AAA"}, run);
    EXPECT_EQ(c.downloaded, 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("AAA: data service: ", 0), 0u) << lines[0];
    EXPECT_FALSE(home.exists("INBOX/AAA.CSV"));

    // With the certificate named as the CA file: a new ticker gets its history.
    service.fetch.ca_file = cert;
    lines.clear();
    c = download_missing_days(service, {"AAA"}, run);
    EXPECT_EQ(c.downloaded, 1);
    EXPECT_TRUE(lines.empty()) << lines[0];
    const std::string body = home.read_file("INBOX/AAA.CSV");
    EXPECT_EQ(body.rfind("Date,Open,High,Low,Close,Volume\n2023-02-14,", 0), 0u) << body.substr(0, 80);
}

// A service that answers from a table, for what needs no network.
struct FakeService final : HttpFetcher {
    std::map<std::string, std::string> bodies;  // by the last part of the address's path
    std::vector<std::string> asked;
    void fetch(const std::vector<std::string>& urls, const HttpFetchSettings&, HttpFetchEvents& events) override {
        bool going = true;
        for (size_t i = 0; i < urls.size(); ++i) {
            HttpAnswer a;
            going = going && events.keep_going();
            if (!going) {
                a.outcome = HttpOutcome::not_started;
            } else {
                asked.push_back(urls[i]);
                events.started(i);
                const std::string path = urls[i].substr(0, urls[i].find('?'));
                const std::string name = path.substr(path.rfind('/') + 1);
                a.outcome = HttpOutcome::ok;
                a.status = 200;
                a.body = bodies[name];
                events.received(i, a.body.size());
            }
            events.finished(i, a);
        }
    }
};

TEST_F(DataDownload, EscStopsTheDownloadsAndTheRunIsNotCompleted) {
    start("<ahead><Esc>");
    list_securities({"AAA", "BBB"});
    FakeService fake;
    set_http_fetcher(&fake);
    service.url_template = "https://d.test/{ticker}";
    command.item = 0;
    const TeleResult r = run_tele_item(command, service);
    EXPECT_FALSE(r.completed);
    EXPECT_TRUE(fake.asked.empty());
    EXPECT_TRUE(log_lines().count("Data service: downloads stopped by ESCape, 0 of 2 downloaded"))
        << home.read_file("COMM.ER");
}

TEST_F(DataDownload, AFileTheInboxHoldsIsKeptAndWithoutAServiceNothingIsAsked) {
    start();
    list_securities({"AAA", "BBB"});
    FakeService fake;
    fake.bodies["aaa"] = fake.bodies["bbb"] = "Date,High,Low,Close\n2024-03-19,9,7,8\n";
    set_http_fetcher(&fake);
    const std::string own = "Date,High,Low,Close\n2024-03-18,3,2,2.5\n";
    home.write_file("INBOX/aaa.csv", own);

    // No data service: the inbox alone, as always.
    command.item = 0;
    EXPECT_TRUE(run_tele_item(command, service).completed);
    EXPECT_TRUE(fake.asked.empty());
    EXPECT_EQ(last_date("AAA"), day_of("03/18/2024"));
    EXPECT_EQ(home.read_file("INBOX/DONE/AAA.CSV"), own);

    // With one: BBB is fetched; AAA's own file (now back in the inbox) is kept and imported.
    home.write_file("INBOX/aaa.csv", "Date,High,Low,Close\n2024-03-19,4,3,3.5\n");
    fs::remove(home.file("COMM.ER"));
    service.url_template = "https://d.test/{ticker}";
    EXPECT_TRUE(run_tele_item(command, service).completed);
    EXPECT_EQ(fake.asked, std::vector<std::string>{"https://d.test/bbb"});
    EXPECT_TRUE(log_lines().count("AAA: data service: AAA.CSV is already in the inbox, not downloaded"));
    EXPECT_EQ(last_date("AAA"), day_of("03/19/2024"));
    EXPECT_EQ(last_date("BBB"), day_of("03/19/2024"));
}

TEST(DataServiceSettings, TheFileNamesTheServiceAndTheEnvironmentOverridesItsTemplate) {
    HomeSettings s = parse_home_settings(
        "data_url = https://d.test/{ticker}\ndata_concurrency = 8\n"
        "data_timeout = soon\ndata_ca_file = /etc/ca.pem\n");
    DataService d = data_service_from(s, "");
    EXPECT_EQ(d.url_template, "https://d.test/{ticker}");
    EXPECT_FALSE(d.from_environment);
    EXPECT_EQ(d.fetch.concurrency, 8);
    EXPECT_EQ(d.fetch.timeout_seconds, DATA_TIMEOUT_DEFAULT);
    EXPECT_EQ(d.fetch.ca_file, "/etc/ca.pem");
    EXPECT_EQ(d.problems,
              std::vector<std::string>{"SETTINGS.TXT: data_timeout is not a number from 1 to 600, 30 used"});
    d = data_service_from(s, "http://other.test/{TICKER}");
    EXPECT_EQ(d.url_template, "http://other.test/{TICKER}");
    EXPECT_TRUE(d.from_environment);
    EXPECT_EQ(data_service_key("US3R S3CRET XY"), "US3RS3CRETXY");
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

TEST_F(DataDownload, OtherServicesEditsTheTemplateInTheHomesSettings) {
    const std::string mine = "# my settings\nprice_notation = decimal\n";
    const std::string tmpl =
        "https://prices.example.test/v2/daily/{ticker.us}.csv?from={from:%Y%m%d}&to={to:%Y%m%d}&apikey={key}";
    ASSERT_GT(tmpl.size(), static_cast<size_t>(DATA_URL_LINE_WIDTH));
    // A template that cannot be used is not saved; a key dismisses the reason, Esc the
    // edit, Esc Other Services.
    start("Dftp://x<Enter><Enter><Enter>x<Esc><Esc>");
    home.write_file("SETTINGS.TXT", mine);
    command.item = 6;
    EXPECT_TRUE(run_tele_item(command, service).completed);
    EXPECT_EQ(home.read_file("SETTINGS.TXT"), mine);

    // Typed on through the end of the first line, saved with Enter on the last.
    platform_stop();
    start("D" + tmpl + "<Enter><Enter>x<Esc>");
    EXPECT_TRUE(run_tele_item(command, service).completed);
    EXPECT_EQ(home.read_file("SETTINGS.TXT"), mine + "data_url = " + tmpl + "\n");
    HomeSettings saved;
    ASSERT_TRUE(load_home_settings(saved));
    EXPECT_EQ(data_service_from(saved, "").url_template, tmpl);
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

// The proxy of the environment carries the requests: the service's own name does not
// resolve, only the proxy (the local service, which answers absolute addresses) is reached.
TEST_F(DataDownload, TheProxyOfTheEnvironmentIsUsed) {
    start();
    TW_REQUIRE_TOOL(testing::have_program("python3"), "the local data service needs python3");
    testing::DataServer proxy(SERVER_SCRIPT, {});
    ASSERT_NE(proxy.port(), 0);
    ::setenv("http_proxy", proxy.base().c_str(), 1);
    ::unsetenv("no_proxy");
    ::unsetenv("NO_PROXY");
    service.url_template = std::string("http://quotes.invalid") + TEMPLATE_PATH;
    std::vector<std::string> lines;
    const DownloadRun run = direct_run(lines);
    const DownloadCounts c = download_missing_days(service, {"AAA"}, run);
    ::unsetenv("http_proxy");
    EXPECT_EQ(c.downloaded, 1);
    EXPECT_TRUE(lines.empty()) << lines[0];
    EXPECT_TRUE(home.exists("INBOX/AAA.CSV"));
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

// Single Security is the way to try a template: a ticker that is new gets its history
// and its entry in the list.
TEST_F(DataDownload, SingleSecurityFetchesAndAddsANewTicker) {
    start("NEWT<Enter>");
    FakeService fake;
    fake.bodies["newt.csv"] = "Date,High,Low,Close,Volume\n2024-03-18,9,7,8,1000\n2024-03-19,9,8,8.5,1200\n";
    set_http_fetcher(&fake);
    service.url_template = "https://d.test/{ticker}.csv?from={from:%Y%m%d}";
    command.item = 5;
    EXPECT_TRUE(run_tele_item(command, service).completed);
    EXPECT_EQ(fake.asked, std::vector<std::string>{"https://d.test/newt.csv?from=20230214"});
    EXPECT_EQ(last_date("NEWT"), day_of("03/19/2024"));
    EXPECT_EQ(security_list_tickers(command.data_path), std::set<std::string>{"NEWT"});
    EXPECT_EQ(home.read_file("COMM.ER"), "--- 03/20/2024 10:00:00 Single Security ---\r\n");
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

// data_concurrency downloads run at once, and never more.
TEST_F(DataDownload, DownloadsRunAsManyAtOnceAsTheSettingSays) {
    start();
    const std::string requests = (scratch.path / "requests").string();
    testing::DataServerOptions options;
    options.log = requests;
    TW_REQUIRE_TOOL(testing::have_program("python3"), "the local data service needs python3");
    testing::DataServer server(SERVER_SCRIPT, options);  // WAIT tickers answer after 0.3 s
    ASSERT_NE(server.port(), 0);
    service.url_template = server.base() + TEMPLATE_PATH;
    service.fetch.concurrency = 2;
    std::vector<std::string> lines;
    const DownloadCounts c = download_missing_days(service, {"WAIT1", "WAIT2", "WAIT3", "WAIT4", "WAIT5"},
                                                   direct_run(lines));
    EXPECT_EQ(c.downloaded, 5);
    int most = 0;
    std::istringstream in(testing::read_host_file(requests));
    for (std::string line; std::getline(in, line);) {
        most = std::max(most, std::stoi(line.substr(line.rfind("inflight=") + 9)));
    }
    EXPECT_EQ(most, 2);
}

}  // namespace
}  // namespace tw
