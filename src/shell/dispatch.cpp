// The dispatch table of the main menu.
#include "shell/dispatch.h"

#include <array>

#include "graphics/chart_print.h"
#include "maintenance/bulk_change_screens.h"
#include "maintenance/comm_messages.h"
#include "maintenance/include_new_files.h"
#include "maintenance/list_screens.h"
#include "maintenance/price_data_screen.h"
#include "maintenance/system_parameters_screen.h"
#include "portfolio/portfolio_reports.h"
#include "portfolio/portfolio_screen.h"
#include "portfolio/portfolio_update.h"
#include "reports/action_list.h"
#include "reports/expert_analysis.h"
#include "reports/master_list.h"
#include "reports/plot_screen.h"
#include "reports/signal_review.h"
#include "reports/track_record_report.h"
#include "shell/shell.h"
#include "storage/system_parameters.h"

namespace tw {

namespace {

// The screens and reports work on the data path of the settings.
const std::string& data_path() { return system_settings.data_path; }
// A table entry takes no arguments, so each wrapper supplies them. The data path and market_date
// are read when the operation runs, not when the table is built, so a date changed in the Market
// Date box applies to the next report.
void master_security_list_screen() { master_security_list(data_path(), market_date); }
void account_list_screen() { account_list(data_path()); }
void price_data_screen() { price_data_maintenance(data_path(), market_date); }
void stock_split_screen() { fix_data_for_stock_split(data_path()); }
void reduce_screen() { reduce_data_file_size(data_path(), market_date); }
void symbol_change_screen() { ticker_symbol_change(data_path()); }
void include_new_files_screen() { include_new_data_files(data_path()); }
void status_change_screen() { change_security_status_code(data_path()); }

void master_security_list_report() { print_security_list(data_path()); }
// The 0 after the path separates this report from the long expert list, which passes 1 there. The
// 1 that follows is the menu form; the unattended variant passes 0 in that place.
void expert_analysis_report() { run_expert_analysis(data_path(), 0, 1, market_date); }
void action_list_report() { run_action_list(data_path(), 1, market_date); }
void long_expert_list_report() { run_expert_analysis(data_path(), 1, 1, market_date); }
void signal_review_report() { run_signal_review(data_path(), market_date); }
void track_record_report() { run_track_record(data_path(), market_date, startup_video_mode); }
void stock_charts_report() { print_stock_chart(data_path(), market_date); }
void stock_plots() { run_plots(data_path(), market_date, startup_video_mode); }
// The reports of a "TELE" start after a complete or timed run: the expert analysis
// starts the printer, the action list follows on the same job without starting it again.
void unattended_expert_analysis() { run_expert_analysis(data_path(), 0, 0, market_date); }
// Runs second: shell_main_loop calls the unattended expert analysis first, then this, and ends the
// print job once after both. Neither goes through run_operation, so the main loop checks the data
// folder itself beforehand.
void unattended_action_list() { run_action_list(data_path(), 0, market_date); }
// The Profit Manager menu and its two printed reports.
void portfolio_report() { print_portfolio_report(data_path(), market_date); }
void stop_loss_report() { print_stop_loss_report(data_path(), market_date); }
void enter_transaction() { portfolio_screen(PortfolioMode::enter_transaction, data_path(), market_date); }
void stop_loss_display() { portfolio_screen(PortfolioMode::stop_loss_display, data_path(), market_date); }
void current_portfolio() { portfolio_screen(PortfolioMode::current_portfolio, data_path(), market_date); }
void update_portfolio_operation() { update_portfolio(data_path(), market_date); }

// Entries are filled in as the operations of the menu are built; an empty entry makes
// its menu item return to the pull-down without doing anything.
std::array<MenuOperation, OPERATION_TABLE_SIZE>& table() {
    // Built once, on the first call, so it does not depend on the initialisation order of other
    // files. Later calls return the same array, which is why an entry replaced by
    // set_menu_operation stays replaced.
    static std::array<MenuOperation, OPERATION_TABLE_SIZE> operations = [] {
        std::array<MenuOperation, OPERATION_TABLE_SIZE> t{};
        // Numbers not assigned below, 19 and 24 to 39, stay null, and run_menu_operation answers
        // false for them.
        t.fill(nullptr);
        // An index must equal the item's position in its pull-down plus 10 (k - 1). Moving an item
        // in menu_tree.cpp without moving its entry here would start a different operation.
        t[OPERATION_SYSTEM_PARAMETERS] = system_parameters_screen;
        t[1] = master_security_list_screen;
        t[2] = account_list_screen;
        t[3] = price_data_screen;
        t[4] = stock_split_screen;
        t[5] = reduce_screen;
        t[6] = symbol_change_screen;
        t[OPERATION_COMM_MESSAGES] = display_communication_messages;
        t[8] = include_new_files_screen;
        t[9] = status_change_screen;
        t[10] = expert_analysis_report;
        t[11] = action_list_report;
        t[12] = master_security_list_report;
        t[13] = stock_charts_report;
        t[15] = long_expert_list_report;
        t[16] = signal_review_report;
        // Profit Manager is the fifth item of the Reports pull-down (k = 2): 4 + 10 = 14. The
        // order of these assignments does not matter, only the index.
        t[14] = portfolio_report;
        t[17] = stop_loss_report;
        t[18] = track_record_report;
        t[20] = enter_transaction;
        t[21] = stop_loss_display;
        t[22] = current_portfolio;
        t[23] = update_portfolio_operation;
        // From here on the numbers lie above 36, the last one a Telephone item can give, so no
        // pull-down item reaches them; the shell runs them by name.
        t[OPERATION_STOCK_PLOTS] = stock_plots;
        t[OPERATION_UNATTENDED_EXPERT_ANALYSIS] = unattended_expert_analysis;
        t[OPERATION_UNATTENDED_ACTION_LIST] = unattended_action_list;
        return t;
    }();
    return operations;
}

}  // namespace

MenuOperation menu_operation(int number) {
    // The highest valid number is 42. Checking first keeps a negative number from being converted
    // to a huge unsigned index.
    if (number < 0 || number >= OPERATION_TABLE_SIZE) return nullptr;
    return table()[number];
}

void set_menu_operation(int number, MenuOperation operation) {
    // A number outside the table is ignored without a report to the caller.
    if (number < 0 || number >= OPERATION_TABLE_SIZE) return;
    table()[number] = operation;
}

bool run_menu_operation(int number) {
    // Out-of-range numbers and empty entries both arrive here as nullptr, so one test covers them.
    // The pointer is a copy: an operation that replaces its own entry does not disturb the current
    // call.
    MenuOperation operation = menu_operation(number);
    if (operation == nullptr) return false;
    operation();
    return true;
}

}  // namespace tw
