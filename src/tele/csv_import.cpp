// The CSV reader and the import of daily prices into the price files.
#include "tele/csv_import.h"

#include <csv.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>

#include "platform/ascii_case.h"
#include "platform/dos.h"
#include "storage/block_file.h"
#include "storage/keyed_file.h"
#include "storage/list_repair.h"
#include "storage/price_file.h"
#include "storage/printable_text.h"
#include "storage/records.h"
#include "storage/security_list.h"

namespace tw {

namespace {

enum Column {
    COL_DATE,
    COL_OPEN,
    COL_HIGH,
    COL_LOW,
    COL_CLOSE,
    COL_ADJ,
    COL_VOLUME,
    COL_SYMBOL,
    COL_NAME,
    COLUMN_KINDS
};

std::string lower_trimmed(const std::string& text) {
    size_t a = 0, b = text.size();
    // A UTF-8 byte-order mark before the first name.
    if (b >= 3 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
        static_cast<unsigned char>(text[2]) == 0xBF) {
        a = 3;
    }
    while (a < b && (text[a] == ' ' || text[a] == '\t')) ++a;
    while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t')) --b;
    std::string out;
    for (size_t i = a; i < b; ++i) {
        const char c = text[i];
        if (c == '_' || c == ' ' || c == '.') continue;  // "Adj Close", "adj_close"
        out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return out;
}

int column_kind(const std::string& name) {
    const std::string n = lower_trimmed(name);
    if (n == "date" || n == "day" || n == "timestamp") return COL_DATE;
    if (n == "open") return COL_OPEN;
    if (n == "high") return COL_HIGH;
    if (n == "low") return COL_LOW;
    if (n == "close" || n == "last") return COL_CLOSE;
    if (n == "adjclose" || n == "adjustedclose") return COL_ADJ;
    if (n == "volume" || n == "vol") return COL_VOLUME;
    if (n == "symbol" || n == "ticker") return COL_SYMBOL;
    if (n == "name" || n == "security" || n == "description") return COL_NAME;
    return -1;
}

// Collects the fields of one record from libcsv.
struct RecordCollector {
    std::vector<std::string> fields;
    bool ended = false;
};

void on_field(void* text, size_t length, void* data) {
    auto* r = static_cast<RecordCollector*>(data);
    r->fields.emplace_back(text ? static_cast<const char*>(text) : "", text ? length : 0);
}
void on_record(int, void* data) { static_cast<RecordCollector*>(data)->ended = true; }

// Parses one line with the parser (reused between lines).
std::vector<std::string> split_line(csv_parser& parser, const char* line, size_t length) {
    RecordCollector r;
    csv_parse(&parser, line, length, on_field, on_record, &r);
    csv_fini(&parser, on_field, on_record, &r);
    return r.fields;
}

// The fields of one data row as views, reused from row to row so a row costs no
// allocation. A row without a quote and without a CR is split at the delimiter, with the
// spaces and tabs around each field dropped, which is what the CSV reader makes of such
// a row; any other row goes through the reader, its fields copied into `arena`.
struct RowFields {
    std::vector<std::string_view> views;
    std::string arena;
    std::vector<size_t> ends;
};

void on_row_field(void* text, size_t length, void* data) {
    auto* r = static_cast<RowFields*>(data);
    if (text) r->arena.append(static_cast<const char*>(text), length);
    r->ends.push_back(r->arena.size());
}

void split_row(csv_parser& parser, char delimiter, const char* line, size_t length, RowFields& row) {
    row.views.clear();
    if (std::memchr(line, '"', length) == nullptr && std::memchr(line, '\r', length) == nullptr) {
        const char* p = line;
        const char* const end = line + length;
        for (;;) {
            const char* stop = static_cast<const char*>(std::memchr(p, delimiter, static_cast<size_t>(end - p)));
            if (!stop) stop = end;
            const char* a = p;
            const char* b = stop;
            while (a < b && (*a == ' ' || *a == '\t')) ++a;
            while (b > a && (b[-1] == ' ' || b[-1] == '\t')) --b;
            row.views.emplace_back(a, static_cast<size_t>(b - a));
            if (stop == end) break;
            p = stop + 1;
        }
        return;
    }
    row.arena.clear();
    row.ends.clear();
    csv_parse(&parser, line, length, on_row_field, nullptr, &row);
    csv_fini(&parser, on_row_field, nullptr, &row);
    size_t from = 0;
    for (size_t e : row.ends) {
        row.views.emplace_back(row.arena.data() + from, e - from);
        from = e;
    }
}

bool looks_binary(const std::string& bytes) {
    const size_t n = std::min<size_t>(bytes.size(), 4096);
    size_t odd = 0;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == 0) return true;
        if (c < 32 && c != '\n' && c != '\r' && c != '\t') ++odd;
    }
    return odd * 20 > n;  // more than one in twenty
}

bool all_digits(std::string_view t) {
    return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The value of at most four digits.
int digits_value(std::string_view t) {
    int v = 0;
    for (char c : t) v = v * 10 + (c - '0');
    return v;
}

std::string_view trimmed_view(std::string_view text) {
    size_t a = 0, b = text.size();
    while (a < b && (text[a] == ' ' || text[a] == '\t')) ++a;
    while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t')) --b;
    return text.substr(a, b - a);
}

// The double nearest to a plain decimal ("-1234.5", ".5", "7."), as strtod gives it. With
// at most 2^53 as the digits' integer and at most 22 decimals both the integer and the
// power of ten are exact doubles, so one division rounds correctly; longer numbers go to
// the library's conversion.
double plain_decimal_value(const char* text, size_t length) {
    static constexpr double POWERS[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    size_t i = 0;
    const bool negative = length > 0 && text[0] == '-';
    if (negative) i = 1;
    uint64_t digits = 0;
    int decimals = 0;
    bool after_point = false, exact = true;
    for (; i < length; ++i) {
        const char c = text[i];
        if (c == '.') {
            after_point = true;
            continue;
        }
        if (digits > (uint64_t{1} << 53) / 10) {
            exact = false;
            break;
        }
        digits = digits * 10 + static_cast<uint64_t>(c - '0');
        if (after_point) ++decimals;
    }
    if (exact && digits <= (uint64_t{1} << 53) && decimals <= 22) {
        const double v = static_cast<double>(digits) / POWERS[decimals];
        return negative ? -v : v;
    }
    double v = 0;
    std::from_chars(text, text + length, v);
    return v;
}

struct Logger {
    const ImportOptions& options;
    ImportCounts& counts;
    void operator()(const std::string& text) {
        ++counts.problems;
        if (options.log) options.log(text.substr(0, 80));
    }
};

// The problem lines of one file, given out in line order when the file is done: at most
// IMPORT_LOG_LINES_PER_FILE of them, then one line with the count of the rest, so that a
// file of garbage cannot flood the log (nor the memory: only the lowest lines are held).
// Lines without a line number follow the numbered ones in the order they came.
class FileLog {
public:
    FileLog(const ImportOptions& options, const std::string& where) : options_(options), where_(where) {}
    FileLog(const FileLog&) = delete;
    FileLog& operator=(const FileLog&) = delete;
    ~FileLog() {
        keep_lowest();
        if (!options_.log) return;
        for (const Entry& e : entries_) options_.log(e.text);
        if (left_out_ > 0)
            options_.log(where_ + ": " + std::to_string(left_out_) + " further problems not listed");
    }
    void add(const std::string& text) {
        entries_.push_back({line_of(text), text});
        if (entries_.size() >= 2 * static_cast<size_t>(IMPORT_LOG_LINES_PER_FILE)) keep_lowest();
    }

private:
    struct Entry {
        long line;
        std::string text;
    };
    // The number after "<file> line ", or the largest number for a line of the file as a whole.
    long line_of(const std::string& text) const {
        const std::string lead = where_ + " line ";
        long line = 0;
        size_t i = lead.size();
        if (text.compare(0, lead.size(), lead) != 0 || i >= text.size() || text[i] < '0' || text[i] > '9')
            return LONG_MAX;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && line < LONG_MAX / 10; ++i)
            line = line * 10 + (text[i] - '0');
        return line;
    }
    void keep_lowest() {
        std::stable_sort(entries_.begin(), entries_.end(),
                         [](const Entry& a, const Entry& b) { return a.line < b.line; });
        const size_t limit = static_cast<size_t>(IMPORT_LOG_LINES_PER_FILE);
        if (entries_.size() > limit) {
            left_out_ += static_cast<long>(entries_.size() - limit);
            entries_.resize(limit);
        }
    }
    const ImportOptions& options_;
    const std::string where_;
    std::vector<Entry> entries_;
    long left_out_ = 0;
};

// The line for a file that holds none of the tickers a run takes.
std::string not_chosen_line(const std::string& where, const CsvContents& contents, const char* reason) {
    const std::string why = reason && *reason ? reason : "among the tickers this run takes";
    if (contents.series.size() == 1) {
        return where + ": not imported, " + printable_text(contents.series[0].ticker, 10) + " is not " + why;
    }
    return where + ": not imported, none of its " + std::to_string(contents.series.size()) + " tickers is " + why;
}

}  // namespace

bool parse_csv_date(std::string_view raw, DayNumber& day) {
    const std::string_view text = trimmed_view(raw);
    int year = 0, month = 0, d = 0;
    // "T..." or " 00:00:00" after an ISO date.
    const std::string_view t = text.substr(0, text.find_first_of("T "));
    if (t.size() == 8 && all_digits(t)) {
        year = digits_value(t.substr(0, 4));
        month = digits_value(t.substr(4, 2));
        d = digits_value(t.substr(6, 2));
    } else {
        const char sep = t.find('-') != std::string_view::npos ? '-' : '/';
        std::string_view parts[3];
        size_t count = 0, start = 0;
        for (;;) {
            const size_t p = t.find(sep, start);
            if (count == 3) return false;
            parts[count++] = t.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start);
            if (p == std::string_view::npos) break;
            start = p + 1;
        }
        if (count != 3) return false;
        for (const auto& p : parts) {
            if (!all_digits(p) || p.size() > 4) return false;
        }
        if (parts[0].size() == 4) {  // year first: ISO
            if (parts[1].size() > 2 || parts[2].size() > 2) return false;
            year = digits_value(parts[0]);
            month = digits_value(parts[1]);
            d = digits_value(parts[2]);
        } else {  // US: month, day, year
            if (parts[0].size() > 2 || parts[1].size() > 2) return false;
            if (parts[2].size() != 2 && parts[2].size() != 4) return false;
            month = digits_value(parts[0]);
            d = digits_value(parts[1]);
            year = digits_value(parts[2]);
            if (parts[2].size() == 2) year += year >= 70 ? 1900 : 2000;
        }
    }
    if (month < 1 || month > 12 || d < 1) return false;
    static const int LENGTHS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (d > LENGTHS[month - 1] + (month == 2 && leap ? 1 : 0)) return false;
    const int32_t n = calendar_day(year, month, d);
    if (n < EARLIEST_MARKET_DATE || n > 32767) return false;
    day = static_cast<DayNumber>(n);
    return true;
}

