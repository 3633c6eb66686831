// The main menu tree.
#include "shell/menu_tree.h"

namespace tw {

namespace {

MenuRecord pull_down(int column, std::vector<std::string> items, std::vector<int16_t> help) {
    MenuRecord m;
    m.row = 8;
    m.column = static_cast<int16_t>(column);
    m.vertical = 1;
    m.frame_style = 3;
    m.row_margin = 0;
    m.column_margin = 1;
    m.lines_per_item = 1;
    // Must be taken before the move below, which leaves the parameter's contents unspecified.
    m.item_count = static_cast<int16_t>(items.size());
    m.selection = 0;
    m.items = std::move(items);
    // Runs parallel to items, one message number per item in the same order; nothing here checks
    // that the lengths agree.
    m.help = std::move(help);
    return m;
}

}  // namespace

// Returns a fresh set each time. The shell keeps its own copy, and shell_start_up assigns a new
// one over it, which puts the selections back to 0.
MainMenus main_menus() {
    MainMenus menus;

    MenuRecord& bar = menus[MENU_BAR];
    bar.row = 4;
    bar.column = 0;
    bar.vertical = 0;
    bar.frame_style = 3;
    bar.row_margin = 0;
    bar.column_margin = 0;
    bar.lines_per_item = 2;
    bar.item_count = 6;
    bar.selection = 0;
    bar.title = " The Kelvane ";
    bar.help = {71, 72, 73, 74, 75, 76};
    // Upper lines of the six titles first, then the lower lines: title i is items[i] above items[i
    // + 6], so Telephone (3) pairs with Update (9). Both strings of a pair have the same width.
    bar.items = {
        " File        ", " Reports on ", " Profit  ", " Telephone ", " Market ", " Stock ",
        " Maintenance ", " Printer    ", " Manager ", " Update    ", " Date   ", " Plots ",
    };

    // Ten items use up the numbers 0 to 9; an eleventh would get 10, which is Expert Analysis.
    menus[MENU_FILE_MAINTENANCE] = pull_down(
        2,
        {"System Parameters", "Master Security List", "Account List", "Price Data Maintenance",
         "Fix Data for Stock Split", "Reduce Data File Size", "Ticker Symbol Change",
         "Display Communication Messages", "Include New Data Files", "Change Security Status Code"},
        {77, 78, 79, 80, 81, 82, 83, 84, 85, 45});

    menus[MENU_REPORTS] = pull_down(
        19,
        {"Expert Analysis", "Action List", "Master Security List", "Stock Charts", "Profit Manager",
         "Long Expert List", "Review Signals", "Check Stop Loss", "Expert Track Record"},
        {86, 87, 88, 89, 98, 103, 110, 111, 130});

    menus[MENU_PROFIT_MANAGER] = pull_down(
        35, {"Enter Transaction", "Stop Loss Display", "Current Portfolio", "Update Portfolio"}, {90, 91, 92, 93});

    // These give 30 to 36, and the main loop subtracts 30 before the hand-over, so the order must
    // match TelephoneItem: Timed Run is 3 + 30 = 33, handed over as 3.
    menus[MENU_TELEPHONE] = pull_down(48,
                                      {"Data Base", "Portfolio", "Complete Run", "Timed Run", "Reload Update",
                                       "Single Security", "Other Services"},
                                      {94, 95, 96, 97, 115, 112, 102});

    return menus;
}

}  // namespace tw
