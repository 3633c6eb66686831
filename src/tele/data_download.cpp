// The downloads of a data update into the inbox.
#include "tele/data_download.h"

#include <algorithm>
#include <charconv>

#include "platform/dos.h"
#include "storage/price_file.h"
#include "storage/security_list.h"
#include "tele/csv_import.h"
#include "tele/data_url.h"

namespace tw {

namespace {

// Works out which days each ticker lacks, fetches them over HTTP and leaves each usable answer in
// the inbox as one CSV file. download_missing_days checks the template and the key first, then
// builds a list of tickers and a list of addresses in step and hands the addresses to the fetcher.
// The fetcher reports back by index to InboxWriter, which judges each answer and moves a good one
// into the inbox through a part folder. Both add to the same DownloadCounts, and the log lines of
// both pass through without_key.
constexpr const char* INBOX = "C:\\INBOX\\";

// A whole number from lo to hi, or `fallback` with a line saying so.
int setting_number(const HomeSettings& settings, const char* name, int fallback, int lo, int hi,
                   std::vector<std::string>* problems) {
    const std::string text = settings.get(name);
    // An absent or empty setting takes the fallback without a line in the problems.
    if (text.empty()) return fallback;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses text that merely begins with a number: for a timeout, "30s" stops at
    // the "s" and gives the default with a line. A value too large for an int sets error and ends
    // the same way.
    if (error == std::errc() && end == text.data() + text.size() && value >= lo && value <= hi) return value;
    if (problems) {
        problems->push_back(std::string(HOME_SETTINGS_FILE) + ": " + name + " is not a number from " +
                            std::to_string(lo) + " to " + std::to_string(hi) + ", " + std::to_string(fallback) +
                            " used");
    }
    return fallback;
}

// A ticker's last stored day, or false when it has no price file (or none that reads).
bool last_stored_day(const std::string& data_path, const std::string& ticker, DayNumber& last) {
    PriceHeader header;
    // On false, last keeps the caller's value, so a Wanted without a file stays at 0.
    if (!read_price_file_header(data_path + ticker, header) || !header.marker_ok) return false;
    last = header.last_date;
    return true;
}

// Replaces the key in a text that goes into the log: a reason never names the address,
// but a line is checked all the same.
std::string without_key(std::string text, const std::string& key) {
    // With at least four characters in the key, each replacement by "***" shortens the text, so
    // the loop below ends even for a key made of asterisks. An empty key would match at every
    // position.
    if (key.size() < 4) return text;
    // The key can appear as typed or as it stands in the address: "a+bcd" is also looked for as
    // "a%2Bbcd".
    for (const std::string& form : {key, url_escaped(key)}) {
        for (size_t at = text.find(form); at != std::string::npos; at = text.find(form, at)) {
            text.replace(at, form.size(), "***");
        }
    }
    return text;
}

// One ticker of the batch.
struct Wanted {
    std::string ticker;
    DayNumber last = 0;  // the last stored day; the first day asked for is the next
    // While this is false, last means nothing; each use of last tests has_file first.
    bool has_file = false;
};

// Receives the fetcher's events for one batch. An index is a position in the address list, which
// download_missing_days fills in step with wanted, so it also picks the ticker. The list, the run
// and the counts are held by reference and must outlive the writer.
class InboxWriter final : public HttpFetchEvents {
public:
    InboxWriter(const std::vector<Wanted>& wanted, const DownloadRun& run, DownloadCounts& counts)
        : wanted_(wanted), run_(run), counts_(counts) {
        progress_.total = static_cast<int>(wanted.size());
    }