bool parse_csv_number(std::string_view raw, double& value, bool comma_is_decimal) {
    const std::string_view t = trimmed_view(raw);
    if (t.empty() || t.size() > 24) return false;
    const size_t last_point = t.rfind('.'), last_comma = t.rfind(',');
    // The decimal mark: the later of "." and "," when both are written, else "." or, in
    // a semicolon file, ","; the other one groups thousands ("1,234.50", "1.234,50").
    char mark = '.';
    if (last_point != std::string_view::npos && last_comma != std::string_view::npos) {
        mark = last_point > last_comma ? '.' : ',';
    } else if (last_comma != std::string_view::npos) {
        mark = comma_is_decimal ? ',' : 0;
    } else if (last_point != std::string_view::npos && t.find('.') != last_point && comma_is_decimal) {
        mark = 0;  // "1.234.567": only grouping
    }
    const char group = mark == '.' ? ',' : mark == ',' ? '.' : (last_comma != std::string_view::npos ? ',' : '.');
    // The plain number ("-1234.5") in a local buffer: the text is at most 24 characters.
    char plain[32];
    size_t length = 0;
    bool point = false, digit = false;
    int run = 0;           // digits since the last group mark
    bool grouped = false;  // a group mark was seen
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '-' && i == 0) {
            plain[length++] = c;
        } else if (c >= '0' && c <= '9') {
            plain[length++] = c;
            digit = true;
            ++run;
        } else if (mark != 0 && c == mark && !point) {
            if (grouped && run != 3) return false;
            plain[length++] = '.';
            point = true;
            run = 0;
        } else if (c == group && !point) {
            // Thousands: one to three digits first, then groups of exactly three.
            if (grouped ? run != 3 : (run < 1 || run > 3)) return false;
            grouped = true;
            run = 0;
        } else {
            return false;
        }
    }
    if (!digit || (grouped && !point && run != 3)) return false;
    value = plain_decimal_value(plain, length);
    return std::isfinite(value);
}

