// Ticker Symbol Change.
#include <cstdio>
#include <cstring>

#include "maintenance/bulk_change_screens.h"
#include "maintenance/maintenance_screen.h"
#include "platform/dos.h"
#include "storage/block_file.h"
#include "storage/price_file.h"
#include "storage/security_list.h"
#include "tui/messages.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace tw {

namespace {

enum Step { OLD = 0, NEW, NAME, CONFIRM, COUNT };
constexpr int MESSAGE_TICKER_LISTED = 113;

const StepField SYMBOL_FIELDS[COUNT] = {
    {3, 30, 9, FIELD_TICKER, 39, "Enter ticker symbol to change or ESC to exit.", nullptr},
    {7, 30, 9, FIELD_TICKER, 40, "Enter new ticker symbol", nullptr},
    {9, 30, 36, FIELD_ANY, 41, "Enter new security name", nullptr},
    {11, 53, 2, FIELD_UPPER, 42, "Enter Y to continue with change or any other key to exit.", nullptr},
};

// Block 1 of a price file read into `block`, or written from it.
bool header_block(const std::string& path, Block& block, bool write) {
    const int handle = dos_open(path, DosAccess::read_write);
    if (handle < 0) return false;
    const bool ok = write ? write_block(handle, 1, block) == BLOCK_SIZE : read_block(handle, 1, block) == BLOCK_SIZE;
    return dos_close(handle) == 0 && ok;
}

// The change, all or nothing: the header takes the new ticker and name, the file the new
// name, the list the new record in place of the old one; a step that fails puts back
// what the steps before it did. The other header fields stay.
bool change_symbol(const std::string& data_path, SecurityRecord record, const std::string& old_ticker) {
    const std::string old_path = price_file_path(data_path, old_ticker);
    const std::string new_path = price_file_path(data_path, record.ticker);
    if (old_path.empty() || new_path.empty() || dos_file_exists(new_path)) return false;
    const bool has_file = dos_file_exists(old_path);
    Block old_header = {};
    if (has_file) {
        Block changed = {};
        if (!header_block(old_path, old_header, false)) return false;
        std::memcpy(changed, old_header, BLOCK_SIZE);
        put_string_field(changed, 0, record.ticker, PRICE_TICKER_WIDTH);
        put_string_field(changed, 8, record.name, PRICE_NAME_WIDTH);
        if (!header_block(old_path, changed, true)) {
            header_block(old_path, old_header, true);
            return false;
        }
        if (dos_rename(old_path, new_path) != 0) {
            header_block(old_path, old_header, true);
            return false;
        }
    }
    auto undo_file = [&] {
        if (!has_file) return;
        dos_rename(new_path, old_path);
        header_block(old_path, old_header, true);
    };
    if (security_list_command_on('S', record.ticker, record) < 0) {
        undo_file();
        return false;
    }
    SecurityRecord old_record;
    if (security_list_command_on('D', old_ticker, old_record) < 0) {
        security_list_command_on('D', record.ticker, old_record);
        undo_file();
        return false;
    }
    return true;
}

}  // namespace

void ticker_symbol_change(const std::string& data_path) {
    if (!open_security_list_for_change(data_path)) return;
    FieldSpec fields[COUNT];
    start_step_screen(fields, SYMBOL_FIELDS, COUNT, 13, " Ticker Symbol Change ",
                      {{3, 10, "old ticker symbol"}, {5, 10, "name"}, {7, 10, "new ticker symbol"}, {9, 10, "new name"}});

    SecurityRecord record;
    std::string old_ticker, new_ticker, new_name;
    int step = OLD;
    for (;;) {
        FieldSpec& f = fields[step];
        const char* initial = step == CONFIRM ? "N" : step == NAME ? record.name : "";
        const StepKey key = edit_step(f, initial);
        if (key == StepKey::leave) break;
        if (key == StepKey::back) {
            if (step == NEW) blank_cells(5, 30, 36);
            if (step == NAME) blank_cells(9, 30, 36);
            if (step > OLD) --step;
            continue;
        }
        switch (step) {
            case OLD:
                if (!find_security(f.result, record)) continue;
                old_ticker = record.ticker;
                maintenance_echo(3, 30, record.ticker);
                maintenance_echo(5, 30, record.name);
                step = NEW;
                break;
            case NEW: {
                if (f.result[0] == 0) continue;
                SecurityRecord other;
                if (find_security(f.result, other)) {
                    show_message(MESSAGE_TICKER_LISTED);
                    find_security(old_ticker.c_str(), record);
                    continue;
                }
                // A price file of that name that is not in the list belongs to someone
                // else: neither it nor the list is touched.
                const std::string path = price_file_path(data_path, f.result);
                if (path.empty()) {
                    beep();
                    continue;
                }
                if (dos_file_exists(path)) {
                    show_message(MESSAGE_PRICE_FILE_EXISTS);
                    continue;
                }
                new_ticker = f.result;
                maintenance_echo(7, 30, f.result);
                step = NAME;
                break;
            }
            case NAME:
                new_name = f.result;
                maintenance_label(11, 10, "Do you want to continue symbol change Y/N?");
                step = CONFIRM;
                break;
            case CONFIRM:
                if (std::strcmp(f.result, "Y") == 0) {
                    SecurityRecord changed = record;
                    std::snprintf(changed.ticker, sizeof changed.ticker, "%s", new_ticker.c_str());
                    std::snprintf(changed.name, sizeof changed.name, "%s", new_name.c_str());
                    if (!change_symbol(data_path, changed, old_ticker)) show_message(MESSAGE_FILES_UNCHANGED);
                    else show_notice_line("Ticker " + old_ticker + " changed to " + new_ticker);
                }
                maintenance_clear(3, 30, 9, 66);
                blank_cells(11, 10, 45);
                step = OLD;
                break;
            default: break;
        }
    }
    close_keyed_list();
    end_step_screen(fields, COUNT);
}

}  // namespace tw
