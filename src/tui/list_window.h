#pragma once
// The list window: a run of screen rows showing consecutive records of a keyed list in
// key order, one record a row, which the list screens scroll, refill and keep in step as
// records are stored and deleted. It remembers the key shown on each row and reads the
// records through its owner's reader, so the same window serves the security and account
// lists (15 rows from row 3, a separator column) and the transaction lists (13 rows from
// row 5).
//
// The window's rows are cleared and scrolled in two parts, columns left_column to
// separator_column - 1 and separator_column + 1 to right_column, so the separator line
// drawn in between stays where it is. Without a separator (separator_column 0) the rows
// are one part from left_column to right_column.
#include <functional>
#include <string>
#include <vector>

#include "tui/colours.h"

namespace tw {

// Reads one record of the list into the owner's record buffer: 'F' first, 'L' last,
// 'N' next and 'P' previous give the key found in `key`; 'G' reads the record of `key`.
// true when a record was read.
using ListReader = std::function<bool(char command, std::string& key)>;
// Draws the record last read at a screen row.
using ListRowDrawer = std::function<void(int row)>;

struct ListWindow {
    int first_row = 3;
    int row_count = 15;
    int separator_column = 48;  // 0: no separator
    int left_column = 1;
    int right_column = 78;
    ColourPair fill;  // the colours of cleared and scrolled-in rows
    ListReader read;
    ListRowDrawer draw_row;
    // A stored key before the top row of a full window: true inserts it at the top (the
    // bottom row drops out), false leaves the window as it is.
    bool full_window_takes_earlier_key = true;
    // The keys shown, top row first (at most row_count).
    std::vector<std::string> keys;

    int last_row() const { return first_row + row_count - 1; }
    bool full() const { return static_cast<int>(keys.size()) >= row_count; }
    // The index of the row showing `key`, or -1.
    int index_of(const std::string& key) const;
};

// Blanks every row of the window and forgets the keys.
void window_clear(ListWindow& window);
// Clears the window and shows up to row_count records from the first key.
void window_first_page(ListWindow& window);
// Clears the window and shows up to row_count records from `key` on.
void window_from_key(ListWindow& window, const std::string& key);
// Clears the window and shows the last row_count records, in key order.
void window_last_page(ListWindow& window);
// One record back: when there is a record before the top row, the rows move down (the
// bottom row drops out of a full window) and it is shown on the top row. true when moved.
bool window_back(ListWindow& window);
// One record on, only when every row is in use: when there is a record after the bottom
// row, the rows move up and it is shown on the bottom row. true when moved.
bool window_forward(ListWindow& window);
// After the record of `key` (in the owner's buffer) was stored: redrawn on its row,
// inserted in key order, or the window refilled from it when it sorts after the bottom
// row of a full window.
void window_show_stored(ListWindow& window, const std::string& key);
// After the record of `key` was deleted (or just before): its row goes, the rows below
// move up and a full window takes the record after its bottom row.
void window_remove(ListWindow& window, const std::string& key);

}  // namespace tw