    void started(size_t index) override { progress_.ticker = wanted_[index].ticker; }
    void received(size_t, size_t bytes) override {
        progress_.bytes += static_cast<long long>(bytes);
        counts_.bytes += static_cast<long long>(bytes);
    }
    bool keep_going() override {
        // Without a progress callback the downloads are never stopped from here.
        if (!run_.progress || run_.progress(progress_)) return true;
        counts_.stopped = true;
        return false;
    }
    void finished(size_t index, HttpAnswer& answer) override {
        // Counted before the outcome is looked at, so done also grows for failed and unstarted
        // downloads.
        ++progress_.done;
        const Wanted& w = wanted_[index];
        // A download that never began is no fault of its ticker: it marks the run as stopped and
        // gets no line.
        if (answer.outcome == HttpOutcome::not_started) {
            counts_.stopped = true;
            return;
        }
        if (answer.outcome != HttpOutcome::ok) {
            std::string why = answer.reason;
            if (answer.outcome == HttpOutcome::http_error && answer.attempts > 1) {
                why += " after " + std::to_string(answer.attempts) + " tries";
            }
            log(w.ticker + ": data service: " + why);
            return;
        }
        const std::string status = " (HTTP " + std::to_string(answer.status) + ")";
        // Asked before the CSV reader, so that an HTML page or a JSON text is named as such in the
        // log and not as missing columns.
        const std::string not_csv = not_csv_reason(answer.body);
        if (!not_csv.empty()) {
            log(w.ticker + ": data service: " + not_csv + ", not CSV" + status);
            return;
        }
        CsvContents contents;
        if (read_price_csv(answer.body, w.ticker, contents) != 0) {
            // The reader's reason for the whole file is a fixed text ("no Date, High, Low
            // and Close columns", "a header and no rows ..."), never the answer's own bytes.
            log(w.ticker + ": data service: " +
                (contents.problems.empty() ? std::string("not price CSV") : contents.problems.back().text) +
                status);
            return;
        }
        long fresh = 0, other = 0;
        for (const CsvSeries& series : contents.series) {
            // Rows under another ticker never count as fresh; they are counted apart to choose the
            // right reason below.
            if (series.ticker != w.ticker) {
                ++other;
                continue;
            }
            for (const CsvDay& d : series.days) {
                // Fresh means after the last stored day and not after the market date. With last
                // 14000 and market date 14003, days 14001 to 14003 count. The test decides only
                // whether the file is kept; the body is then stored whole.
                if ((!w.has_file || d.day > w.last) && d.day <= run_.market_date) ++fresh;
            }
        }
        if (fresh == 0) {
            log(w.ticker + ": data service: " +
                (other && contents.series.size() == static_cast<size_t>(other)
                     ? std::string("no rows for ") + w.ticker
                     : std::string("nothing new")) +
                status);
            return;
        }
        if (!store(w.ticker, answer.body)) return;
        ++counts_.downloaded;
        // Worth knowing: a service that keeps answering 429 wants fewer downloads at once.
        if (answer.attempts > 1) {
            // The file is in the inbox by now, yet log still adds one to problems, which counts
            // lines and not failures.
            log(w.ticker + ": data service: downloaded on try " + std::to_string(answer.attempts) +
                ", after HTTP " + std::to_string(answer.retried_status));
        }
    }

private:
    void log(const std::string& line) {
        ++counts_.problems;
        if (run_.log) run_.log(without_key(line, run_.key));
    }

    // Writes the body beside the inbox and puts it in as "TICKER.CSV" when whole.
    bool store(const std::string& ticker, const std::string& body) {
        const std::string part = std::string(DATA_PART_FOLDER) + ticker + ".CSV";
        const std::string target = std::string(INBOX) + ticker + ".CSV";
        if (!dos_directory_exists(DATA_PART_FOLDER)) dos_make_directory(DATA_PART_FOLDER);
        // Asked before the part file is created, so that a link found here does not carry the
        // write to another folder.
        if (dos_is_link(DATA_PART_FOLDER)) {
            log(ticker + ": data service: INBOX\\PART is a symbolic link, nothing written");
            return false;
        }
        const int h = dos_create_truncate(part);
        const bool written = h >= 0 && dos_write(h, body.data(), static_cast<long>(body.size())) ==
                                           static_cast<long>(body.size());
        // Closes the handle even after a short write, and a failed close counts as a failed
        // download, as a failed write does.
        const bool closed = h >= 0 && dos_close(h) == 0;
        // The rename never replaces a file: one the inbox got meanwhile is kept.
        if (written && closed && dos_rename(part, target) == 0) return true;
        dos_delete(part);
        log(ticker + ": data service: the download could not be put into the inbox");
        return false;
    }

