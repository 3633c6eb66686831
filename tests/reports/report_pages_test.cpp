// Page rules of the action list and the signal review on made-up entry lists: where the
// printout breaks its pages and puts the effectiveness block, and what the paged screen
// displays show on each page (row 24, the entries, the effectiveness line).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/printer_port.h"
#include "printing/printer.h"
#include "reports/action_list.h"
#include "reports/signal_review.h"
#include "support/headless_printing.h"
#include "support/temp_home.h"
#include "tui/colours.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace tw {
namespace {

const DayNumber DATE = parse_date_text("05/16/24");

class ReportPages : public ::testing::Test {
protected:
    testing::TempHome home;

    void TearDown() override {
        printer_use_memory_sink();
        platform_stop();
    }
    void start(const std::string& keys) { testing::start_headless_printing(keys); }
    // The 80 characters of a screen row as stored (one byte per cell).
    static std::string row_text(int row) {
        uint16_t cells[80];
        read_screen_cells(80, row * 80, cells);
        std::string text;
        for (uint16_t c : cells) text += static_cast<char>(c & 0xFF);
        return text;
    }
    static std::vector<std::string> lines_of(const std::string& bytes) {
        std::vector<std::string> lines;
        std::istringstream in(bytes);
        std::string line;
        while (std::getline(in, line)) lines.push_back(line);
        return lines;
    }
};

std::vector<ActionEntry> action_entries(int count) {
    std::vector<ActionEntry> list;
    for (int i = 1; i <= count; ++i)
        list.push_back({"A" + std::to_string(i), "N", "Name " + std::to_string(i), "UP", "80", "12 1/2"});
    return list;
}

std::vector<ReviewEntry> review_entries(int count) {
    std::vector<ReviewEntry> list;
    for (int i = 1; i <= count; ++i)
        list.push_back({"R" + std::to_string(i), "UP", "98", "May 10", "16 5/8", "May 13", "17", "18", " 5"});
    return list;
}

TEST_F(ReportPages, PrintoutsBreakAfterFiftyFiveEntryLines) {
    struct Case {
        int entries;
        int pages;
    };
    // The five heading lines do not count: 55 entries fit one page, 56 need two.
    for (const Case& c : std::vector<Case>{{41, 1}, {55, 1}, {56, 2}, {110, 2}, {111, 3}}) {
        start("");
        print_action_list(DATE, action_entries(c.entries), 1);
        const std::string bytes = printer_memory_bytes(true);
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\f'), c.pages) << c.entries;
        const std::string last_page = "Page " + std::to_string(c.pages);
        EXPECT_NE(bytes.find(last_page), std::string::npos) << c.entries;
        EXPECT_EQ(bytes.find("Page " + std::to_string(c.pages + 1)), std::string::npos) << c.entries;
        // Each page holds at most 55 entries: the 56th is the first line after page 2's heading.
        if (c.entries >= 56) {
            const size_t page2 = bytes.find("\f");
            const std::vector<std::string> after = lines_of(bytes.substr(page2 + 1));
            ASSERT_GE(after.size(), 6u);
            EXPECT_EQ(after[5].substr(0, 8), "     A56") << c.entries;
        }
    }
}

TEST_F(ReportPages, SignalReviewEffectivenessBlockMovesToANewPageAfterAFullOne) {
    struct Case {
        int entries;
        int pages;
    };
    for (const Case& c : std::vector<Case>{{54, 1}, {55, 2}, {56, 2}, {110, 3}}) {
        start("");
        print_signal_review(DATE, 3, "67", review_entries(c.entries));
        const std::string bytes = printer_memory_bytes(true);
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\f'), c.pages) << c.entries;
        const std::vector<std::string> lines = lines_of(bytes);
        // The report ends: an empty line, the effectiveness line, the form feed.
        ASSERT_GE(lines.size(), 3u);
        const std::string& block = lines[lines.size() - 2];
        EXPECT_EQ(block.substr(6, 30), "Confirmed signal effectiveness") << c.entries;
        EXPECT_EQ(block.substr(75, 4), "67  ") << c.entries;
        EXPECT_EQ(lines[lines.size() - 3], std::string(79, ' ') + "\r") << c.entries;
        EXPECT_EQ(lines.back(), "\f") << c.entries;
        // On a page of its own the block follows the heading's five lines directly.
        if (c.entries == 55) {
            EXPECT_NE(lines[lines.size() - 4].find("Ticker  Signal ER"), std::string::npos);
        }
    }
    // "None" prints at column 74; an entry line with a confirmation has every field at
    // its column.
    start("");
    print_signal_review(DATE, 0, "None", review_entries(1));
    const std::vector<std::string> lines = lines_of(printer_memory_bytes(true));
    std::string entry(79, ' ');
    for (const auto& [column, text] : std::vector<std::pair<int, std::string>>{{6, "R1"},
                                                                               {15, "UP"},
                                                                               {21, "98"},
                                                                               {26, "May 10"},
                                                                               {34, "16 5/8"},
                                                                               {45, "May 13"},
                                                                               {53, "17"},
                                                                               {64, "18"},
                                                                               {74, " 5"}})
        entry.replace(static_cast<size_t>(column), text.size(), text);
    EXPECT_EQ(lines[5], entry + "\r");
    EXPECT_EQ(lines[lines.size() - 2].substr(74, 6), "None \r");
}

TEST_F(ReportPages, SignalReviewDisplayShowsTheEffectivenessAtColumn75) {
    // Sixteen entries stay on the run screen: the line goes on row 22, over the run's
    // own "None" at column 74 without leaving its first letter behind.
    start("<Esc>");
    write_at(22, 74, 7, 0, "None");
    show_signal_review(DATE, 0, "None", review_entries(16));
    EXPECT_EQ(row_text(22).substr(2, 30), "Confirmed signal effectiveness");
    EXPECT_EQ(row_text(22).substr(74, 5), " None");
    EXPECT_NE(row_text(24).find("Press P key to print or ESC key to exit action list."), std::string::npos);

    // Seventeen: two pages; the last shows entry 17 on row 5 and the line two rows below.
    struct Case {
        const char* effectiveness;
        const char* field;  // columns 74..78
    };
    for (const Case& c : std::vector<Case>{{"None", " None"}, {"67", " 67  "}, {"100", " 100 "}}) {
        start("<PgDn><PgDn><Esc>");
        show_signal_review(DATE, 1, c.effectiveness, review_entries(17));
        EXPECT_EQ(row_text(5).substr(2, 3), "R17");
        EXPECT_EQ(row_text(6).substr(2, 77), std::string(77, ' '));
        EXPECT_EQ(row_text(7).substr(2, 30), "Confirmed signal effectiveness");
        EXPECT_EQ(row_text(7).substr(74, 5), c.field) << c.effectiveness;
        EXPECT_NE(row_text(24).find("Press PgUp key to go to previous page,P key to print, or ESC key to exit."),
                  std::string::npos);
    }
    // The first page has no effectiveness line.
    start("<Esc>");
    show_signal_review(DATE, 1, "67", review_entries(17));
    EXPECT_EQ(row_text(20).substr(2, 3), "R16");
    EXPECT_EQ(row_text(22).find("Confirmed"), std::string::npos);
    EXPECT_NE(row_text(24).find("Press PgDn key to go to next page, P key to print, or ESC key to exit."),
              std::string::npos);
}

TEST_F(ReportPages, ActionListDisplayHasPagesOfTwenty) {
    struct Case {
        std::string keys;
        const char* first;  // ticker on row 3
        const char* last;   // ticker on row 22, "" when the row is empty
        const char* prompt;
    };
    const std::vector<Case> cases = {
        {"<Esc>", "A1", "A20", "Press PgDn key to go to next page, P key to print, or ESC key to exit."},
        {"<PgUp><PgDn><Esc>", "A21", "A40",
         "Press PgDn key to go to next page, PgUp to go to previous page, or P to print."},
        {"<PgDn><PgDn><PgDn><Esc>", "A41", "",
         "Press PgUp key to go to previous page,P key to print, or ESC key to exit."},
        {"<PgDn><PgDn><PgUp><Esc>", "A21", "A40",
         "Press PgDn key to go to next page, PgUp to go to previous page, or P to print."},
    };
    for (const Case& c : cases) {
        start(c.keys);
        show_action_list(DATE, action_entries(41));
        auto ticker = [&](int row) {
            std::string t = row_text(row).substr(2, 9);
            return t.substr(0, t.find(' '));
        };
        EXPECT_EQ(ticker(3), c.first) << c.keys;
        EXPECT_EQ(ticker(22), c.last) << c.keys;
        EXPECT_NE(row_text(24).find(c.prompt), std::string::npos) << c.keys << "\n" << row_text(24);
        EXPECT_EQ(printer_memory_bytes(), "");
    }
    // P on a page prints the whole list.
    start("<PgDn>P");
    show_action_list(DATE, action_entries(41));
    const std::string bytes = printer_memory_bytes();
    EXPECT_NE(bytes.find("A41"), std::string::npos);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\f'), 1);
}

}  // namespace
}  // namespace tw
