// The dispatch table of the main menu.
#include "shell/dispatch.h"

#include <array>

#include "maintenance/comm_messages.h"
#include "maintenance/system_parameters_screen.h"
#include "reports/master_list.h"

namespace tw {

namespace {

void master_security_list_report() { print_security_list(); }

// Entries are filled in as the operations of the menu are built; an empty entry makes
// its menu item return to the pull-down without doing anything.
std::array<MenuOperation, OPERATION_TABLE_SIZE>& table() {
    static std::array<MenuOperation, OPERATION_TABLE_SIZE> operations = [] {
        std::array<MenuOperation, OPERATION_TABLE_SIZE> t{};
        t.fill(nullptr);
        t[0] = system_parameters_screen;
        t[7] = display_communication_messages;
        t[12] = master_security_list_report;
        return t;
    }();
    return operations;
}

}  // namespace

MenuOperation menu_operation(int number) {
    if (number < 0 || number >= OPERATION_TABLE_SIZE) return nullptr;
    return table()[number];
}

void set_menu_operation(int number, MenuOperation operation) {
    if (number < 0 || number >= OPERATION_TABLE_SIZE) return;
    table()[number] = operation;
}

bool run_menu_operation(int number) {
    MenuOperation operation = menu_operation(number);
    if (operation == nullptr) return false;
    operation();
    return true;
}

}  // namespace tw
