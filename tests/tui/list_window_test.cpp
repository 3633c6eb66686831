// The list window in the two shapes the screens use: 15 rows from row 3 with a separator
// at column 48 (security and account lists) and 13 rows from row 5 without one
// (transaction lists).
#include "tui/list_window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/video.h"
#include "support/screen_cells.h"
#include "tui/colours.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace tw {
namespace {

using testing::text;

// A list in memory that answers the window's reads as the keyed files do.
struct MemoryList {
    std::map<std::string, std::string> records;
    std::map<std::string, std::string>::iterator at = records.end();
    std::string current_key, current;  // the record last read
    int reads = 0;

    bool read(char command, std::string& key) {
        ++reads;
        switch (command) {
            case 'G':
                at = records.lower_bound(key);
                if (at == records.end() || at->first != key) return false;
                break;
            case 'F': at = records.begin(); break;
            case 'L': at = records.empty() ? records.end() : std::prev(records.end()); break;
            case 'N':
                if (at == records.end() || ++at == records.end()) return false;
                break;
            case 'P':
                if (at == records.begin() || at == records.end()) return false;
                --at;
                break;
            default: return false;
        }
        if (at == records.end()) return false;
        key = current_key = at->first;
        current = at->second;
        return true;
    }
};

struct Shape {
    const char* name;
    int first_row;
    int row_count;
    int separator;
    bool takes_earlier_key;
};

class ListWindowTest : public ::testing::TestWithParam<Shape> {
protected:
    MemoryList list;
    ListWindow window;

    void SetUp() override {
        video_install(Adapter::vga);
        reset_colours();
        const Shape& s = GetParam();
        window.first_row = s.first_row;
        window.row_count = s.row_count;
        window.separator_column = s.separator;
        window.full_window_takes_earlier_key = s.takes_earlier_key;
        window.fill = colour_scheme.screen;
        window.read = [this](char c, std::string& k) { return list.read(c, k); };
        window.draw_row = [this](int row) {
            write_at(row, 1, 7, 0, list.current_key.c_str());
            write_at(row, 60, 7, 0, list.current.c_str());
        };
        // The frame line the window must never scroll away, one row above and below.
        for (int r = window.first_row - 1; r <= window.last_row() + 1; ++r) {
            if (s.separator > 0) write_at(r, s.separator, 7, 0, "|");
            if (r < window.first_row || r > window.last_row()) write_at(r, 1, 7, 0, "frame");
        }
    }

