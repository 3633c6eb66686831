// twdump --all on the report tests' database: the ratings and columns it gives are the
// ones the expert analysis, the action list and the signal review print (held against
// their golden printouts), every security of the list has its row in key order, and the
// JSON form parses with a standard parser.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/platform.h"
#include "reports/report_fixture.h"
#include "support/host_run.h"
#include "support/temp_home.h"
#include "twdump/twdump_all.h"

namespace tw {
namespace {

const DayNumber DATA_END = parse_date_text("06/14/24");
// The rating date, four weeks before the data ends. The in-process run and the program run must
// use this same day, or their ratings can't be compared.
const DayNumber MARKET = parse_date_text("05/16/24");

// A file that can't be opened gives no lines, so the callers' size checks fail rather than the
// read itself.
std::vector<std::string> golden_lines(const std::string& name) {
    std::ifstream in(std::string(TW_SOURCE_DIR) + "/tests/reports/golden/" + name, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // Binary mode leaves the CR of a CR LF line end in place, so it is dropped here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Splits at runs of white space, so column alignment doesn't matter. A blank line gives an empty
// list, which printed_section takes as the end of a section.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The entry lines of a printed expert-analysis section: ticker and the six figures
// (rating, RSI, the two changes, net volume, accumulation) of each.
std::vector<std::string> printed_section(const std::string& title) {
    const auto lines = golden_lines("expert_analysis.prn");
    std::vector<std::string> entries;
    // The title also has to be told from a heading for the Dow Jones, so lines naming that are
    // passed over and the first other match counts.
    auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(title) != std::string::npos && l.find("Dow Jones") == std::string::npos;
    });
    // No heading gives an empty list, which the test's check for twelve entries catches.
    if (it == lines.end()) return entries;
    // Starts two lines below the heading and runs to the first blank line or the end of the file.
    for (it += 2; it != lines.end() && !words(*it).empty(); ++it) {
        const auto w = words(*it);
        std::string entry = w.front();
        // The figures are counted from the end of the line because the words between ticker and
        // figures can vary in number. A line of ten words gives word 0 and words 4 to 9.
        for (size_t k = w.size() - 6; k < w.size(); ++k) entry += " " + w[k];
        entries.push_back(entry);
    }
    return entries;
}

// The same section from the dump: the rated securities ranked as the report ranks them
// (by the rating before it is truncated, strongest first, ties in list order), at most
// twelve.
std::vector<std::string> dumped_section(const std::vector<ListResult>& results, bool upside) {
    std::vector<const ListResult*> rated;
    for (const ListResult& r : results)
        if (r.load == "ok") rated.push_back(&r);
    std::stable_sort(rated.begin(), rated.end(), [&](const ListResult* a, const ListResult* b) {
        return upside ? a->p_up > b->p_up : a->p_down > b->p_down;
    });
    if (rated.size() > 12) rated.resize(12);
    std::vector<std::string> entries;
    for (const ListResult* r : rated) {
        std::ostringstream e;
        e << r->ticker << ' ' << (upside ? r->upside : r->downside) << ' ' << r->rsi << ' ' << r->change_20_scaled
          << ' ' << r->change_125_scaled << ' ' << r->net_volume_scaled << ' ' << r->accumulation_scaled;
        entries.push_back(e.str());
    }
    return entries;
}

// Each test gets its own home, data and freshly rated results, so a test may shorten or change
// results without touching the others.
class TwdumpAll : public ::testing::Test {
protected:
    testing::TempHome home;
    std::vector<ListResult> results;

