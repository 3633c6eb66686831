// The list window of the list screens.
#include "tui/list_window.h"

#include "tui/windows.h"

namespace tw {

namespace {

// Scrolls rows top..bottom of the window one line down (or up), or clears them (lines 0),
// in the parts left and right of the separator. A one-row run can only be cleared.
void shift_rows(const ListWindow& w, int top, int bottom, int lines, int down) {
    if (top > bottom) return;
    if (top == bottom) lines = 0;
    auto part = [&](int left, int right) {
        if (left <= right) clear_window(lines, w.fill.fg, w.fill.bg, top, left, bottom, right, down);
    };
    if (w.separator_column > 0) {
        part(w.left_column, w.separator_column - 1);
        part(w.separator_column + 1, w.right_column);
    } else {
        part(w.left_column, w.right_column);
    }
}

// Reads on with `command` ('N' or 'P') after `key` until a key other than `skip`.
bool read_beside(ListWindow& w, const std::string& from, char command, const std::string& skip,
                 std::string& found) {
    found = from;
    if (!w.read('G', found)) return false;
    for (;;) {
        if (!w.read(command, found)) return false;
        if (found != skip) return true;
    }
}

// Fills the window downwards from its current last row with 'N' until it is full.
void fill_down(ListWindow& w) {
    std::string key;
    while (!w.full() && w.read('N', key)) {
        w.draw_row(w.first_row + static_cast<int>(w.keys.size()));
        w.keys.push_back(key);
    }
}

}  // namespace

int ListWindow::index_of(const std::string& key) const {
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key) return static_cast<int>(i);
    return -1;
}

void window_clear(ListWindow& window) {
    shift_rows(window, window.first_row, window.last_row(), 0, 0);
    window.keys.clear();
}

void window_first_page(ListWindow& window) {
    window_clear(window);
    std::string key;
    if (!window.read('F', key)) return;
    window.draw_row(window.first_row);
    window.keys.push_back(key);
    fill_down(window);
}

void window_from_key(ListWindow& window, const std::string& key) {
    window_clear(window);
    std::string found = key;
    if (!window.read('G', found)) return;
    window.draw_row(window.first_row);
    window.keys.push_back(key);
    fill_down(window);
}

void window_last_page(ListWindow& window) {
    window_clear(window);
    std::string key;
    bool more = window.read('L', key);
    while (more && !window.full()) {
        shift_rows(window, window.first_row, window.last_row(), 1, 1);
        window.draw_row(window.first_row);
        window.keys.insert(window.keys.begin(), key);
        more = window.read('P', key);
    }
}

bool window_back(ListWindow& window) {
    if (window.keys.empty()) return false;
    std::string key;
    if (!read_beside(window, window.keys.front(), 'P', window.keys.front(), key)) return false;
    shift_rows(window, window.first_row, window.last_row(), 1, 1);
    window.draw_row(window.first_row);
    window.keys.insert(window.keys.begin(), key);
    if (static_cast<int>(window.keys.size()) > window.row_count) window.keys.pop_back();
    return true;
}

bool window_forward(ListWindow& window) {
    if (!window.full()) return false;
    std::string key;
    if (!read_beside(window, window.keys.back(), 'N', window.keys.back(), key)) return false;
    shift_rows(window, window.first_row, window.last_row(), 1, 0);
    window.draw_row(window.last_row());
    window.keys.erase(window.keys.begin());
    window.keys.push_back(key);
    return true;
}

void window_show_stored(ListWindow& window, const std::string& key) {
    const int shown = window.index_of(key);
    if (shown >= 0) {
        window.draw_row(window.first_row + shown);
        return;
    }
    if (window.full() && key > window.keys.back()) {
        window_from_key(window, key);
        return;
    }
    if (window.full() && key < window.keys.front() && !window.full_window_takes_earlier_key) return;
    size_t at = 0;
    while (at < window.keys.size() && window.keys[at] < key) ++at;
    const int row = window.first_row + static_cast<int>(at);
    shift_rows(window, row, window.last_row(), 1, 1);
    window.draw_row(row);
    window.keys.insert(window.keys.begin() + static_cast<long>(at), key);
    if (static_cast<int>(window.keys.size()) > window.row_count) window.keys.pop_back();
}

void window_remove(ListWindow& window, const std::string& key) {
    const int at = window.index_of(key);
    if (at < 0) return;
    const bool was_full = window.full();
    const int row = window.first_row + at;
    shift_rows(window, row, window.last_row(), 1, 0);
    window.keys.erase(window.keys.begin() + at);
    if (!was_full || window.keys.empty()) return;
    // The record after the bottom row; the deleted one is passed over when the caller
    // removes the row before it deletes the record.
    std::string next;
    if (!read_beside(window, window.keys.back(), 'N', key, next)) return;
    window.draw_row(window.last_row());
    window.keys.push_back(next);
}

}  // namespace tw
