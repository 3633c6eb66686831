#pragma once
// The menu engine for the horizontal menu bar and the vertical pull-downs: layout,
// drawing, highlight movement, type-ahead selection by first letters, F1 help. The
// chosen item (or -1 for Esc or leaving upwards) is left in the record, which so
// remembers the last choice for the next call.
#include <cstdint>
#include <string>
#include <vector>

namespace tw {

struct MenuRecord {
    int16_t row = 0;            // row of the first item (the bar: of the first title line)
    int16_t column = 0;         // column of the items (vertical menus only)
    int16_t vertical = 1;       // 1 vertical list, 0 horizontal bar across the full width
    int16_t frame_style = 0;    // 0 none, else a frame style of windows.h
    int16_t row_margin = 0;     // blank rows between frame and items
    int16_t column_margin = 0;  // blank columns between frame and items (and highlight)
    int16_t lines_per_item = 1;
    int16_t item_count = 0;
    int16_t selection = 0;      // current item, -1 after Esc / leaving upwards
    std::string title;          // on the frame's top edge; empty: none
    std::vector<int16_t> help;  // message number per item, shown by F1
    // item_count * lines_per_item texts: all first lines, then all second lines.
    std::vector<std::string> items;
};

// The rectangle a menu covers.
struct MenuArea {
    int16_t top = 0;
    int16_t bottom = 0;
    int16_t left = 0;
    int16_t right = 0;
};

// Where everything of a menu goes.
struct MenuLayout {
    MenuArea area;
    std::vector<int> item_row;     // row of each item's first line
    std::vector<int> item_column;  // column of each item
    int highlight_width = 0;       // vertical menus: the highlight bar
    int highlight_offset = 0;      // columns left of the item column where it starts
};
MenuLayout menu_layout(const MenuRecord& menu);

// Mode 0: draw all and return; 1: draw all, then take keys; 2: redraw only the current
// item highlighted, then take keys. Returns the selection (also left in the record).
int run_menu(int mode, MenuRecord& menu, MenuArea& area);

}  // namespace tw