    // The order matters: the platform, the date and the holidays are set before the data is
    // written, and the data before it is rated. A failed assertion here keeps the test body from
    // running, but TearDown still runs.
    void SetUp() override {
        PlatformOptions options;
        options.backend = "headless";
        std::string error;
        ASSERT_EQ(platform_start(options, &error), 0) << error;
        clock_set_today({2024, 6, 14});
        // The table is global, so it is emptied to keep earlier entries out of the ratings.
        holiday_table = {};
        testing::write_fixture(DATA_END);
        ASSERT_TRUE(rate_security_list(MARKET, results));
    }
    void TearDown() override {
        // Gives the clock back to the host, so that later tests in this process don't see the
        // fixed date.
        clock_use_host();
        platform_stop();
    }
    // The ticker must be in the list, since the position found is dereferenced. The reference
    // lasts until results is resized.
    const ListResult& row(const std::string& ticker) const {
        return *std::find_if(results.begin(), results.end(),
                             [&](const ListResult& r) { return r.ticker == ticker; });
    }
};

TEST_F(TwdumpAll, EveryRecordOfTheListInKeyOrder) {
    std::vector<std::string> tickers;
    for (const ListResult& r : results) tickers.push_back(r.ticker);
    std::vector<std::string> want;
    for (const auto& s : testing::fixture_securities()) want.push_back(s.ticker);
    EXPECT_EQ(tickers, want);
    EXPECT_EQ(row("INACT").load, "not analysed");
    EXPECT_EQ(row("NOVBND").load, "not analysed");
    EXPECT_NE(row("GHOST").load, "ok");
    EXPECT_NE(row("BLANKY").load, "ok");
    EXPECT_EQ(std::count_if(results.begin(), results.end(), [](const ListResult& r) { return r.load == "ok"; }),
              12);
}

TEST_F(TwdumpAll, RatingsAndColumnsAreThoseOfTheExpertAnalysisPrintout) {
    const auto up = printed_section("Upside Rating");
    const auto down = printed_section("Downside Rating");
    // Checked first, so that an unread printout or a missed heading shows as a wrong count and not
    // as a long list difference.
    ASSERT_EQ(up.size(), 12u);
    ASSERT_EQ(down.size(), 12u);
    EXPECT_EQ(dumped_section(results, true), up);
    EXPECT_EQ(dumped_section(results, false), down);
}

TEST_F(TwdumpAll, PhaseTurnsAndSignalsAreThoseOfTheActionListAndSignalReview) {
    // Action list: GOLF DOWN 45, TWINA and TWINB UP 67.
    std::vector<std::string> listed;
    for (const ListResult& r : results)
        if (!r.action.empty()) listed.push_back(r.ticker + " " + r.action + " " + std::to_string(r.supporting));
    EXPECT_EQ(listed, (std::vector<std::string>{"GOLF DOWN 45", "TWINA UP 67", "TWINB UP 67"}));

    // Signal review: BETA DOWN 98 on May 10, gain -5; HOTEL UP 100, gain 0; no others.
    std::vector<std::string> reviewed;
    for (const ListResult& r : results) {
        if (r.review.empty()) continue;
        // A gain of 0 differs from no gain: HOTEL's present 0 prints as "0", while an absent one
        // would print as "-".
        reviewed.push_back(r.ticker + " " + r.review + " " + std::to_string(r.review_rating) + " " +
                           format_date_text(r.signal_date) + " " + (r.gain ? std::to_string(*r.gain) : "-"));
        EXPECT_EQ(r.confirm_date, 0) << r.ticker;
    }
    EXPECT_EQ(reviewed, (std::vector<std::string>{"BETA DOWN 98 05/10/24 -5", "HOTEL UP 100 05/10/24 0"}));
}

// Runs the writer into memory. The stream must be closed before buffer and size are read, since
// only a flush or close sets them, and the buffer is then the caller's to free.
std::string written(const std::vector<ListResult>& results, DumpFormat format) {
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    write_list_results(out, results, format);
    std::fclose(out);
    const std::string text(buffer, size);
    std::free(buffer);
    return text;
}

TEST_F(TwdumpAll, CsvQuotesWhatNeedsIt) {
    results.resize(1);
    results[0].name = "Smith, \"Jr\" & Co";
    const std::string text = written(results, DumpFormat::csv);
    // rfind from position 0 can match only at the start, so this holds the first columns of the
    // heading line.
    EXPECT_EQ(text.substr(0, text.find('\n')).rfind("ticker,name,type,status,load,p_up,", 0), 0u);
    // The comma and the quotes force quoting, and each inner quote is doubled: "Jr" becomes ""Jr""
    // inside the outer pair.
    EXPECT_NE(text.find("ALPHA,\"Smith, \"\"Jr\"\" & Co\",S,A,ok,"), std::string::npos) << text;
}

// Control bytes of a stored name or code never reach the terminal or file the export goes
// to: each is written as "?", in both forms.
TEST_F(TwdumpAll, NamesInCodePage437ComeOutAsUtf8) {
    results.resize(1);
    results[0].name = "Soci\x82t\x82 G\x82n\x82rale\x01";  // e-acute is 0x82 on the PC
    EXPECT_NE(written(results, DumpFormat::csv).find(",Soci\u00e9t\u00e9 G\u00e9n\u00e9rale?,"),
              std::string::npos);
    EXPECT_NE(written(results, DumpFormat::json).find("\"name\":\"Soci\u00e9t\u00e9 G\u00e9n\u00e9rale?\""),
              std::string::npos);
    results[0].name =
        "Evil\x1b]52;c;aGk=\x07"
        "Co\n";
    results[0].status = "\x1b";
    for (DumpFormat format : {DumpFormat::csv, DumpFormat::json}) {
        const std::string text = written(results, format);
        EXPECT_NE(text.find("Evil?]52;c;aGk=?Co?"), std::string::npos) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), format == DumpFormat::csv ? 2 : 1) << text;
        for (char c : text) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 32) << int(c);
    }
}