    void add(int from, int to) {
        for (int i = from; i <= to; ++i) list.records[key(i)] = "v" + key(i);
    }
    // A record stored by the owner: in the list and in its record buffer.
    void store(int i, const std::string& value = "") {
        list.records[key(i)] = value.empty() ? "v" + key(i) : value;
        std::string k = key(i);
        list.read('G', k);
    }
    static std::string key(int i) {
        char k[16];
        std::snprintf(k, sizeof k, "K%02d", i);
        return k;
    }
    // The keys the window remembers and the keys and values the screen shows agree, and
    // the frame rows and separator are untouched.
    static std::vector<int> range(int from, int to) {
        std::vector<int> v;
        for (int i = from; i <= to; ++i) v.push_back(i);
        return v;
    }
    void expect_rows(int from, int to) { expect_rows(range(from, to)); }
    void expect_rows(const std::vector<int>& numbers) {
        std::vector<std::string> expected;
        for (int i : numbers) expected.push_back(key(i));
        EXPECT_EQ(window.keys, expected);
        for (int r = 0; r < window.row_count; ++r) {
            const int row = window.first_row + r;
            const std::string k = r < static_cast<int>(expected.size()) ? expected[r] : "   ";
            const std::string v = r < static_cast<int>(expected.size()) ? "v" + expected[r] : "    ";
            EXPECT_EQ(text(row, 1, 3), k) << "row " << row;
            EXPECT_EQ(text(row, 60, 4), v) << "row " << row;
            if (window.separator_column > 0) {
                EXPECT_EQ(text(row, 48, 1), "|") << "row " << row;
            }
        }
        EXPECT_EQ(text(window.first_row - 1, 1, 5), "frame");
        EXPECT_EQ(text(window.last_row() + 1, 1, 5), "frame");
    }
    int rows() const { return window.row_count; }
};

TEST_P(ListWindowTest, PagesAndSingleStepsFollowKeyOrder) {
    add(1, rows() + 5);
    window_first_page(window);
    expect_rows(1, rows());

    EXPECT_TRUE(window_forward(window));
    expect_rows(2, rows() + 1);
    EXPECT_TRUE(window_back(window));
    EXPECT_FALSE(window_back(window));  // nothing before the first record
    expect_rows(1, rows());

    window_last_page(window);
    expect_rows(6, rows() + 5);
    EXPECT_FALSE(window_forward(window));  // nothing after the last record
    expect_rows(6, rows() + 5);

    window_from_key(window, key(3));
    expect_rows(3, rows() + 2);
}

TEST_P(ListWindowTest, ShortListFillsPartOfTheWindowAndNeverScrollsForward) {
    add(1, 4);
    window_last_page(window);
    expect_rows(1, 4);
    EXPECT_FALSE(window_forward(window));
    EXPECT_FALSE(window_back(window));
    expect_rows(1, 4);

    list.records.clear();
    window_first_page(window);
    expect_rows(1, 0);
}

TEST_P(ListWindowTest, StoredRecordTakesItsPlace) {
    add(1, 4);
    add(6, 7);
    window_first_page(window);
    // A new key between the rows shown goes in before the first greater one.
    store(5);
    window_show_stored(window, key(5));
    expect_rows(1, 7);
    // A key already shown is drawn again with its new value.
    store(5, "vK55");
    window_show_stored(window, key(5));
    EXPECT_EQ(text(window.first_row + 4, 60, 4), "vK55");
    EXPECT_EQ(window.keys.size(), 7u);

    // An empty window takes the record on its first row.
    window_clear(window);
    store(5);
    window_show_stored(window, key(5));
    EXPECT_EQ(window.keys, std::vector<std::string>{key(5)});
}

TEST_P(ListWindowTest, StoredRecordInAFullWindow) {
    add(10, 9 + rows());  // exactly full: K10 ...
    list.records.erase(key(12));
    add(10 + rows(), 10 + rows());
    window_first_page(window);
    std::vector<int> shown = range(10, 10 + rows());
    shown.erase(shown.begin() + 2);  // K12 missing
    expect_rows(shown);
    // Between the rows: inserted, the bottom row drops out.
    store(12);
    window_show_stored(window, key(12));
    expect_rows(10, 9 + rows());

    // After the bottom row: the window starts again from it.
    store(50);
    window_show_stored(window, key(50));
    EXPECT_EQ(window.keys, std::vector<std::string>{key(50)});

    // Before the top row of a full window: the list screens show it at the top, the
    // transaction lists leave the window alone.
    window_from_key(window, key(11));
    store(5);
    window_show_stored(window, key(5));
    if (GetParam().takes_earlier_key) {
        EXPECT_EQ(window.keys.front(), key(5));
        EXPECT_EQ(window.keys[1], key(11));
    } else {
        EXPECT_EQ(window.keys.front(), key(11));
    }
    EXPECT_EQ(static_cast<int>(window.keys.size()), rows());
}

TEST_P(ListWindowTest, RemovedRowCloses) {
    add(1, rows() + 2);
    window_first_page(window);
    // Removed before the record is deleted: the record after the bottom row comes up,
    // never the removed one.
    window_remove(window, key(3));
    list.records.erase(key(3));
    std::vector<std::string> expected;
    for (int i = 1; i <= rows() + 1; ++i)
        if (i != 3) expected.push_back(key(i));
    EXPECT_EQ(window.keys, expected);
    EXPECT_EQ(text(window.first_row + 2, 1, 3), key(4));
    EXPECT_EQ(text(window.last_row(), 1, 3), key(rows() + 1));

    // Deleted first, then removed: the same.
    list.records.erase(key(rows() + 1));
    window_remove(window, key(rows() + 1));
    EXPECT_EQ(window.keys.back(), key(rows() + 2));
    EXPECT_EQ(text(window.last_row(), 1, 3), key(rows() + 2));

    // Nothing follows: the bottom row stays empty.
    window_remove(window, key(1));
    EXPECT_EQ(static_cast<int>(window.keys.size()), rows() - 1);
    EXPECT_EQ(text(window.last_row(), 1, 3), "   ");
    // A key that is not shown changes nothing.
    window_remove(window, "ZZZ");
    EXPECT_EQ(static_cast<int>(window.keys.size()), rows() - 1);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ListWindowTest,
                         ::testing::Values(Shape{"lists", 3, 15, 48, true},
                                           Shape{"transactions", 5, 13, 0, false}),
                         [](const ::testing::TestParamInfo<Shape>& info) { return info.param.name; });

}  // namespace
}  // namespace tw