uint32_t shares_to_hundreds(double shares) {
    if (!(shares > 0)) return 0;
    const double hundreds = std::floor(shares / 100.0);
    if (hundreds >= static_cast<double>(PRICE_VOLUME_MAX)) return PRICE_VOLUME_MAX;
    return static_cast<uint32_t>(hundreds);
}

std::string ticker_from_file_name(const std::string& file_name) {
    const size_t dot = file_name.rfind('.');
    const std::string ticker = ascii_upper(file_name.substr(0, dot));
    return is_valid_ticker(ticker) ? ticker : std::string();
}

int read_price_csv(const std::string& bytes, const std::string& file_ticker, CsvContents& out) {
    out = CsvContents{};
    if (bytes.find_first_not_of(" \t\r\n") == std::string::npos) {
        out.problems.push_back({0, "empty file"});
        return -1;
    }
    if (looks_binary(bytes)) {
        out.problems.push_back({0, "not a text file"});
        return -1;
    }
    csv_parser parser;
    if (csv_init(&parser, CSV_APPEND_NULL) != 0) {
        out.problems.push_back({0, "no memory for the reader"});
        return -1;
    }

    int columns[COLUMN_KINDS];
    std::fill(std::begin(columns), std::end(columns), -1);
    bool have_header = false;
    bool comma_is_decimal = false;
    size_t column_count = 0;
    std::map<std::string, size_t> index;  // ticker -> series
    size_t last_series = SIZE_MAX;
    std::string ticker = file_ticker;
    RowFields row;
    long line_number = 0;
    long header_line = 0;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        if (end == std::string::npos) end = bytes.size();
        size_t length = end - pos;
        if (length > 0 && bytes[pos + length - 1] == '\r') --length;
        const char* line = bytes.data() + pos;
        pos = end + 1;
        ++line_number;
        if (std::string_view(line, length).find_first_not_of(" \t") == std::string_view::npos) continue;

        if (!have_header) {
            const std::string_view header(line, length);
            const long commas = std::count(header.begin(), header.end(), ',');
            const long semis = std::count(header.begin(), header.end(), ';');
            comma_is_decimal = semis > commas;
            csv_set_delim(&parser, comma_is_decimal ? ';' : ',');
            const std::vector<std::string> names = split_line(parser, line, length);
            for (size_t i = 0; i < names.size(); ++i) {
                const int kind = column_kind(names[i]);
                if (kind >= 0 && columns[kind] < 0) columns[kind] = static_cast<int>(i);
            }
            if (columns[COL_DATE] < 0 || columns[COL_HIGH] < 0 || columns[COL_LOW] < 0 || columns[COL_CLOSE] < 0) {
                out.problems.push_back({line_number, "no Date, High, Low and Close columns"});
                csv_free(&parser);
                return -1;
            }
            if (columns[COL_SYMBOL] < 0 && file_ticker.empty()) {
                out.problems.push_back({0, "no ticker: neither a Symbol column nor a file name"});
                csv_free(&parser);
                return -1;
            }
            column_count = names.size();
            have_header = true;
            header_line = line_number;
            continue;
        }

        ++out.rows;
        split_row(parser, comma_is_decimal ? ';' : ',', line, length, row);
        const std::vector<std::string_view>& f = row.views;
        if (f.size() < column_count) {
            out.problems.push_back({line_number, "unreadable row"});
            continue;
        }
        CsvDay day;
        day.line = line_number;
        double v = 0;
        bool ok = parse_csv_date(f[columns[COL_DATE]], day.day);
        ok = ok && parse_csv_number(f[columns[COL_HIGH]], day.high, comma_is_decimal);
        ok = ok && parse_csv_number(f[columns[COL_LOW]], day.low, comma_is_decimal);
        ok = ok && parse_csv_number(f[columns[COL_CLOSE]], day.close, comma_is_decimal);
        if (ok && columns[COL_OPEN] >= 0) {
            const std::string_view o = f[columns[COL_OPEN]];
            if (trimmed_view(o).empty()) day.open = day.close;
            else ok = parse_csv_number(o, day.open, comma_is_decimal);
        }
        if (ok && columns[COL_VOLUME] >= 0) {
            const std::string_view vt = f[columns[COL_VOLUME]];
            if (trimmed_view(vt).empty()) v = 0;
            else ok = parse_csv_number(vt, v, comma_is_decimal);
            day.volume = v;
        }
        if (!ok) {
            out.problems.push_back({line_number, "unreadable row"});
            continue;
        }
        // Rows of one ticker come in runs: the series of the row before is tried first.
        size_t series = last_series;
        if (columns[COL_SYMBOL] >= 0) {
            ticker = trimmed_view(f[columns[COL_SYMBOL]]);
            for (char& c : ticker) c = ascii_upper(c);
        }
        if (series == SIZE_MAX || out.series[series].ticker != ticker) {
            auto it = index.find(ticker);
            if (it == index.end()) {
                it = index.emplace(ticker, out.series.size()).first;
                CsvSeries s;
                s.ticker = ticker;
                out.series.push_back(std::move(s));
            }
            series = last_series = it->second;
        }
        CsvSeries& s = out.series[series];
        if (columns[COL_NAME] >= 0 && s.name.empty())
            s.name = std::string(
                trimmed_view(printable_field_text(std::string(f[columns[COL_NAME]]))).substr(0, 35));
        s.days.push_back(day);
    }
    csv_free(&parser);
    if (!have_header) {
        out.problems.push_back({0, "no header line"});
        return -1;
    }
    if (out.rows == 0) {
        out.problems.push_back({header_line, "a header and no rows, nothing to import"});
        return -1;
    }
    return 0;
}