// The program itself, as a script runs it: JSON lines that a standard parser reads, with
// the same upside ratings as the in-process run.
TEST_F(TwdumpAll, ProgramWritesJsonLinesThatParse) {
    const auto run = testing::run_program(std::string(TW_BUILD_DIR) + "/twdump",
                                          {"--home", home.path(), "--data", home.file("ORV/DATA"), "--market",
                                           "05/16/2024", "--all", "--format", "json"});
    ASSERT_EQ(run.code, 0) << run.err;
    testing::TempDir dir("twdump-json");
    testing::write_host_file(dir.path / "rows.jsonl", run.out);
    const auto parsed = testing::run_program(
        "/usr/bin/env", {"python3", "-c",
                         "import json,sys\n"
                         "rows=[json.loads(l) for l in open(sys.argv[1])]\n"
                         "print(' '.join('%s=%s' % (r['ticker'], r['upside']) for r in rows if r['load']=='ok'))",
                         (dir.path / "rows.jsonl").string()});
    ASSERT_EQ(parsed.code, 0) << parsed.err;
    std::string want;
    for (const ListResult& r : results)
        if (r.load == "ok") want += (want.empty() ? "" : " ") + r.ticker + "=" + std::to_string(r.upside);
    EXPECT_EQ(parsed.out, want + "\n");
}

TEST(TwdumpAllProgram, RefusesATickerWithAllAndNeither) {
    testing::TempDir dir("twdump-args");
    const std::string twdump = std::string(TW_BUILD_DIR) + "/twdump";
    EXPECT_NE(
        testing::run_program(twdump, {"--home", dir.path.string(), "--market", "05/16/2024", "--all", "IBM"}).code,
        0);
    EXPECT_EQ(testing::run_program(twdump, {"--home", dir.path.string(), "--market", "05/16/2024"}).code, 2);
    EXPECT_NE(testing::run_program(
                  twdump, {"--home", dir.path.string(), "--market", "05/16/2024", "--format", "json", "IBM"})
                  .code,
              0);
}

}  // namespace
}  // namespace tw
