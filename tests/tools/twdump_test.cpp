/*
 * Checks the price dump in two ways: write_twdump is called in this process, where cells can be
 * compared with the History it filled, and the built program is run through the shell, where only
 * the exit code, the output and the error text can be seen. Both work on the price series that
 * write_fixture stores under a temporary home, and both first empty holiday_table, which is global
 * and may hold days from an earlier test. The date parser is tested alone, before either.
 */
#include "twdump/twdump.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analysis_fixture.h"
#include "analysis/expert.h"
#include "analysis/history.h"

namespace tw {
namespace {

// Day 1 is 01/01/80: the nine years to 01/01/89 add 3288 days, which gives 3289, and the next day
// is 3290.
constexpr DayNumber MONDAY = 3290;  // 01/02/89

std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    for (char c : line) {
        if (c == ',') {
            cells.push_back(cell);
            cell.clear();
        } else {
            cell += c;
        }
    }
    // The last cell has no comma after it, so it is stored here. A line ending in a comma thus
    // yields a final empty cell, which keeps the count at 32 for rows whose last cells are blank.
    // Quotes get no special treatment.
    cells.push_back(cell);
    return cells;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void write_fixture() {
    auto days = testing::trading_days_from(MONDAY, 150);
    std::vector<testing::Bar> bars;
    for (int i = 0; i < 150; ++i) {
        float c = 20.0f + static_cast<float>((i * 7) % 13) * 0.125f;
        bars.push_back({c + 0.5f, c - 0.375f, c, 300 + 10 * i});
    }
    testing::write_price_file("DMP", MONDAY, days, bars);
}

TEST(ParseMarketDate, FourDigitYearsAndRealDaysOnly) {
    DayNumber d = 0;
    ASSERT_TRUE(parse_market_date("01/02/1989", d));
    EXPECT_EQ(d, 3290);
    ASSERT_TRUE(parse_market_date("1/2/1989", d));
    EXPECT_EQ(d, 3290);
    ASSERT_TRUE(parse_market_date("12/31/1969", d));  // no two-digit windowing
    EXPECT_STREQ(format_date_text(d), "12/31/69");
    EXPECT_LT(d, 0);
    // Covers days and months that do not exist, a two-digit year, wrong separators, trailing text,
    // a fourth part, empty text and a year past the accepted range.
    for (const char* bad : {"02/30/1989", "13/01/1989", "01/02/89", "01-02-1989", "01/02/1989x", "", "1/2/3/1989",
                            "01/02/2070", "00/10/1989"})
        EXPECT_FALSE(parse_market_date(bad, d)) << bad;
}

TEST(Twdump, OneLinePerPositionWithTheRatingFromPosition21) {
    testing::TempHome home;
    holiday_table = {};
    system_settings.data_path = testing::DATA_PATH;
    write_fixture();
    const std::string path = home.file("dump.csv");
    std::FILE* out = std::fopen(path.c_str(), "w");
    ASSERT_NE(out, nullptr);
    // At five trading days a week, 150 days fill 30 weeks, so 3290 + 210 = 3500 is the Monday
    // after them.
    const DayNumber market = static_cast<DayNumber>(MONDAY + 7 * 30);  // after the last day
    History history{};
    ASSERT_EQ(write_twdump(out, history, "DMP", market), 0);
    // Closing flushes the buffered rows; reading the file back before this could miss the end of
    // it.
    std::fclose(out);
    auto lines = lines_of(home.read_file("dump.csv"));
    // One header and 166 positions. The 150 days of data take the last places, so positions 0 to
    // 15 stay zero.
    ASSERT_EQ(lines.size(), 167u);
    EXPECT_EQ(lines[0], TWDUMP_HEADER);
    const auto header = split(lines[0]);
    ASSERT_EQ(header.size(), 32u);
    EXPECT_EQ(header[0], "pos");
    EXPECT_EQ(header[31], "phase_signal");

    // The History is the one just dumped: compare cell by cell through its own text.
    for (int i = 0; i < ANALYSIS_DAYS; ++i) {
        auto cells = split(lines[1 + i]);
        ASSERT_EQ(cells.size(), 32u) << i;
        EXPECT_EQ(cells[0], std::to_string(i));
        EXPECT_EQ(std::stoi(cells[1]), history.day[i]);
        // The float comparisons are exact, so the dump has to print enough digits for strtof to
        // give back the same value.
        EXPECT_EQ(std::strtof(cells[5].c_str(), nullptr), history.close[i]) << i;
        EXPECT_EQ(std::strtof(cells[8].c_str(), nullptr), history.esa7[i]) << i;
        EXPECT_EQ(std::stoi(cells[15]), history.trend_state[i]) << i;
        EXPECT_EQ(std::strtof(cells[20].c_str(), nullptr), history.obv[i]) << i;
        // Positions 0 to 20 have no rating, and their last four cells must be empty rather than 0.
        if (i < 21) {
            for (int c = 28; c < 32; ++c) EXPECT_EQ(cells[c], "") << i;
            continue;
        }
        Posterior p = expert_rating(history, i);
        EXPECT_EQ(std::strtof(cells[28].c_str(), nullptr), p.up) << i;
        EXPECT_EQ(std::strtof(cells[30].c_str(), nullptr), p.down) << i;
        // Starts at 0 so that a position where the call stores nothing is expected to read "0".
        int16_t signal = 0;
        phase_turn_signal(history, i, signal);
        EXPECT_EQ(cells[31], std::to_string(signal)) << i;
    }
    // The newest position is the last day with data, dated with four year digits.
    int m, d, y;
    // The year comes back counted from 1900, so 89 + 1900 gives the four digits that the dump
    // prints.
    split_day_number(history.day[LAST_DAY], m, d, y);
    char date[48];
    std::snprintf(date, sizeof date, "%02d/%02d/%04d", m, d, y + 1900);
    EXPECT_EQ(split(lines[166])[2], date);
    EXPECT_EQ(y + 1900, 1989);
    EXPECT_EQ(split(lines[1])[5], "0");  // the zero days before the data
}

// Runs the built program; the program reads the parameters of the home.
int run_twdump(const std::string& args, const std::string& out, const std::string& err) {
    const std::string program = std::string(TW_BUILD_DIR) + "/twdump";
    // A missing program is reported as its own failure, since the shell's exit code alone would
    // not say why the run failed.
    if (!std::filesystem::exists(program)) {
        ADD_FAILURE() << "build the twdump target first: " << program;
        return -1;
    }
    int status = std::system((program + " " + args + " >" + out + " 2>" + err).c_str());
    // A program ended by a signal has no exit code; -1 matches neither of the codes expected
    // below.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Twdump, ProgramWritesTheCsvAndReportsAFailedLoad) {
    testing::TempHome home;
    holiday_table = {};
    write_fixture();
    const std::string h = home.path();
    // Without parameters the price folder has to be given.
    EXPECT_EQ(run_twdump("--home " + h + " --market 06/01/1989 DMP", h + "/o", h + "/e"), 1);
    EXPECT_NE(home.read_file("e").find("--data"), std::string::npos);

    const std::string data = "--data " + h + "/ORV/DATA";
    EXPECT_EQ(run_twdump("--home " + h + " " + data + " --market 06/01/1989 DMP", h + "/o", h + "/e"), 0);
    auto lines = lines_of(home.read_file("o"));
    ASSERT_EQ(lines.size(), 167u);
    EXPECT_EQ(lines[0], TWDUMP_HEADER);
    EXPECT_EQ(split(lines[166])[2], "06/01/1989");

    EXPECT_EQ(run_twdump("--home " + h + " " + data + " --market 06/01/1989 NONE", h + "/o", h + "/e"), 1);
    EXPECT_NE(home.read_file("e").find("Symbol not on file."), std::string::npos);
    // The date lies before the first stored day, so the load itself fails, and its code -2 must
    // appear beside the message.
    EXPECT_EQ(run_twdump("--home " + h + " " + data + " --market 12/30/1988 DMP", h + "/o", h + "/e"), 1);
    EXPECT_NE(home.read_file("e").find("-2"), std::string::npos);
    EXPECT_NE(home.read_file("e").find("No data for this market date."), std::string::npos);
    // The quotes are for the shell; the program receives ../X as the symbol and must refuse it.
    EXPECT_EQ(run_twdump("--home " + h + " " + data + " --market 06/01/1989 '../X'", h + "/o", h + "/e"), 1);
    // The shell empties o at the start of each run, so this shows that the refused run wrote no
    // header either.
    EXPECT_EQ(home.read_file("o"), "");

    // The home's parameters give the data path and the holidays: 06/01/1989 is a holiday,
    // so the newest position is the day before.
    SystemParameters params = default_system_parameters();
    std::snprintf(params.text[SP_DATA_PATH], sizeof params.text[SP_DATA_PATH], "C:\\ORV\\DATA");
    // Clears the default holidays, so that 06/01/1989 is the only one that can move the result.
    for (auto& slot : params.holidays) slot = 0;
    params.holidays[0] = parse_date_text("06/01/89");
    // The program is a separate process and sees only what is on disk, so the parameters must be
    // saved before it runs. With them the --data argument can be left out.
    ASSERT_EQ(save_system_parameters(params), 0);
    EXPECT_EQ(run_twdump("--home " + h + " --market 06/01/1989 DMP", h + "/o", h + "/e"), 0);
    lines = lines_of(home.read_file("o"));
    ASSERT_EQ(lines.size(), 167u);
    EXPECT_EQ(split(lines[166])[2], "05/31/1989");
    holiday_table = {};
}

}  // namespace
}  // namespace tw