bool ImportSecurityList::open() {
    if (open_) return true;
    char key[128];
    SecurityRecord record;
    std::snprintf(key, sizeof key, "%s", security_list_base_name(data_path_).c_str());
    open_ = security_list_command('O', key, sizeof key, record) >= 0;
    return open_;
}

void ImportSecurityList::close() {
    if (!open_) return;
    close_keyed_list();
    open_ = false;
}

int ImportSecurityList::get(const std::string& ticker, SecurityRecord& record) {
    if (!open()) return -1;
    return find_security(ticker.c_str(), record) ? 1 : 0;
}

bool ImportSecurityList::readable() { return open() && keyed_tree_readable(); }

int ImportSecurityList::store(const std::string& ticker, SecurityRecord& record) {
    if (!open()) return -1;
    char key[16];
    std::snprintf(key, sizeof key, "%s", ticker.c_str());
    return security_list_command('S', key, sizeof key, record);
}

namespace {

// A price file without its header marker is damaged (or no price file at all): the import
// neither extends nor fills it. Logs that, closes the file and gives false.
bool header_usable(const PriceHeader& header, int handle, const std::string& who, Logger& log) {
    if (header.marker_ok) return true;
    dos_close(handle);
    log(who + " price file is damaged (no header marker), left as it is");
    return false;
}

// The entry of a security whose price file the import made: the header's ticker, name and
// first date, type "S", options "N", status "A". Stores it; the Store's result.
int add_list_entry(ImportSecurityList& list, const std::string& ticker, const PriceHeader& header) {
    SecurityRecord added;
    std::snprintf(added.ticker, sizeof added.ticker, "%s", ticker.c_str());
    std::snprintf(added.name, sizeof added.name, "%.35s", printable_field_text(header.name).c_str());
    std::snprintf(added.type, sizeof added.type, "S");
    std::snprintf(added.options, sizeof added.options, "N");
    std::snprintf(added.status, sizeof added.status, "A");
    std::snprintf(added.first_date, sizeof added.first_date, "%s", format_date_text(header.first_date));
    return list.store(ticker, added);
}

// Once per run, with the list open: whether its tree can be read. A damaged list is
// logged once; the run then adds no records to it.
void note_list_damage(ImportSecurityList& list, const ImportOptions& options, ImportCounts& counts) {
    if (counts.security_list_checked) return;
    counts.security_list_checked = true;
    counts.security_list_damaged = !list.readable();
    if (!counts.security_list_damaged) return;
    Logger log{options, counts};
    log(printable_text(security_list_base_name(options.data_path), 24) + " is damaged: no securities added");
    log(std::string("  (") + SECURITY_LIST_DAMAGED_ADVICE + ")");
}

// A new ticker whose price file name is already that of a listed ticker (CON and CONXX
// both have CONXX.DAT) is refused: the two would write into one file. Logs that.
bool file_name_free(ImportSecurityList& list, const std::string& ticker, const std::string& where, Logger& log) {
    const std::string partner = price_file_partner(ticker);
    if (partner.empty()) return true;
    SecurityRecord record;
    const bool taken = list.get(partner, record) == 1;
    if (taken) {
        log(where + ": " + ticker + " not added, its price file " + price_file_path("", ticker) + " is that of " +
            partner);
    }
    return !taken;
}

}  // namespace

