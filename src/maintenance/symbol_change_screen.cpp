// Ticker Symbol Change.
#include <cstdio>
#include <cstring>

#include "maintenance/bulk_change_screens.h"
#include "maintenance/maintenance_screen.h"
#include "platform/dos.h"
#include "storage/block_file.h"
#include "storage/comm_log.h"
#include "storage/price_file.h"
#include "storage/security_list.h"
#include "storage/symbol_change.h"
#include "tui/messages.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace tw {

namespace {

// Gives a listed security a new ticker and name. The OLD step loads `record`, NEW makes sure that
// neither the list nor a price file uses the new ticker, NAME takes the name, and CONFIRM hands a
// changed copy of `record` with the old ticker to change_security_symbol. `record` therefore has
// to hold the old security through all later steps. The list is opened before the first step and
// closed after the last, because the lookups depend on it.
enum Step { OLD = 0, NEW, NAME, CONFIRM, COUNT };
constexpr int MESSAGE_TICKER_LISTED = 113;

const StepField SYMBOL_FIELDS[COUNT] = {
    {3, {30, 9, FIELD_TICKER, 0, 39, "Enter ticker symbol to change or ESC to exit."}},
    {7, {30, 9, FIELD_TICKER, 0, 40, "Enter new ticker symbol"}},
    {9, {30, 36, FIELD_ANY, 0, 41, "Enter new security name"}},
    {11, {53, 2, FIELD_UPPER, 0, 42, "Enter Y to continue with change or any other key to exit."}},
};

}  // namespace

void ticker_symbol_change(const std::string& data_path) {
    if (!open_security_list_for_change(data_path)) return;
    FieldSpec fields[COUNT];
    start_step_screen(
        fields, SYMBOL_FIELDS, COUNT, 13, " Ticker Symbol Change ",
        {{3, 10, "old ticker symbol"}, {5, 10, "name"}, {7, 10, "new ticker symbol"}, {9, 10, "new name"}});

    SecurityRecord record;
    std::string old_ticker, new_ticker, new_name;
    int step = OLD;
    for (;;) {
        FieldSpec& f = fields[step];
        // The new name starts as the current one, so Enter alone keeps it; the confirmation starts
        // as a refusal.
        const char* initial = step == CONFIRM ? "N" : step == NAME ? record.name : "";
        const StepKey key = edit_step(f, initial);
        if (key == StepKey::leave) break;
        if (key == StepKey::back) {
            // Each step clears what would be out of date one step earlier: the old name when the
            // old ticker is asked again, the name field when the new ticker is.
            if (step == NEW) blank_cells(5, 30, 36);
            if (step == NAME) blank_cells(9, 30, 36);
            if (step > OLD) --step;
            continue;
        }
        switch (step) {
            case OLD:
                if (!find_security(f.result, record)) continue;
                // Taken from the record found, not from the typed text, so later lookups use the
                // ticker as the list holds it.
                old_ticker = record.ticker;
                maintenance_echo(3, 30, record.ticker);
                maintenance_echo(5, 30, record.name);
                step = NEW;
                break;
            case NEW: {
                if (f.result[0] == 0) continue;
                // A separate record receives this lookup, so `record` is not overwritten by a
                // security that happens to own the new ticker.
                SecurityRecord other;
                if (find_security(f.result, other)) {
                    show_message(MESSAGE_TICKER_LISTED);
                    find_security(old_ticker.c_str(), record);
                    continue;
                }
                // A price file of that name that is not in the list belongs to someone
                // else: neither it nor the list is touched.
                const std::string path = price_file_path(data_path, f.result);
                // An empty path means that no file path could be made from this ticker; it is
                // refused before the existence check, which needs a path.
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
                // Any answer other than "Y" skips the change, clears the screen below and asks for
                // an old ticker again.
                if (std::strcmp(f.result, "Y") == 0) {
                    // Working on a copy carries the other fields of the security over unchanged.
                    // snprintf cuts a text that is too long to the size of its array and still
                    // terminates it.
                    SecurityRecord changed = record;
                    std::snprintf(changed.ticker, sizeof changed.ticker, "%s", new_ticker.c_str());
                    std::snprintf(changed.name, sizeof changed.name, "%s", new_name.c_str());
                    const SymbolChange done = change_security_symbol(data_path, changed, old_ticker);
                    if (done == SymbolChange::unchanged) show_message(MESSAGE_FILES_UNCHANGED);
                    // A pending change is neither a failure nor complete, so it gets a line in the
                    // log in place of the two messages for those cases.
                    if (done == SymbolChange::pending)
                        append_comm_log("Ticker Symbol Change " + old_ticker + " to " + new_ticker +
                                        ": cut short by a failing disk; the next start finishes it");
                    if (done == SymbolChange::done)
                        show_notice_line("Ticker " + old_ticker + " changed to " + new_ticker);
                }
                // The labels at column 10 stay for the next change; the question in row 11 starts
                // at that column and is blanked separately.
                maintenance_clear(3, 30, 9, 66);
                blank_cells(11, 10, 45);
                step = OLD;
                break;
            default: break;
        }
    }
    // Leaving with Esc is the one way out of the loop, so the list and the field buffers are both
    // given back here.
    close_keyed_list();
    end_step_screen(fields, COUNT);
}

}  // namespace tw
