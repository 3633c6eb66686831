#pragma once
// The downloads of a data update: where the home names a data service (an address
// template, data_url.h), the days each ticker of the item is missing, from the day after
// its last stored day to the market date, are fetched into the inbox as "TICKER.CSV",
// several at once, before the import reads the inbox as always. Without a data service
// nothing is fetched.
//
// Settings of the home (SETTINGS.TXT, home_settings.h):
//   data_url          the address template; TW_DATA_URL takes its place for one run
//   data_concurrency  downloads at once, 1 to 16 (4)
//   data_timeout      seconds to connect or without a byte received, 1 to 600 (30)
//   data_ca_file      the CA certificates to verify the service with (the full host path)
//
// An answer that is not used (an HTTP error, a timeout, an HTML page or JSON text in place
// of CSV, no rows after the stored ones) gets one line in the log with its HTTP status or
// the reason, and nothing goes into the inbox for it; the other tickers go on. A file the
// inbox already holds for a ticker is never replaced: that ticker is not downloaded. The
// key never goes into a log line or onto the screen.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/http_fetch.h"
#include "storage/calendar.h"
#include "storage/home_settings.h"

namespace tw {

constexpr const char* DATA_URL_SETTING = "data_url";
constexpr const char* DATA_CONCURRENCY_SETTING = "data_concurrency";
constexpr const char* DATA_TIMEOUT_SETTING = "data_timeout";
constexpr const char* DATA_CA_FILE_SETTING = "data_ca_file";
constexpr int DATA_CONCURRENCY_DEFAULT = 4;
constexpr int DATA_TIMEOUT_DEFAULT = 30;
// Calendar days fetched for a ticker that has no stored day yet (enough trading days for
// the analysis and the chart).
constexpr int DATA_HISTORY_DAYS = 400;
// Where a download is written before it is put into the inbox whole.
constexpr const char* DATA_PART_FOLDER = "C:\\INBOX\\PART\\";

struct DataService {
    std::string url_template;       // empty: no data service
    bool from_environment = false;  // the template came from TW_DATA_URL
    HttpFetchSettings fetch;
    // Lines for the log about settings that could not be used (defaults taken instead).
    std::vector<std::string> problems;
};

// The data service of the home's settings, the template of `url_override` (TW_DATA_URL)
// in place of the file's when it is not empty. A value that is not usable is replaced by
// its default, with a line in `problems`.
DataService data_service_from(const HomeSettings& settings, const std::string& url_override);

// The key a template's {key} stands for: the credentials of the hand-over with the blanks
// that join their fields taken out.
std::string data_service_key(const std::string& credentials);

// The tickers of the security list with status "A", in key order.
std::vector<std::string> active_security_tickers(const std::string& data_path);

struct DownloadProgress {
    int done = 0;         // tickers whose answer came (used or not)
    int total = 0;        // tickers fetched in this run
    long long bytes = 0;  // body bytes received so far
    std::string ticker;   // the ticker whose download started last
};

struct DownloadRun {
    std::string data_path;      // DOS data path ending in a backslash
    DayNumber market_date = 0;  // the last day asked for
    std::string key;
    // Each line for the log (and the screen); at most 80 characters, never the key.
    std::function<void(const std::string&)> log;
    // Called several times a second while downloads run; false stops after the ones under way.
    std::function<bool(const DownloadProgress&)> progress;
};

struct DownloadCounts {
    int tickers = 0;     // tickers looked at
    int fetched = 0;     // tickers asked of the service
    int downloaded = 0;  // files put into the inbox
    int up_to_date = 0;  // tickers with no day missing
    int problems = 0;    // lines logged
    long long bytes = 0;
    bool stopped = false;  // stopped before every ticker was fetched
};

// Fetches the missing days of `tickers` into the inbox (see above).
DownloadCounts download_missing_days(const DataService& service, const std::vector<std::string>& tickers,
                                     const DownloadRun& run);

// Why the body of a 2xx answer is not price CSV ("an HTML page"), or "" when it may be.
std::string not_csv_reason(const std::string& body);

}  // namespace tw