namespace {

// Where a series is named in the log: the line of its first row.
std::string series_at(const CsvSeries& series, const std::string& where) {
    const long first = series.days.empty() ? 0 : series.days.front().line;
    return first > 0 ? where + " line " + std::to_string(first) : where;
}

// How many rows a line about a whole series stands for.
std::string rows_left(const CsvSeries& series) {
    const size_t n = series.days.size();
    return n > 1 ? ", " + std::to_string(n) + " rows not imported" : std::string();
}

// The start of a line about one row: "<where> line <n>: <ticker> ".
std::string row_at(const std::string& where, long line, const std::string& ticker) {
    return where + " line " + std::to_string(line) + ": " + ticker + " ";
}

// The line of a row dated before the price file's first date.
std::string before_first_line(const std::string& where, const CsvDay& d, const std::string& ticker,
                              DayNumber first) {
    // format_date_text answers in one buffer: one date at a time.
    const std::string date = format_date_text(d.day);
    return row_at(where, d.line, ticker) + date + " before first date " + format_date_text(first);
}

// A row as a day record: each price as its nearest ten-thousandth, from the value the
// text gave, the volume in hundreds; a volume too large for a record is stored cut, and
// `cut_line` then says so (else it is left empty).
DayRecord row_record(const CsvDay& d, const std::string& where, const std::string& ticker, std::string& cut_line) {
    DayRecord r;
    set_day_price(r, DayPrice::high, fixed_units_of(d.high));
    set_day_price(r, DayPrice::low, fixed_units_of(d.low));
    set_day_price(r, DayPrice::close, fixed_units_of(d.close));
    r.volume = static_cast<int32_t>(shares_to_hundreds(d.volume));
    cut_line.clear();
    if (std::floor(d.volume / 100.0) > static_cast<double>(PRICE_VOLUME_MAX))
        cut_line = row_at(where, d.line, ticker) + format_date_text(d.day) + " volume cut to 16,777,215 hundreds";
    return r;
}

// The days of a price file made new with first date `first`: the days before it are
// logged, the others become its records (row_record).
void new_file_days(const CheckedSeries& checked, const std::string& ticker, const std::string& where,
                   DayNumber first, std::vector<NewPriceDay>& out, std::vector<std::string>& lines) {
    out.clear();
    out.reserve(checked.days.size());
    std::string cut_line;
    for (const CsvDay& d : checked.days) {
        if (d.day < first) {
            lines.push_back(before_first_line(where, d, ticker, first));
            continue;
        }
        NewPriceDay n;
        n.day = d.day;
        n.record = row_record(d, where, ticker, cut_line);
        if (!cut_line.empty()) lines.push_back(cut_line);
        out.push_back(n);
    }
}

// The image of a listed security's new price file, its header from the list's record
// (header_for_new_file): its lines go to `lines`; answers the days it holds.
long compose_listed_file(const CheckedSeries& checked, const CsvSeries& series, const std::string& where,
                         const PriceHeader& header, std::vector<uint8_t>& image, std::vector<std::string>& lines) {
    std::vector<NewPriceDay> days;
    new_file_days(checked, series.ticker, where, header.first_date, days, lines);
    compose_new_price_file(header, days, image);
    return static_cast<long>(days.size());
}

// Whether a file's contents are this run's: they hold one of the chosen tickers, or no
// series at all (a file without one readable row names no ticker of its own).
bool holds_chosen(const CsvContents& contents, const ImportOptions& options) {
    if (!options.only) return true;
    bool chosen = contents.series.empty();
    for (const CsvSeries& s : contents.series) chosen = chosen || options.only->count(s.ticker) > 0;
    return chosen;
}

// The header of the price file a series gets when it has none: from the list's record
// when the security is listed, else the defaults of a new security.
PriceHeader header_for_new_file(const CheckedSeries& checked, const CsvSeries& series, bool listed,
                                const SecurityRecord& record) {
    DayNumber first = checked.days.front().day;
    if (listed && record.first_date[0] != '\0') {
        const DayNumber listed_first = parse_date_text(record.first_date);
        if (listed_first > EARLIEST_MARKET_DATE) first = listed_first;
    }
    const std::string name = !series.name.empty() ? series.name
                             : listed             ? std::string(record.name)
                                                  : series.ticker;
    return new_price_header(series.ticker, name, first, listed && record.type[0] ? record.type[0] : 'S',
                            listed ? record.market : "", listed ? record.group : "",
                            listed && record.options[0] ? record.options[0] : 'N');
}

}  // namespace

