// The CSV reader and the import into price files and the security list.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/dos.h"
#include "storage/comm_log.h"
#include "storage/interrupted_work.h"
#include "storage/keyed_file.h"
#include "storage/price_file.h"
#include "storage/records.h"
#include "support/armed_fault.h"
#include "support/exact_price_cases.h"
#include "support/temp_home.h"
#include "tele/csv_import.h"

namespace tw {
namespace {

// Builds the expected day through the program's own two-digit-year parser, so the CSV parser is
// compared with parse_date_text. The century is lost on the way: 1999 becomes "99" and 2024
// becomes "24", so this helper suits only years that parse_date_text puts back in the right
// century.
DayNumber ymd(int y, int m, int d) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", m, d, y % 100);
    return parse_date_text(text);
}

TEST(CsvDate, FormsAndRefusals) {
    struct Case {
        const char* text;
        bool ok;
        int y, m, d;
    };
    // The accepted forms are year first, month first and eight plain digits, with blanks around
    // them or a time after them. "15/03/2024" is refused because 15 is read as the month, not
    // swapped with the day. 1969-12-31 and 2070-01-01 are real dates just outside the accepted
    // years, and "3/15/202" has a year of neither two nor four digits.
    const Case cases[] = {
        {"2024-03-15", true, 2024, 3, 15},
        {"2024/03/15", true, 2024, 3, 15},
        {"03/15/2024", true, 2024, 3, 15},
        {"3/5/24", true, 2024, 3, 5},
        {"12/31/99", true, 1999, 12, 31},
        {"20240315", true, 2024, 3, 15},
        {" 2024-03-15 ", true, 2024, 3, 15},
        {"2024-03-15T00:00:00", true, 2024, 3, 15},
        {"2024-02-29", true, 2024, 2, 29},
        {"2023-02-29", false, 0, 0, 0},
        {"2024-13-01", false, 0, 0, 0},
        {"15/03/2024", false, 0, 0, 0},
        {"2024-03", false, 0, 0, 0},
        {"", false, 0, 0, 0},
        {"abc", false, 0, 0, 0},
        {"1969-12-31", false, 0, 0, 0},
        {"2070-01-01", false, 0, 0, 0},
        {"-1/-1/-1", false, 0, 0, 0},
        {"99999-01-01", false, 0, 0, 0},
        {"3/15/202", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The day is compared only for accepted texts; what a refusal leaves in it is not fixed by
        // this test.
        DayNumber day = 0;
        EXPECT_EQ(parse_csv_date(c.text, day), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(day, ymd(c.y, c.m, c.d)) << c.text;
        }
    }
}

TEST(CsvNumbers, PricesVolumesAndTickers) {
    struct N {
        const char* text;
        bool ok;
        double value;
    };
    // Exponents, "nan" and "inf" are refused although the C library's number parser would take
    // them. The call without a third argument reads "12,25" as 12.25, so a lone comma counts as
    // the decimal mark by default; the next table passes the choice explicitly.
    const N numbers[] = {{"12.5", true, 12.5}, {" 7 ", true, 7},  {"12,25", true, 12.25}, {"-3", true, -3},
                         {"1e5", false, 0},    {"nan", false, 0}, {"null", false, 0},     {"1.2.3", false, 0},
                         {"", false, 0},       {"-", false, 0},   {".5", true, 0.5},      {"inf", false, 0}};
    for (const N& n : numbers) {
        double v = -99;
        EXPECT_EQ(parse_csv_number(n.text, v), n.ok) << n.text;
        if (n.ok) {
            EXPECT_DOUBLE_EQ(v, n.value) << n.text;
        }
    }
    // Grouped thousands; a lone "," is the decimal mark only in a semicolon file.
    struct G {
        const char* text;
        bool comma_is_decimal;
        bool ok;
        double value;
    };
    // When both marks occur, the last one is the decimal mark: "1.234,50" gives 1234.5 even with
    // the flag false. Grouping marks must be followed by exactly three digits, which is why
    // "12,5", "1,23,456" and "1,2345" fail with the flag false. With the flag true, "1.234.567" is
    // still a grouped whole number.
    const G grouped[] = {{"1,234", false, true, 1234},      {"1,234,567.5", false, true, 1234567.5},
                         {"1.234,50", false, true, 1234.5}, {"12,5", false, false, 0},
                         {"1,23,456", false, false, 0},     {"1,2345", false, false, 0},
                         {"1,234.5.6", false, false, 0},    {"1.5.6", false, false, 0},
                         {"12,25", true, true, 12.25},      {"1.234.567", true, true, 1234567},
                         {"1.234,5", true, true, 1234.5},   {"-1,000.25", false, true, -1000.25}};
    for (const G& g : grouped) {
        double v = -99;
        EXPECT_EQ(parse_csv_number(g.text, v, g.comma_is_decimal), g.ok) << g.text;
        if (g.ok) {
            EXPECT_DOUBLE_EQ(v, g.value) << g.text;
        }
    }
    EXPECT_EQ(shares_to_hundreds(-500), 0u);
    EXPECT_EQ(shares_to_hundreds(99), 0u);
    // Odd lots are cut, not rounded: 12345 shares are 123 hundreds. The ceiling 16777215 is the
    // largest 24-bit number; 1677721500 shares reach it exactly, and larger counts stay there
    // instead of wrapping. Negative counts and NaN become 0.
    EXPECT_EQ(shares_to_hundreds(12345), 123u);
    EXPECT_EQ(shares_to_hundreds(1677721500.0), 16777215u);
    EXPECT_EQ(shares_to_hundreds(9e18), 16777215u);
    EXPECT_EQ(shares_to_hundreds(std::nan("")), 0u);

    struct T {
        const char* name;
        const char* ticker;
    };
    // An empty result means the name holds no usable ticker. CON is accepted here although DOS
    // reserves it as a device name; the price file gets a different name later, as the CONXX.DAT
    // tests show.
    const T tickers[] = {{"ibm.csv", "IBM"}, {"BRK-B.CSV", "BRK-B"},  {"CON.csv", "CON"}, {"../EVIL.csv", ""},
                         {"a\\b.csv", ""},   {"TOOLONGNAME.csv", ""}, {"-X.csv", ""},     {"A--B.csv", ""},
                         {".csv", ""},       {"prices.2024.csv", ""}};
    for (const T& t : tickers) EXPECT_EQ(ticker_from_file_name(t.name), t.ticker) << t.name;
}

TEST(CsvReader, HeaderForms) {
    struct Case {
        const char* text;
        const char* ticker;
        double close;
        double volume;
    };
    // Columns are found by their header names, so their order is free, "Adj Close" is not mistaken
    // for "Close", and a file without a Volume column gives volume 0. The third case starts with a
    // UTF-8 byte order mark, which must not become part of the "date" heading.
    const Case cases[] = {
        {"Date,Open,High,Low,Close,Volume\n2024-03-15,10,11,9,10.5,120000\n", "IBM", 10.5, 120000},
        {"Date,Open,High,Low,Close,Adj Close,Volume\r\n03/15/2024,10,11,9,10.5,9.9,700\r\n", "IBM", 10.5, 700},
        {"\xEF\xBB\xBF"
         "date;open;high;low;close;volume\n15.03.2024;1;2;1;1;1\n2024-03-15;10,5;11,25;9;10,75;50\n",
         "IBM", 10.75, 50},
        {"Volume,Close,Low,High,Date\n5,10.5,9,11,2024-03-15\n", "IBM", 10.5, 5},
        {"Date,High,Low,Close\n2024-03-15,11,9,10.5\n", "IBM", 10.5, 0},
        {"Date,High,Low,Close,Volume\r\n2024-03-15,\"1,011\",9,\"1,010.50\",\"1,234,500\"\r\n", "IBM", 1010.5,
         1234500},
    };
    for (const Case& c : cases) {
        CsvContents out;
        ASSERT_EQ(read_price_csv(c.text, "IBM", out), 0) << c.text;
        ASSERT_EQ(out.series.size(), 1u) << c.text;
        EXPECT_EQ(out.series[0].ticker, c.ticker);
        ASSERT_FALSE(out.series[0].days.empty()) << c.text;
        // The last day is checked because the semicolon case has two rows, the first of which is
        // rejected.
        const CsvDay& d = out.series[0].days.back();
        EXPECT_EQ(d.day, ymd(2024, 3, 15)) << c.text;
        EXPECT_DOUBLE_EQ(d.close, c.close) << c.text;
        EXPECT_DOUBLE_EQ(d.volume, c.volume) << c.text;
    }
    // The semicolon file's European date is one unreadable row, on line 2.
    CsvContents semi;
    read_price_csv(cases[2].text, "IBM", semi);
    ASSERT_EQ(semi.problems.size(), 1u);
    EXPECT_EQ(semi.problems[0].line, 2);

    // A Symbol column: several tickers in one file, names from a Name column.
    CsvContents multi;
    // With a Symbol column the ticker argument may be empty. "aaa" and "AAA" fall into one series
    // because symbols are put in upper case, and the series keep the order in which their tickers
    // first appear, so AAA holds two days and BBB one.
    ASSERT_EQ(read_price_csv("Symbol,Name,Date,High,Low,Close,Volume\n"
                             "aaa,Alpha Corp,2024-03-14,2,1,1.5,100\n"
                             "BBB,Beta,2024-03-14,4,3,3.5,200\n"
                             "AAA,Alpha Corp,2024-03-15,2,1,1.25,300\n",
                             "", multi),
              0);
    ASSERT_EQ(multi.series.size(), 2u);
    EXPECT_EQ(multi.series[0].ticker, "AAA");
    EXPECT_EQ(multi.series[0].name, "Alpha Corp");
    EXPECT_EQ(multi.series[0].days.size(), 2u);
    EXPECT_EQ(multi.series[1].ticker, "BBB");
    EXPECT_EQ(multi.rows, 3);
}

TEST(CsvReader, PlainRowsReadAsQuotedOnesDo) {
    // A row without quotes is split without the quoting reader; each pair must read the
    // same: blanks around fields, an empty field, a missing one, a stray CR inside.
    struct Pair {
        const char* plain;
        const char* quoted;
    };
    // Quoting at least one field is what sends a row through the other reader; the remaining
    // fields may stay plain. The second pair separates an empty field from a missing one, the
    // third leaves the volume out, and the last has a field more than the header names.
    const Pair pairs[] = {
        {"2024-03-15, 10 ,\t11,9 ,10.5,120000", "\"2024-03-15\",\"10\",\"11\",\"9\",\"10.5\",\"120000\""},
        {"2024-03-15,,11,9,10.5,", "\"2024-03-15\",\"\",11,9,10.5,\"\""},
        {"2024-03-15,10,11,9,10.5", "\"2024-03-15\",10,11,9,10.5"},
        {"2024-03-15,10,11\r,9,10.5,7", "\"2024-03-15\",10,11\r,9,10.5,7"},
        {" 2024-03-15 ,10,11,9,10.5,7,extra", "\"2024-03-15\",10,11,9,10.5,7,extra"},
    };
    for (const Pair& p : pairs) {
        CsvContents a, b;
        const std::string header = "Date,Open,High,Low,Close,Volume\n";
        ASSERT_EQ(read_price_csv(header + p.plain + "\n", "IBM", a), 0) << p.plain;
        ASSERT_EQ(read_price_csv(header + p.quoted + "\n", "IBM", b), 0) << p.quoted;
        ASSERT_EQ(a.series.size(), b.series.size()) << p.plain;
        ASSERT_EQ(a.problems.size(), b.problems.size()) << p.plain;
        // Two empty results agree as well, as the sizes were compared above; there is then no day
        // to look at.
        if (a.series.empty()) continue;
        ASSERT_EQ(a.series[0].days.size(), 1u) << p.plain;
        const CsvDay &x = a.series[0].days[0], &y = b.series[0].days[0];
        EXPECT_EQ(x.day, y.day) << p.plain;
        EXPECT_EQ(x.open, y.open) << p.plain;
        EXPECT_EQ(x.high, y.high) << p.plain;
        EXPECT_EQ(x.close, y.close) << p.plain;
        EXPECT_EQ(x.volume, y.volume) << p.plain;
    }
}

TEST(CsvReader, BadInputGivesProblemsNotRows) {
    struct Case {
        std::string bytes;
        int status;
        long problem_line;
    };
    const Case cases[] = {
        {"", -1, 0},
        {"   \r\n\n", -1, 0},
        {std::string("Date,High\0\x01\x02", 12), -1, 0},
        {"hello world\nthis is not prices\n", -1, 1},
        {"Date,Open,High,Low,Close\n2024-03-15,1,2\n", 0, 2},
        {"Date,Open,High,Low,Close\n\"2024-03-15,1,2,1,1\n", 0, 2},
        {"Date,Open,High,Low,Close\nnull,null,null,null,null\n", 0, 2},
    };
    for (const Case& c : cases) {
        CsvContents out;
        EXPECT_EQ(read_price_csv(c.bytes, "IBM", out), c.status) << c.bytes;
        ASSERT_FALSE(out.problems.empty()) << c.bytes;
        EXPECT_EQ(out.problems[0].line, c.problem_line) << c.bytes;
        for (const auto& s : out.series) EXPECT_TRUE(s.days.empty()) << c.bytes;
    }
    // No ticker at all: no Symbol column and a file name that is no ticker.
    CsvContents none;
    EXPECT_EQ(read_price_csv("Date,High,Low,Close\n2024-03-15,2,1,1\n", "", none), -1);
}

// An import into a fresh data folder with the log collected.
struct ImportFixture : ::testing::Test {
    // Declared first, so that it is built before SetUp makes C:\DATA on the mapped drive and
    // destroyed after the other members. GoogleTest builds a new fixture for each test, so the
    // files, log, options and counts start fresh every time.
    testing::TempHome home;
    std::vector<std::string> log;
    ImportOptions options;
    ImportCounts counts;
    void SetUp() override {
        dos_make_directory("C:\\DATA");
        options.data_path = "C:\\DATA\\";
        options.add_new = true;
        options.log = [this](const std::string& line) { log.push_back(line); };
    }
    // Takes the path of a real import without a CSV file on disk: the text is parsed, with the
    // ticker taken from the file name unless a Symbol column gives it, then stored. Returns -1
    // when the text cannot be read, otherwise the result of import_price_series, which in these
    // tests is the number of tickers stored. Options, counts and log carry over between calls in
    // one test.
    int import(const std::string& csv, const std::string& name = "IBM.CSV") {
        CsvContents contents;
        if (read_price_csv(csv, ticker_from_file_name(name), contents) != 0) return -1;
        return import_price_series(contents, name, options, counts);
    }
    bool logged(const std::string& part) const {
        for (const auto& l : log) {
            if (l.find(part) != std::string::npos) return true;
        }
        return false;
    }
    // Reads one stored day back from the price file itself. If the file cannot be opened, the test
    // is marked failed, an untouched record comes back and the caller's header is not written.
    DayRecord day(const std::string& ticker, DayNumber d, PriceHeader* header = nullptr) {
        PriceHeader h;
        const int handle = open_price_file("C:\\DATA\\" + ticker, &h);
        DayRecord r;
        EXPECT_GE(handle, 0) << ticker;
        if (handle < 0) return r;
        // Without the reset, the record could come from data cached before the latest import
        // instead of from the file.
        reset_price_cache();
        read_day_record(true, handle, h.first_date, d, r);
        // Closed here because some tests check that no DOS handle is left open.
        dos_close(handle);
        if (header) *header = h;
        return r;
    }
    // Looks a ticker up in the security list by opening, getting and closing it within one call,
    // so the list is not held open between imports. The found pointer is written without a check
    // and must not be null.
    SecurityRecord listed(const std::string& ticker, bool* found) {
        char key[64];
        SecurityRecord r;
        std::snprintf(key, sizeof key, "C:\\DATA\\SECLIST");
        security_list_command('O', key, sizeof key, r);
        // The same buffer held the path for the open command; for the lookup it has to hold the
        // ticker.
        std::snprintf(key, sizeof key, "%s", ticker.c_str());
        *found = security_list_command('G', key, sizeof key, r) == 1;
        security_list_command('C', key, sizeof key, r);
        return r;
    }
};

TEST_F(ImportFixture, NewTickerThenNewDaysOnly) {
    // The rows come as the 13th, 12th and 14th, so the lowest day must become the file's first
    // date. Volumes are stored in hundreds: 123456 shares become 1234. The last row would need
    // 999999999 hundreds and is cut to 16777215.
    ASSERT_EQ(import("Date,Open,High,Low,Close,Volume\n"
                     "2024-03-13,10,11,9,10,123456\n"
                     "2024-03-12,10,10.5,9.5,10.25,100\n"  // out of order: sorted
                     "2024-03-14,10,12,10,11.5,99999999999\n"),
              1);
    // The one volume too large for the file is stored cut, and said.
    ASSERT_EQ(log.size(), 1u);
    // The line number is the row's place in the CSV text, not its place after sorting.
    EXPECT_EQ(log[0], "IBM.CSV line 4: IBM 03/14/24 volume cut to 16,777,215 hundreds");
    PriceHeader h;
    DayRecord r = day("IBM", ymd(2024, 3, 13), &h);
    EXPECT_EQ(h.first_date, ymd(2024, 3, 12));
    EXPECT_EQ(h.last_date, ymd(2024, 3, 14));
    EXPECT_FLOAT_EQ(r.high, 11);
    EXPECT_EQ(r.volume, 1234);
    EXPECT_EQ(day("IBM", ymd(2024, 3, 14)).volume, 16777215);
    EXPECT_FLOAT_EQ(day("IBM", ymd(2024, 3, 12)).close, 10.25f);
    bool found = false;
    SecurityRecord s = listed("IBM", &found);
    ASSERT_TRUE(found);
    // Without a Name column the ticker serves as the name.
    EXPECT_STREQ(s.name, "IBM");
    EXPECT_STREQ(s.status, "A");
    EXPECT_STREQ(s.type, "S");
    EXPECT_STREQ(s.first_date, "03/12/24");
    EXPECT_EQ(counts.securities_added, 1);

    // A later file: the stored days stay, the new one is added, the last date follows.
    ASSERT_EQ(import("Date,Open,High,Low,Close,Volume\n"
                     "2024-03-14,1,1,1,1,100\n"
                     "2024-03-15,12,13,11,12.5,500\n"),
              1);
    // The file offers a close of 1 for the 14th, but with overwrite off the stored 11.5 wins. The
    // import still returns 1 because the 15th is new.
    EXPECT_FLOAT_EQ(day("IBM", ymd(2024, 3, 14), &h).close, 11.5f);
    EXPECT_FLOAT_EQ(day("IBM", ymd(2024, 3, 15)).close, 12.5f);
    EXPECT_EQ(h.last_date, ymd(2024, 3, 15));

    // Reload: the file's values replace what was stored.
    options.overwrite = true;
    ASSERT_EQ(import("Date,High,Low,Close\n2024-03-14,2,1,1.5\n"), 1);
    EXPECT_FLOAT_EQ(day("IBM", ymd(2024, 3, 14)).close, 1.5f);
    EXPECT_EQ(dos_open_handle_count(), 0);
}

TEST_F(ImportFixture, BadDaysAreLoggedAndSkipped) {
    // The 12th and 18th are the good days around the bad ones, so the file still covers the whole
    // range. Each bad row fails for a single reason, which lets the checks below match a message
    // to a row.
    ASSERT_EQ(import("Date,Open,High,Low,Close,Volume\n"
                     "2024-03-12,10,11,9,10,100\n"
                     "2024-03-16,10,11,9,10,100\n"   // Saturday
                     "2024-03-13,10,9,11,10,100\n"   // low above high
                     "2024-03-14,10,11,9,12,100\n"   // close above the range
                     "2024-03-15,10,11,-9,10,100\n"  // negative
                     "2024-03-18,10,11,9,10.5,100\n"
                     "2024-03-18,10,11,9,10.75,100\n"  // twice: the later row wins
                     "garbage\n"),
              1);
    EXPECT_TRUE(logged("IBM.CSV line 3: IBM 03/16/24 is a weekend"));
    EXPECT_TRUE(logged("line 4: IBM 03/13/24 prices do not make a day"));
    EXPECT_TRUE(logged("line 5: IBM 03/14/24 prices do not make a day"));
    EXPECT_TRUE(logged("line 6: IBM 03/15/24 has a negative value"));
    EXPECT_TRUE(logged("line 8: IBM 03/18/24 given twice"));
    EXPECT_FLOAT_EQ(day("IBM", ymd(2024, 3, 18)).close, 10.75f);
    // The 13th lies inside the stored range but was refused, and a day without data reads back
    // with a close of 0.
    EXPECT_FLOAT_EQ(day("IBM", ymd(2024, 3, 13)).close, 0.f);
    // append_comm_log keeps 80 characters of a line, as the CommLog test shows, so a longer
    // message would lose its end there.
    for (const auto& l : log) EXPECT_LE(l.size(), 80u);

    // Before the first data date of the known security.
    log.clear();
    // The price file starts on the 12th, so the 11th is refused, while the 19th extends the file
    // and makes the result 1.
    ASSERT_EQ(import("Date,High,Low,Close\n2024-03-11,2,1,1.5\n2024-03-19,2,1,1.5\n"), 1);
    EXPECT_TRUE(logged("IBM.CSV line 2: IBM 03/11/24 before first date 03/12/24"));
    EXPECT_FLOAT_EQ(day("IBM", ymd(2024, 3, 19)).close, 1.5f);

    // A day after today is refused: stored, it would hide the days before it from every
    // later import.
    log.clear();
    // The limit is inclusive: the 20th itself is stored and becomes the last date, while the 22nd
    // is logged and leaves the header alone.
    options.latest_day = ymd(2024, 3, 20);
    PriceHeader h;
    ASSERT_EQ(import("Date,High,Low,Close\n2024-03-22,2,1,1.5\n2024-03-20,3,1,2\n"), 1);
    EXPECT_TRUE(logged("IBM.CSV line 2: IBM 03/22/24 is after today"));
    EXPECT_FLOAT_EQ(day("IBM", ymd(2024, 3, 20), &h).close, 2.f);
    EXPECT_EQ(h.last_date, ymd(2024, 3, 20));
}

TEST_F(ImportFixture, TickersAreCheckedBeforeTheyBecomeFileNames) {
    // Four symbols, of which only "con" passes, so the result is 1. It is put in upper case and,
    // as CON is a DOS device name, its prices go to CONXX.DAT.
    EXPECT_EQ(import("Symbol,Date,High,Low,Close\n"
                     "../EVIL,2024-03-12,2,1,1\n"
                     "A\\B,2024-03-12,2,1,1\n"
                     "TOOLONGTICKER,2024-03-12,2,1,1\n"
                     "con,2024-03-12,2,1,1\n",
                     "MULTI.CSV"),
              1);
    EXPECT_TRUE(logged("\"../EVIL\" is not a valid ticker symbol"));
    EXPECT_TRUE(logged("\"A\\B\" is not a valid ticker symbol"));
    EXPECT_TRUE(logged("is not a valid ticker symbol"));
    EXPECT_TRUE(home.exists("DATA/CONXX.DAT"));
    EXPECT_FALSE(home.exists("DATA/CON.DAT"));
    // Nothing but the list and the one price file in the data folder, nothing above it.
    int files = 0;
    // Looks at the folder above DATA, which is where "../EVIL" would land if it were used in a
    // path.
    for (const auto& e : std::filesystem::directory_iterator(home.path())) {
        EXPECT_EQ(e.path().filename(), "DATA");
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST_F(ImportFixture, WithoutAddingNewTickersAreLoggedAndOnlyRestricts) {
    options.add_new = false;
    EXPECT_EQ(import("Date,High,Low,Close\n2024-03-12,2,1,1\n"), 0);
    EXPECT_TRUE(logged("IBM is not in the security list"));
    EXPECT_FALSE(home.exists("DATA/IBM.DAT"));
    // A ticker outside this set is skipped without a log line, unlike an unlisted one with add_new
    // off, which is reported. The options hold only a pointer, so the set has to outlive the
    // import.
    std::set<std::string> only{"XYZ"};
    options.add_new = true;
    options.only = &only;
    log.clear();
    EXPECT_EQ(import("Date,High,Low,Close\n2024-03-12,2,1,1\n"), 0);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(home.exists("DATA/IBM.DAT"));
}

TEST_F(ImportFixture, AGarbageFileLogsABoundedNumberOfLines) {
    std::string csv = "Date,High,Low,Close\n2024-03-12,2,1,1.5\n";
    for (int i = 0; i < 1000; ++i) csv += "garbage\n";
    dos_make_directory("C:\\INBOX");
    // Written through the host path and read back below as C:\INBOX\IBM.CSV; both name the same
    // file on the mapped drive.
    home.write_file("INBOX/IBM.CSV", csv);
    EXPECT_EQ(import_csv_file("C:\\INBOX\\IBM.CSV", "IBM.CSV", options, counts), 1);
    ASSERT_EQ(log.size(), static_cast<size_t>(IMPORT_LOG_LINES_PER_FILE) + 1);
    EXPECT_EQ(log[0], "IBM.CSV line 3: unreadable row");
    EXPECT_EQ(log.back(), "IBM.CSV: 800 further problems not listed");
    EXPECT_EQ(counts.problems, 1000);
    EXPECT_FLOAT_EQ(day("IBM", ymd(2024, 3, 12)).close, 1.5f);
    // The next file has its own allowance.
    log.clear();
    home.write_file("INBOX/IBM.CSV", "Date,High,Low,Close\nbad\n");
    import_csv_file("C:\\INBOX\\IBM.CSV", "IBM.CSV", options, counts);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "IBM.CSV line 2: unreadable row");
}

TEST_F(ImportFixture, ExportGivesBackTheStoredDays) {
    // The 13th is a weekday without data between the two stored days. The export leaves it out, so
    // it returns 2, and volumes come back in shares: 1000 is stored as 10 hundreds and written as
    // 1000.
    ASSERT_EQ(import("Date,High,Low,Close,Volume\n2024-03-12,2.5,1,1.5,1000\n2024-03-14,3,2,2.5,200\n"), 1);
    std::string csv;
    ASSERT_EQ(export_price_csv("C:\\DATA\\", "IBM", csv), 2);
    // The columns the price file holds: no open column made of the close.
    EXPECT_EQ(csv,
              "Date,High,Low,Close,Volume\r\n"
              "2024-03-12,2.5000,1.0000,1.5000,1000\r\n"
              "2024-03-14,3.0000,2.0000,2.5000,200\r\n");
    // A ticker without a price file and a text that is no ticker both give -1.
    EXPECT_EQ(export_price_csv("C:\\DATA\\", "NONE", csv), -1);
    EXPECT_EQ(export_price_csv("C:\\DATA\\", "../X", csv), -1);
}

TEST_F(ImportFixture, AnEmptyPriceFileCountsAsNoneAndIsReplaced) {
    // A file of zero bytes holds nothing to lose, so the import may replace it. A file with
    // content but no marker is left alone, as a later test checks.
    home.write_file("DATA/IBM.DAT", "");
    EXPECT_EQ(import("Date,High,Low,Close\n2024-03-12,2,1,1.5\n"), 1);
    EXPECT_FALSE(logged("damaged"));
    EXPECT_FLOAT_EQ(day("IBM", ymd(2024, 3, 12)).close, 1.5f);
}

TEST_F(ImportFixture, AFullDiskLeavesNoEmptyPriceFile) {
    {
        // A new price file is written under its work name before it takes its own.
        testing::ArmedFault full(
            {DosFaultKind::disk_full, DosFaultCalls::writes, 0, true, 100, NEW_PRICE_WORK_FILE_NAME});
        // The fault lasts as long as the object above, so the block confines it to this import.
        // The failed write hits the work file, and the final name never appears.
        EXPECT_EQ(import("Date,High,Low,Close\n2024-03-12,2,1,1.5\n"), 0);
    }
    EXPECT_FALSE(home.exists("DATA/IBM.DAT"));
    EXPECT_TRUE(logged("IBM.CSV: IBM price file cannot be created"));
    bool found = true;
    // The security must not be listed either, or the list would name a price file that does not
    // exist.
    listed("IBM", &found);
    EXPECT_FALSE(found);
    // With room again the next run creates it.
    EXPECT_EQ(import("Date,High,Low,Close\n2024-03-12,2,1,1.5\n"), 1);
    EXPECT_FLOAT_EQ(day("IBM", ymd(2024, 3, 12)).close, 1.5f);
}

TEST_F(ImportFixture, APriceFileWithoutItsMarkerIsNeitherExtendedNorFilled) {
    // 512 zero bytes are content without a header marker. The import must return 0 and leave the
    // file the same byte for byte, and it must close the handle on this path too.
    const std::string damaged(512, '\0');
    home.write_file("DATA/IBM.DAT", damaged);
    EXPECT_EQ(import("Date,High,Low,Close\n2024-03-12,2,1,1.5\n"), 0);
    EXPECT_EQ(home.read_file("DATA/IBM.DAT"), damaged);
    EXPECT_TRUE(logged("IBM.CSV: IBM price file is damaged (no header marker), left as it is"));
    EXPECT_EQ(dos_open_handle_count(), 0);
}

TEST_F(ImportFixture, ATickerSharingTheFileOfAListedOneIsRefused) {
    // CON is stored in CONXX.DAT, the very file name the ordinary ticker CONXX would use. Adding
    // both would mix two securities in one file, so the second to arrive is refused, whichever it
    // is.
    ASSERT_EQ(import("Date,High,Low,Close\n2024-03-12,2,1,1.5\n", "CON.CSV"), 1);
    const std::string con = home.read_file("DATA/CONXX.DAT");
    EXPECT_EQ(import("Date,High,Low,Close\n2024-03-13,9,8,8.5\n", "CONXX.CSV"), 0);
    EXPECT_TRUE(logged("CONXX.CSV: CONXX not added, its price file CONXX.DAT is that of CON"));
    EXPECT_EQ(home.read_file("DATA/CONXX.DAT"), con);
    bool found = true;
    listed("CONXX", &found);
    EXPECT_FALSE(found);
    // The other way round too; a plain ticker is not affected.
    EXPECT_EQ(import("Date,High,Low,Close\n2024-03-12,2,1,1.5\n", "NULXX.CSV"), 1);
    EXPECT_EQ(import("Date,High,Low,Close\n2024-03-12,2,1,1.5\n", "NUL.CSV"), 0);
    EXPECT_TRUE(logged("NUL.CSV: NUL not added, its price file NULXX.DAT is that of NULXX"));
    // An empty partner means that no other ticker can share the file.
    EXPECT_EQ(price_file_partner("IBM"), "");
}

TEST_F(ImportFixture, ControlCodesOfANameAreNotStored) {
    // The literal is split after \x1b because E is a hexadecimal digit and would otherwise be read
    // as part of the escape. Escape, form feed and bell are dropped while the printable E after
    // the escape stays; the byte 0x81 lies above ASCII and is kept. The list entry and the price
    // file header must hold the same cleaned name.
    ASSERT_EQ(import("Date,Name,High,Low,Close\n2024-03-12,\"\x1b"
                     "EAcme\f Mining\a\x81\",2,1,1.5\n"),
              1);
    bool found = false;
    EXPECT_STREQ(listed("IBM", &found).name, "EAcme Mining\x81");
    PriceHeader h;
    day("IBM", ymd(2024, 3, 12), &h);
    EXPECT_STREQ(h.name, "EAcme Mining\x81");
}

TEST_F(ImportFixture, ADamagedListTakesNoNewSecuritiesAndIsLoggedOnce) {
    ASSERT_EQ(import("Date,High,Low,Close\n2024-03-12,2,1,1.5\n", "AAA.CSV"), 1);
    std::string idx = home.read_file("DATA/SECLIST.IDX");
    idx[28] = idx[29] = '\0';  // the root word
    home.write_file("DATA/SECLIST.IDX", idx);
    const std::string dat = home.read_file("DATA/SECLIST.DAT");
    log.clear();
    counts = ImportCounts{};  // the next run
    // Both imports share one ImportCounts, as the files of one run do, and the two-line message
    // must appear once for the pair. No price file may be made for a security that cannot be
    // listed, and the list's data file must stay unchanged.
    EXPECT_EQ(import("Date,High,Low,Close\n2024-03-12,2,1,1.5\n", "BBB.CSV"), 0);
    EXPECT_EQ(import("Date,High,Low,Close\n2024-03-12,2,1,1.5\n", "CCC.CSV"), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"C:\\DATA\\SECLIST is damaged: no securities added",
                                             "  (run trendwright --check-lists to repair it)"}));
    EXPECT_FALSE(home.exists("DATA/BBB.DAT"));
    EXPECT_EQ(home.read_file("DATA/SECLIST.DAT"), dat);
}

TEST_F(ImportFixture, APriceFileLeftWithoutItsEntryGetsItAtTheNextRun) {
    ASSERT_EQ(import("Date,High,Low,Close\n2024-03-12,2,1,1.5\n", "AAA.CSV"), 1);
    // The import ends (as if killed) once the price file is made: the list never changes.
    {
        // The fault is tied to SECLIST, so the price file is still written and only the list entry
        // fails. This relies on the import making the price file before it changes the list.
        testing::ArmedFault kill({DosFaultKind::write_fault, DosFaultCalls::changes, 0, true, 0, "SECLIST"});
        import("Date,High,Low,Close\n2024-03-12,2,1,1.5\n", "NEWT.CSV");
    }
    ASSERT_TRUE(home.exists("DATA/NEWT.DAT"));
    home.write_file("DATA/SECLBAD.DAT", std::string(256, 'x'));  // not a price file
    log.clear();
    counts = ImportCounts{};
    // The entry is rebuilt from the price file, whose header supplies the first date. SECLBAD.DAT
    // is passed over without a log line, and a second run finds nothing left to add.
    EXPECT_EQ(add_unlisted_price_files(options, counts), 1);
    EXPECT_EQ(log, std::vector<std::string>{
                       "NEWT: price file without a list entry (an import that was stopped), entry added"});
    bool found = false;
    EXPECT_STREQ(listed("NEWT", &found).first_date, "03/12/24");
    EXPECT_TRUE(found);
    EXPECT_EQ(add_unlisted_price_files(options, counts), 0);
}

TEST(CommLog, AppendCreatesCutsAndEndsLines) {
    // The log is written to the root of drive C, so the mapped home must exist before the first
    // append, although it is used by name only at the end.
    testing::TempHome home;
    EXPECT_EQ(append_comm_log("first"), 0);
    EXPECT_EQ(append_comm_log(std::string(100, 'x')), 0);
    // Text after an embedded line break is dropped, so one call writes exactly one line.
    EXPECT_EQ(append_comm_log("one\r\nfalse second line"), 0);
    EXPECT_EQ(home.read_file("COMM.ER"), "first\r\n" + std::string(80, 'x') + "\r\none\r\n");
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

// Prices from the CSV text are stored as written, to the ten-thousandth, and exported so.
TEST_F(ImportFixture, DecimalPricesAreStoredAsWrittenAndExportedSo) {
    // Each case gives a price as text with the whole part and the ten-thousandths expected for it.
    // The same text serves as high, low and close, which keeps the day valid and tests the three
    // fields at once.
    const auto& cases = testing::exact_price_cases();
    std::string csv = "Date,High,Low,Close\n";
    std::string expected = "Date,High,Low,Close,Volume\r\n";
    DayNumber d = ymd(2024, 3, 4);  // a Monday: one case a day
    for (const auto& c : cases) {
        int month, mday, year;
        split_day_number(d, month, mday, year);
        // split_day_number counts years from 1900, so 124 stands for 2024.
        char line[96];
        std::snprintf(line, sizeof line, "%04d-%02d-%02d,%s,%s,%s\n", year + 1900, month, mday, c.text, c.text,
                      c.text);
        csv += line;
        // The fraction is padded to four digits: whole 12 with fraction 5 is 12.0005, not 12.5.
        // The volume is 0 because the imported text has no Volume column.
        std::snprintf(line, sizeof line, "%04d-%02d-%02d,%d.%04d,%d.%04d,%d.%04d,0\r\n", year + 1900, month, mday,
                      c.whole, c.fraction, c.whole, c.fraction, c.whole, c.fraction);
        expected += line;
        // Moves on at least one day and then past the weekend, for example from Friday the 8th to
        // Monday the 11th, since weekend rows would be refused.
        do d = static_cast<DayNumber>(d + 1);
        while (!is_weekday(d));
    }
    ASSERT_EQ(import(csv), 1);
    // Walks the same weekdays again from the start, so each case meets the day it was written to.
    d = ymd(2024, 3, 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const DayRecord r = day("IBM", d);
        // The stored bytes are compared rather than the float values, which could hide a rounding
        // error. Each field holds two 16-bit words, the whole part and then the ten-thousandths:
        // 12.5 is 12 and 5000.
        for (const uint8_t* field : {r.stored[0], r.stored[1], r.stored[2]}) {
            EXPECT_EQ(static_cast<int16_t>(get_u16(field, 0)), c.whole);
            EXPECT_EQ(static_cast<int16_t>(get_u16(field, 2)), c.fraction);
        }
        do d = static_cast<DayNumber>(d + 1);
        while (!is_weekday(d));
    }
    std::string exported;
    ASSERT_EQ(export_price_csv("C:\\DATA\\", "IBM", exported), static_cast<int>(cases.size()));
    EXPECT_EQ(exported, expected);
}

}  // namespace
}  // namespace tw
