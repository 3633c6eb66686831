#pragma once
// The main menu: the bar with its six two-line titles and the four pull-downs, with the
// help message of every entry.
#include <array>

#include "tui/menu.h"

namespace tw {

constexpr int MENU_BAR = 0;
constexpr int MENU_FILE_MAINTENANCE = 1;
constexpr int MENU_REPORTS = 2;
constexpr int MENU_PROFIT_MANAGER = 3;
constexpr int MENU_TELEPHONE = 4;

// Bar selections that do not open a pull-down.
constexpr int BAR_MARKET_DATE = 4;
constexpr int BAR_STOCK_PLOTS = 5;

using MainMenus = std::array<MenuRecord, 5>;
// The five records in their starting state (every selection 0).
MainMenus main_menus();

// Operation number of item i of pull-down k (1 to 4): i + 10 (k - 1).
constexpr int operation_number(int pull_down, int item) { return item + 10 * (pull_down - 1); }

}  // namespace tw