CheckedSeries check_series(const CsvSeries& series, const std::string& where, const ImportOptions& options,
                           const HolidayTable& holidays) {
    CheckedSeries c;
    auto log = [&c](std::string text) { c.lines.push_back(std::move(text)); };
    if (!is_valid_ticker(series.ticker)) {
        log(series_at(series, where) + ": \"" + printable_text(series.ticker, 10) +
            "\" is not a valid ticker symbol" + rows_left(series));
        c.state = CheckedSeries::State::invalid_ticker;
        return c;
    }
    if (options.only && options.only->count(series.ticker) == 0) {
        c.state = CheckedSeries::State::passed_over;
        return c;
    }
    // The checks that need no file: the day must be a weekday and make a day.
    std::vector<CsvDay>& days = c.days;
    days.reserve(series.days.size());
    for (const CsvDay& d : series.days) {
        // Built only for a row that is logged.
        const auto at = [&] { return row_at(where, d.line, series.ticker); };
        const int wd = plain_weekday(d.day);
        if (wd == 5 || wd == 6) {
            log(at() + format_date_text(d.day) + " is a weekend");
            continue;
        }
        // A holiday's row is stored as any day (the table may change), but the
        // analysis never reads it: said, so the day is not thought to count.
        if (weekday_of(d.day, holidays) == 7)
            log(at() + format_date_text(d.day) + " stored, but a holiday: the analysis skips it");
        if (d.day > options.latest_day) {
            log(at() + format_date_text(d.day) + " is after today");
            continue;
        }
        if (d.high < 0 || d.low < 0 || d.close < 0 || d.open < 0 || d.volume < 0) {
            log(at() + format_date_text(d.day) + " has a negative value");
            continue;
        }
        if (d.low > d.high || d.close < d.low || d.close > d.high) {
            log(at() + format_date_text(d.day) + " prices do not make a day");
            continue;
        }
        if (d.high >= 32767.0) {
            log(at() + format_date_text(d.day) + " price too large to store");
            continue;
        }
        days.push_back(d);
    }
    std::stable_sort(days.begin(), days.end(), [](const CsvDay& a, const CsvDay& b) { return a.day < b.day; });
    // The same day twice: the later row of the file wins. Done in place, so a long
    // file is held only once more than the reader's rows.
    size_t kept = 0;
    for (size_t i = 0; i < days.size(); ++i) {
        if (kept > 0 && days[kept - 1].day == days[i].day) {
            log(row_at(where, days[i].line, series.ticker) + format_date_text(days[i].day) +
                " given twice, this row kept");
            days[kept - 1] = days[i];
        } else {
            days[kept++] = days[i];
        }
    }
    days.resize(kept);
    if (days.empty()) {
        log(where + ": " + series.ticker + " has no usable days");
        c.state = CheckedSeries::State::no_days;
        return c;
    }
    // The price file of a new security, ready for a batch of new files.
    const PriceHeader header = header_for_new_file(c, series, false, SecurityRecord{});
    std::vector<NewPriceDay> file_days;
    new_file_days(c, series.ticker, where, header.first_date, file_days, c.new_lines);
    compose_new_price_file(header, file_days, c.new_image);
    c.new_days = static_cast<long>(file_days.size());
    return c;
}

int import_price_series(const CsvContents& contents, const std::string& source, const ImportOptions& options,
                        ImportCounts& counts, const std::vector<CheckedSeries>* checked_series,
                        const std::vector<NewPriceFile>* placed) {
    Logger log{options, counts};
    const std::string where = printable_text(source, 16);
    int imported = 0;
    for (size_t index = 0; index < contents.series.size(); ++index) {
        const CsvSeries& series = contents.series[index];
        const bool given = checked_series && index < checked_series->size();
        const CheckedSeries checked_here = given ? CheckedSeries{}
                                                 : check_series(series, where, options, holiday_table);
        const CheckedSeries& checked = given ? (*checked_series)[index] : checked_here;
        for (const std::string& line : checked.lines) log(line);
        if (checked.state == CheckedSeries::State::passed_over) ++counts.series_passed_over;
        if (checked.state != CheckedSeries::State::usable) continue;
        const std::vector<CsvDay>& unique = checked.days;

        // The security list entry.
        ImportSecurityList own_list(options.data_path);
        ImportSecurityList& list = options.security_list ? *options.security_list : own_list;
        SecurityRecord record;
        const bool listed = list.get(series.ticker, record) == 1;
        // A list whose tree cannot be read takes no new records (they would be lost).
        note_list_damage(list, options, counts);
        if (!listed && counts.security_list_damaged) continue;
        if (!listed && !options.add_new) {
            log(series_at(series, where) + ": " + series.ticker + " is not in the security list" +
                rows_left(series));
            continue;
        }
        if (!listed && !file_name_free(list, series.ticker, where, log)) continue;

        // A price file a batch put in place (or failed to) for this series: it was not
        // there when the batch was planned.
        const std::string path = price_file_path(options.data_path, series.ticker);
        const NewPriceFile* batched = nullptr;
        if (placed)
            for (const NewPriceFile& f : *placed)
                if (f.path == path) batched = &f;

        const std::string base = options.data_path + series.ticker;
        PriceHeader header;
        int handle = batched ? -1 : open_price_file(base, &header);
        // An empty file (a creation cut short by an older program) counts as none, and
        // the creation below replaces it.
        bool empty_there = false;
        if (handle >= 0 && dos_seek_end(handle) == 0) {
            dos_close(handle);
            handle = -1;
            empty_there = true;
        }
        if (handle >= 0 && !header_usable(header, handle, where + ": " + series.ticker, log)) continue;
        if (handle < 0) {
            // A new price file, written whole with every day before it takes its name.
            header = header_for_new_file(checked, series, listed, record);
            std::vector<std::string> lines;
            long stored = checked.new_days;
            std::vector<NewPriceFile> one;
            if (!batched) {
                one.push_back(NewPriceFile{path, {}, empty_there, false});
                if (!listed) one[0].image = checked.new_image;
                else stored = compose_listed_file(checked, series, where, header, one[0].image, lines);
                place_new_price_files(options.data_path, one);
                batched = &one[0];
            } else if (listed) {
                // Only its lines and count: the batch holds the file.
                std::vector<NewPriceDay> file_days;
                new_file_days(checked, series.ticker, where, header.first_date, file_days, lines);
                stored = static_cast<long>(file_days.size());
            }
            if (!batched->placed) {
                log(where + ": " + series.ticker + " price file cannot be created");
                continue;
            }
            for (const std::string& line : listed ? lines : checked.new_lines) log(line);
            counts.days_stored += stored;
        } else {
            // Days up to this one are already stored. A file whose only day is its first
            // date and that holds nothing there yet has no days.
            DayNumber stored_until = header.last_date;
            if (header.last_date <= header.first_date) {
                DayRecord r;
                reset_price_cache();
                if (read_day_record(true, handle, header.first_date, header.first_date, r) == 1 && r.high == 0 &&
                    r.low == 0 && r.close == 0 && r.volume == 0) {
                    stored_until = static_cast<DayNumber>(header.first_date - 1);
                }
                reset_price_cache();
            }
            long stored = 0;
            std::string cut_line;
            for (const CsvDay& d : unique) {
                if (d.day < header.first_date) {
                    log(before_first_line(where, d, series.ticker, header.first_date));
                    continue;
                }
                if (!options.overwrite && d.day <= stored_until) continue;
                const DayRecord r = row_record(d, where, series.ticker, cut_line);
                if (!cut_line.empty()) log(cut_line);
                write_day_buffered(handle, header.first_date, d.day, r);
                ++stored;
            }
            if (flush_price_file(handle) != 0) {
                log(where + ": " + series.ticker + " price file could not be written");
                continue;
            }
            counts.days_stored += stored;
        }

        if (!listed) {
            const int stored_record = add_list_entry(list, series.ticker, header);
            if (stored_record < 0) {
                log(where + ": " + series.ticker + " could not be added to the security list");
            } else {
                ++counts.securities_added;
            }
        }
        ++imported;
    }
    return imported;
}