    const std::vector<Wanted>& wanted_;
    const DownloadRun& run_;
    DownloadCounts& counts_;
    DownloadProgress progress_;
};

}  // namespace

DataService data_service_from(const HomeSettings& settings, const std::string& url_override) {
    DataService s;
    std::vector<std::string>* problems = &s.problems;
    // Set from the override alone, so the settings screen can tell which template is in force.
    s.from_environment = !url_override.empty();
    s.url_template = s.from_environment ? url_override : settings.get(DATA_URL_SETTING);
    s.fetch.concurrency = setting_number(settings, DATA_CONCURRENCY_SETTING, DATA_CONCURRENCY_DEFAULT, 1,
                                         HTTP_FETCH_MAX_CONCURRENCY, problems);
    s.fetch.timeout_seconds = setting_number(settings, DATA_TIMEOUT_SETTING, DATA_TIMEOUT_DEFAULT, 1, 600,
                                             problems);
    s.fetch.ca_file = settings.get(DATA_CA_FILE_SETTING);
    return s;
}

std::string data_service_key(const std::string& credentials) {
    std::string key;
    for (char c : credentials) {
        if (c != ' ') key += c;
    }
    return key;
}

std::vector<std::string> active_security_tickers(const std::string& data_path) {
    std::vector<std::string> tickers;
    // A missing list and one that does not open both give an empty result, and nothing is left to
    // close.
    if (!security_list_exists(data_path) || !open_existing_security_list(data_path)) return tickers;
    SecurityRecord record;
    // The walk starts with 'F' and steps with 'N' until no record is left; the list is closed
    // after it.
    for (bool more = walk_security_list('F', record); more; more = walk_security_list('N', record)) {
        if (record.status[0] == 'A') tickers.emplace_back(record.ticker);
    }
    close_keyed_list();
    return tickers;
}

std::string not_csv_reason(const std::string& body) {
    size_t i = 0;
    // A UTF-8 byte order mark is stepped over first, or it would hide a "<" or "{" behind it. A
    // body shorter than three bytes simply does not match.
    if (body.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;
    while (i < body.size() && (body[i] == ' ' || body[i] == '\t' || body[i] == '\r' || body[i] == '\n')) ++i;
    if (i == body.size()) return "an empty answer";
    // Told by the body alone: some services name CSV as text/html or JSON as text/plain.
    if (body[i] == '<') return "an HTML page";
    if (body[i] == '{' || body[i] == '[') return "a JSON text";
    return "";
}

DownloadCounts download_missing_days(const DataService& service, const std::vector<std::string>& tickers,
                                     const DownloadRun& run) {
    DownloadCounts counts;
    auto log = [&](const std::string& line) {
        ++counts.problems;
        if (run.log) run.log(without_key(line, run.key));
    };
    if (service.url_template.empty()) return counts;
    std::string problem;
    // Checked once before the loop, so a bad template gives one line and not one for each ticker.
    if (!check_data_url(service.url_template, &problem)) {
        log("Data service not used: " + problem);
        return counts;
    }
    if (data_url_uses_key(service.url_template) && run.key.empty()) {
        log("Data service not used: the address asks for {key} and no key came with the run");
        return counts;
    }
    // The inbox must exist before the writer makes its part folder inside it.
    if (!dos_directory_exists(INBOX)) dos_make_directory(INBOX);
    std::vector<Wanted> wanted;
    std::vector<std::string> urls;
    for (const std::string& ticker : tickers) {
        // The ticker becomes part of file paths, so one that is not valid is passed over, neither
        // counted nor logged.
        if (!is_valid_ticker(ticker)) continue;
        ++counts.tickers;
        Wanted w;
        w.ticker = ticker;
        w.has_file = last_stored_day(run.data_path, ticker, w.last);
        // With a last day of 14000 the request starts at 14001. Without a price file and with
        // market date 14000 it starts at 13600.
        const DayNumber from = w.has_file ? static_cast<DayNumber>(w.last + 1)
                                          : static_cast<DayNumber>(run.market_date - DATA_HISTORY_DAYS);
        // Must come before the address is built: here the first day asked for would lie after the
        // market date.
        if (w.has_file && w.last >= run.market_date) {
            ++counts.up_to_date;
            continue;
        }
        if (dos_file_exists(std::string(INBOX) + ticker + ".CSV")) {
            log(ticker + ": data service: " + ticker + ".CSV is already in the inbox, not downloaded");
            continue;
        }
        std::string url;
        // Nothing has been fetched yet, so giving up here leaves the inbox as it was.
        if (!expand_data_url(service.url_template, {ticker, from, run.market_date, run.key}, url, &problem)) {
            log("Data service not used: " + problem);
            return counts;
        }
        // Both lists grow together; pushing to one alone would give answers to the wrong ticker.
        wanted.push_back(w);
        urls.push_back(std::move(url));
    }
    counts.fetched = static_cast<int>(urls.size());
    if (urls.empty()) return counts;
    // The writer fills counts while fetch runs, so counts is complete only after that call.
    InboxWriter writer(wanted, run, counts);
    http_fetcher().fetch(urls, service.fetch, writer);
    return counts;
}

}  // namespace tw
