#pragma once
// Daily prices from CSV files into the price files: the reader (libcsv underneath) and the
// import of one file with its checks. Everything read is untrusted: a ticker from a file
// name or a file's contents becomes a file name only after is_valid_ticker; every
// problem is reported as one line of text and the import goes on.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/whole_file_read.h"
#include "storage/calendar.h"
#include "storage/price_file.h"
#include "storage/records.h"

namespace tw {

// One row of a CSV file as read (prices as written, volume in shares).
struct CsvDay {
    long line = 0;  // line number in the file (1 = the header)
    DayNumber day = 0;
    double open = 0, high = 0, low = 0, close = 0;
    double volume = 0;  // shares
};

// The rows of one ticker, in file order.
struct CsvSeries {
    std::string ticker;  // as written in the file (or taken from the file name), capitals
    std::string name;    // from a Name column when there is one
    std::vector<CsvDay> days;
};

struct CsvProblem {
    long line = 0;  // 0: the file as a whole
    std::string text;
};

struct CsvContents {
    std::vector<CsvSeries> series;
    std::vector<CsvProblem> problems;
    long rows = 0;  // data rows seen (good and bad)
};

// Reads the whole text of a CSV file. The header names its columns (any order, any case):
// Date, Open, High, Low, Close, Adj Close, Volume, and optionally Symbol or Ticker and
// Name; the delimiter is a comma or, when the header has more semicolons than commas, a
// semicolon. Without a Symbol/Ticker column every row belongs to `file_ticker`.
// Returns 0 when a header and at least one row were found (rows may still have problems),
// -1 when the file is empty, binary, has no usable header or a header and no rows (a
// problem says which).
int read_price_csv(const std::string& bytes, const std::string& file_ticker, CsvContents& out);

// "2024-03-15", "2024/03/15", "03/15/2024", "3/15/24", "20240315": the day number, or
// false for a text that is not a date (or lies outside the day-number range).
bool parse_csv_date(std::string_view text, DayNumber& day);
// A price or volume text: digits with an optional leading "-" and one decimal mark;
// thousands may be grouped ("1,234,567", "1,234.50", "1.234,50"). With both marks
// written, the later one is the decimal mark; a lone "," is the decimal mark when
// `comma_is_decimal` (semicolon files), else a thousands mark, so "1,234" in a comma file
// reads 1234. False for anything else, badly grouped digits, infinities and NaN included.
bool parse_csv_number(std::string_view text, double& value, bool comma_is_decimal = true);
// Shares to the stored hundreds: rounded down, 0 for a negative count, saturated at the
// 24-bit maximum.
uint32_t shares_to_hundreds(double shares);
// The ticker a file name stands for: the name before its last ".", in capitals; empty
// when that is not a valid ticker.
std::string ticker_from_file_name(const std::string& file_name);

// The security list held open for the length of an import run, so that a file costs a
// lookup and, for a new ticker, a store, not two opens and closes of the list. Opened at
// its first use; each store still closes and reopens the list's files as every store
// does, so the list on disk is as sound after a crash as with a list opened per file.
// While it is open no other keyed file may be used.
class ImportSecurityList {
public:
    explicit ImportSecurityList(std::string data_path) : data_path_(std::move(data_path)) {}
    ~ImportSecurityList() { close(); }
    ImportSecurityList(const ImportSecurityList&) = delete;
    ImportSecurityList& operator=(const ImportSecurityList&) = delete;
    // The record of a ticker: 1 found, 0 not listed, -1 the list cannot be opened.
    [[nodiscard]] int get(const std::string& ticker, SecurityRecord& record);
    // Stores a record under its ticker: as the keyed files' Store (-1 nothing stored).
    [[nodiscard]] int store(const std::string& ticker, SecurityRecord& record);
    // Whether the list opens and its tree can be read in full (keyed_tree_readable).
    [[nodiscard]] bool readable();
    void close();

private:
    [[nodiscard]] bool open();
    std::string data_path_;
    bool open_ = false;
};

// How one import runs.
struct ImportOptions {
    std::string data_path;                        // DOS data path ending in a backslash
    bool add_new = false;                         // create price file and list record for a new ticker
    bool overwrite = false;                       // days already stored are replaced by the file's values
    const std::set<std::string>* only = nullptr;  // when set: import only these tickers
    // Why a ticker outside `only` is not taken, as it follows "AAA is not " in the log
    // ("in the security list").
    const char* only_reason = nullptr;
    // The run's open security list; without one each file opens and closes the list.
    ImportSecurityList* security_list = nullptr;
    // Days after this one (today) are logged and skipped: a stored future day would raise
    // the file's last date and hide every later import of the days before it.
    DayNumber latest_day = 32767;
    // Where each problem goes (one line of at most 80 characters each).
    std::function<void(const std::string&)> log;
};

struct CheckedSeries;

struct ImportCounts {
    int files = 0;         // files read
    int files_moved = 0;   // files moved to the DONE folder
    long rows = 0;         // data rows seen
    long days_stored = 0;  // days written into price files
    int securities_added = 0;
    int problems = 0;                    // lines logged
    int series_passed_over = 0;          // tickers of a file left alone: not among the chosen ones
    bool security_list_checked = false;  // the list's tree was looked at in this run
    bool security_list_damaged = false;  // it cannot be read: no records are added
};

// Imports the series of one file's contents. Days after the stored last date are added
// (all days when overwriting); a day before the security's first data date, a weekend,
// a day that is not a day (low above high, close outside the range, a negative value) is
// logged and skipped. `source` names the file in the log lines. Returns the number of
// series imported (tickers written), 0 when none applied.
int import_price_series(const CsvContents& contents, const std::string& source, const ImportOptions& options,
                        ImportCounts& counts, const std::vector<CheckedSeries>* checked = nullptr,
                        const std::vector<NewPriceFile>* placed = nullptr);

// Gives every price file of the data path that has no entry in the security list (an
// import stopped between creating the file and storing its entry) its entry, from its
// header, and logs each. Only files whose header names their own ticker count; a damaged
// list is left alone (the import says so). Returns the entries added.
int add_unlisted_price_files(const ImportOptions& options, ImportCounts& counts);

// Problem lines logged for one file at most; the rest are counted in ImportCounts and
// summed up in one further line.
constexpr long IMPORT_LOG_LINES_PER_FILE = 200;

// A series checked as far as its file's text allows, without the security list or a
// price file: the problem lines those checks log, in order, and the usable days, in day
// order with each day once. With them the price file a new security gets (first date its
// first day, the name of the file or the ticker, type "S", options "N"): its whole image
// and the lines its days log.
struct CheckedSeries {
    enum class State { invalid_ticker, passed_over, no_days, usable };
    State state = State::usable;
    std::vector<std::string> lines;
    std::vector<CsvDay> days;
    std::vector<uint8_t> new_image;
    std::vector<std::string> new_lines;
    long new_days = 0;
};

// One file of the inbox made ready on a worker: read (through the whole-file read, by its
// host path), its text read, each series checked. Touches nothing but its arguments and
// `holidays`. A read that is not ok leaves the file to the run's thread, which reads it
// the DOS way and says what is wrong with it.
struct ReadyCsvFile {
    WholeFileRead read = WholeFileRead::failed;
    int status = -1;  // read_price_csv
    CsvContents contents;
    std::vector<CheckedSeries> checked;  // one for each series of contents
};
void make_csv_file_ready(const std::string& host_path, const std::string& file_name, const ImportOptions& options,
                         const HolidayTable& holidays, ReadyCsvFile& ready);

// The price files a ready file's import makes new, planned for a batch: each such file
// (image and path) is added to `batch` and its path to `paths`. False when the file needs
// something a batch cannot give (a price file already there, a path the batch already
// holds, the first look at the list of a run): it is then imported on its own, after the
// batch. Reads the list and the data folder; changes nothing.
[[nodiscard]] bool plan_new_price_files(const ReadyCsvFile& ready, const ImportOptions& options,
                                        const ImportCounts& counts, std::vector<NewPriceFile>& batch,
                                        std::set<std::string>& paths);

// Reads and imports one file of the inbox ("C:\INBOX\IBM.CSV"); the file's name gives
// the ticker when the contents have none. Returns as import_price_series; -1 when the
// file could not be read or has no usable contents (logged). With options.only set, a
// file holding none of those tickers is passed over: 0, and one line says so. The
// problem lines of the file reach options.log in line order once the file is done.
// With `ready` the file is not read again; with `placed` the price files a batch already
// put in place for it (or failed to) are taken from there.
int import_csv_file(const std::string& dos_path, const std::string& file_name, const ImportOptions& options,
                    ImportCounts& counts, ReadyCsvFile* ready = nullptr,
                    const std::vector<NewPriceFile>* placed = nullptr);

// The stored days of one security as CSV text ("Date,High,Low,Close,Volume": the
// columns a price file holds, no open is made up; ISO dates, volume in shares); days
// without data are left out. -1 when the price file
// cannot be opened.
int export_price_csv(const std::string& data_path, const std::string& ticker, std::string& out);

}  // namespace tw