int add_unlisted_price_files(const ImportOptions& options, ImportCounts& counts) {
    if (!open_existing_security_list(options.data_path)) return 0;
    // A damaged list takes no entries; the import says so once.
    const bool readable = keyed_tree_readable();
    std::set<std::string> listed;
    SecurityRecord record;
    for (bool more = readable && walk_security_list('F', record); more && listed.size() < 100000;
         more = walk_security_list('N', record))
        listed.insert(record.ticker);
    close_keyed_list();
    if (!readable) return 0;
    std::vector<std::string> stems;
    DosFindEntry entry;
    for (int r = dos_find_first(options.data_path + "*.DAT", entry); r == 0; r = dos_find_next(entry)) {
        if (entry.is_directory || entry.name.size() < 5) continue;
        const std::string stem = entry.name.substr(0, entry.name.size() - 4);
        const std::string partner = price_file_partner(stem);
        if (is_valid_ticker(stem) && !listed.count(stem) &&
            !(partner.size() < stem.size() && listed.count(partner)))
            stems.push_back(stem);
    }
    Logger log{options, counts};
    ImportSecurityList list(options.data_path);
    int added = 0;
    for (const std::string& stem : stems) {
        PriceHeader header;
        const int handle = open_price_file(options.data_path + stem, &header);
        if (handle < 0) continue;
        dos_close(handle);
        // Only a price file of its own ticker: its header names the ticker whose file it is.
        const std::string ticker = header.ticker;
        if (!header.marker_ok || !is_valid_ticker(ticker) || listed.count(ticker) ||
            price_file_path(options.data_path, ticker) != price_file_path(options.data_path, stem))
            continue;
        if (add_list_entry(list, ticker, header) < 0) {
            log(ticker + ": price file without a list entry, and the entry could not be added");
            continue;
        }
        listed.insert(ticker);
        ++counts.securities_added;
        ++added;
        log(ticker + ": price file without a list entry (an import that was stopped), entry added");
    }
    return added;
}

namespace {
constexpr size_t CSV_FILE_LIMIT = 64u << 20;
}  // namespace

void make_csv_file_ready(const std::string& host_path, const std::string& file_name, const ImportOptions& options,
                         const HolidayTable& holidays, ReadyCsvFile& ready) {
    ready = ReadyCsvFile{};
    std::string bytes;
    ready.read = read_whole_file(host_path, CSV_FILE_LIMIT, bytes);
    if (ready.read != WholeFileRead::ok) return;
    ready.status = read_price_csv(bytes, ticker_from_file_name(file_name), ready.contents);
    if (ready.status != 0) return;
    const std::string where = printable_text(file_name, 16);
    ready.checked.reserve(ready.contents.series.size());
    for (const CsvSeries& s : ready.contents.series)
        ready.checked.push_back(check_series(s, where, options, holidays));
}

