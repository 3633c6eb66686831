#pragma once
// Operation number -> operation. The pull-down items give the numbers 0 to 23 (item i of
// pull-down k is i + 10 (k - 1)); the Telephone Update items (30 to 36) hand over to the
// communications program instead and have no entry here. The bar's Stock Plots title and
// the two unattended reports of a "TELE" start have entries of their own.
namespace tw {

using MenuOperation = void (*)();

// The two operations that work in the home rather than on the data folder.
constexpr int OPERATION_SYSTEM_PARAMETERS = 0;
constexpr int OPERATION_COMM_MESSAGES = 7;
constexpr int OPERATION_STOCK_PLOTS = 40;
constexpr int OPERATION_UNATTENDED_EXPERT_ANALYSIS = 41;
constexpr int OPERATION_UNATTENDED_ACTION_LIST = 42;
constexpr int OPERATION_TABLE_SIZE = 43;

// The operation wired for the number; nullptr when none (yet).
MenuOperation menu_operation(int number);
// Replaces an entry (tests install their own; nullptr removes it).
void set_menu_operation(int number, MenuOperation operation);
// Runs the operation for the number; false when there is none, and nothing happens.
bool run_menu_operation(int number);

}  // namespace tw