bool plan_new_price_files(const ReadyCsvFile& ready, const ImportOptions& options, const ImportCounts& counts,
                          std::vector<NewPriceFile>& batch, std::set<std::string>& paths) {
    if (ready.read != WholeFileRead::ok) return false;
    if (ready.status != 0) return true;  // nothing of it reaches a price file
    // The first use of the list in a run looks at its tree (and says when it is damaged).
    if (!counts.security_list_checked || !options.security_list) return false;
    if (!holds_chosen(ready.contents, options)) return true;
    const size_t first_added = batch.size();
    auto give_up = [&] {
        for (size_t i = first_added; i < batch.size(); ++i) paths.erase(batch[i].path);
        batch.resize(first_added);
        return false;
    };
    ImportSecurityList& list = *options.security_list;
    const std::string no_where;  // the lines of the days are said when the file is imported
    for (size_t i = 0; i < ready.contents.series.size() && i < ready.checked.size(); ++i) {
        const CsvSeries& series = ready.contents.series[i];
        const CheckedSeries& checked = ready.checked[i];
        if (checked.state != CheckedSeries::State::usable) continue;
        SecurityRecord record;
        const int got = list.get(series.ticker, record);
        if (got < 0) return give_up();
        const bool listed = got == 1;
        if (!listed && (counts.security_list_damaged || !options.add_new)) continue;
        const std::string path = price_file_path(options.data_path, series.ticker);
        if (path.empty() || paths.count(path)) return give_up();
        if (!listed) {
            const std::string partner = price_file_partner(series.ticker);
            SecurityRecord other;
            if (!partner.empty() && list.get(partner, other) == 1) continue;  // refused, and said, on its own
        }
        // A price file that is there is filled in place, on its own; only one that is not
        // there (or is empty) is made new.
        bool empty_there = false;
        const int handle = open_price_file(options.data_path + series.ticker);
        if (handle >= 0) {
            empty_there = dos_seek_end(handle) == 0;
            dos_close(handle);
            if (!empty_there) return give_up();
        } else if (dos_last_error() != DOS_FILE_NOT_FOUND) {
            return give_up();
        }
        NewPriceFile f;
        f.path = path;
        f.replaces_empty = empty_there;
        if (listed) {
            std::vector<std::string> lines;
            compose_listed_file(checked, series, no_where, header_for_new_file(checked, series, true, record),
                                f.image, lines);
        } else {
            f.image = checked.new_image;
        }
        paths.insert(path);
        batch.push_back(std::move(f));
    }
    return true;
}

int import_csv_file(const std::string& dos_path, const std::string& file_name, const ImportOptions& given,
                    ImportCounts& counts, ReadyCsvFile* ready, const std::vector<NewPriceFile>* placed) {
    const std::string where = printable_text(file_name, 16);
    FileLog file_log(given, where);
    ImportOptions options = given;
    if (given.log) options.log = [&file_log](const std::string& text) { file_log.add(text); };
    Logger log{options, counts};
    CsvContents own_contents;
    CsvContents& contents = ready && ready->read == WholeFileRead::ok ? ready->contents : own_contents;
    int status = 0;
    if (ready && ready->read == WholeFileRead::ok) {
        ++counts.files;
        status = ready->status;
    } else {
        ready = nullptr;
        const int handle = dos_open(dos_path, DosAccess::read);
        if (handle < 0) {
            // A FIFO, device or socket is refused by the open (it would block the run).
            log(where + (dos_file_exists(dos_path) ? ": cannot be read" : ": not a plain file, left alone"));
            return -1;
        }
        std::string bytes;
        const bool too_big = !read_to_end(handle, bytes, CSV_FILE_LIMIT);
        dos_close(handle);
        ++counts.files;
        if (too_big) {
            log(where + ": larger than 64 MB, not read");
            return -1;
        }
        status = read_price_csv(bytes, ticker_from_file_name(file_name), contents);
    }
    if (options.only && status == 0) {
        // A file that holds none of the chosen tickers is not this run's: it is left as
        // it is, with one line saying why, its other problems for the run that takes it.
        // A file without one readable row names no ticker of its own: its rows'
        // problems are said, since the run cannot tell whose file it is.
        if (!holds_chosen(contents, options)) {
            counts.series_passed_over += static_cast<int>(contents.series.size());
            log(not_chosen_line(where, contents, options.only_reason));
            return 0;
        }
    }
    counts.rows += contents.rows;
    for (const CsvProblem& p : contents.problems) {
        log(p.line > 0 ? where + " line " + std::to_string(p.line) + ": " + p.text : where + ": " + p.text);
    }
    if (status < 0) return -1;
    return import_price_series(contents, file_name, options, counts, ready ? &ready->checked : nullptr, placed);
}

namespace {
// A stored price with four decimals ("12.7000", "-0.5000").
std::string stored_price_text(const DayRecord& r, DayPrice which) {
    const FixedUnits u = day_price_units(r, which);
    const long m = u < 0 ? -static_cast<long>(u) : u;
    char text[32];
    std::snprintf(text, sizeof text, "%s%ld.%04ld", u < 0 ? "-" : "", m / FIXED_UNITS_PER_ONE,
                  m % FIXED_UNITS_PER_ONE);
    return text;
}
}  // namespace

int export_price_csv(const std::string& data_path, const std::string& ticker, std::string& out) {
    if (!is_valid_ticker(ticker)) return -1;
    PriceHeader header;
    const int handle = open_price_file(data_path + ticker, &header);
    if (handle < 0) return -1;
    out = "Date,High,Low,Close,Volume\r\n";
    reset_price_cache();
    int rows = 0;
    for (DayNumber d = header.first_date; d <= header.last_date && d >= header.first_date; ++d) {
        if (!is_weekday(d)) continue;
        DayRecord r;
        if (read_day_record(false, handle, header.first_date, d, r) != 1) break;
        if (r.high == 0 && r.low == 0 && r.close == 0 && r.volume == 0) continue;
        int month, mday, y;
        split_day_number(d, month, mday, y);
        // The prices as stored, to the ten-thousandth (their floats cannot tell
        // neighbouring ten-thousandths apart above 2,048).
        char line[160];
        std::snprintf(line, sizeof line, "%04d-%02d-%02d,%s,%s,%s,%ld\r\n", y + 1900, month, mday,
                      stored_price_text(r, DayPrice::high).c_str(), stored_price_text(r, DayPrice::low).c_str(),
                      stored_price_text(r, DayPrice::close).c_str(), static_cast<long>(r.volume) * 100);
        out += line;
        ++rows;
        if (d == 32767) break;
    }
    reset_price_cache();
    dos_close(handle);
    return rows;
}

}  // namespace tw
