// Change Security Status Code.
#include <cstdio>
#include <cstring>

#include "maintenance/bulk_change_screens.h"
#include "maintenance/maintenance_screen.h"
#include "printing/printer.h"
#include "storage/keyed_file.h"
#include "storage/price_file.h"
#include "storage/security_list.h"
#include "tui/messages.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace tw {

namespace {

// Sets one status on every security, in the list and in the header of its price file, after a
// choice and a confirmation. Answering the confirmation ends the screen whatever the answer, so a
// run makes at most one pass over the list, which is held open throughout.
enum Step { STATUS = 0, CONFIRM, COUNT };

const StepField STATUS_FIELDS[COUNT] = {
    {3, {66, 2, FIELD_CHOICE, 0, 46, "Enter 'A' for ACTIVE or 'I' for INACTIVE.", "AI"}},
    {5, {66, 2, FIELD_CHOICE, 0, 47, "Enter 'Y' to continue change all security status codes.", "YN"}},
};

// Every record and its price file header get the status. false when a header could not
// be rewritten (the walk goes on with the others) or a record not stored (the walk
// stops there). `changed` counts the records stored with the status.
bool set_every_status(const std::string& data_path, char status, long& changed) {
    bool ok = true;
    changed = 0;
    char key[KEYED_MAX_KEY + 1] = {};
    SecurityRecord record;
    for (int r = security_list_command('F', key, sizeof key, record); r > 0;
         r = security_list_command('N', key, sizeof key, record)) {
        blank_cells(7, 10, 45);
        maintenance_echo(7, 10, record.ticker);
        maintenance_echo(7, 20, record.name);
        record.status[0] = status;
        record.status[1] = '\0';
        // Storing an existing key keeps the walk's place on it.
        if (security_list_command('S', key, sizeof key, record) < 0) {
            ok = false;
            break;
        }
        ++changed;
        if (update_price_header(data_path + record.ticker, price_header_of(record)) != 0) ok = false;
        if (esc_pressed() == 1) break;
    }
    return ok;
}

}  // namespace

void change_security_status_code(const std::string& data_path) {
    if (!open_security_list_for_change(data_path)) return;
    FieldSpec fields[COUNT];
    start_step_screen(fields, STATUS_FIELDS, COUNT, 9, " Change Security Status Code ",
                      {{3, 10, "Change all securities to (A)ctive or (I)nactive status."}});

    char status = 'A';
    int step = STATUS;
    for (;;) {
        FieldSpec& f = fields[step];
        const StepKey key = edit_step(f, step == STATUS ? "A" : "N");
        if (key == StepKey::leave) break;
        if (key == StepKey::back) {
            step = STATUS;
            continue;
        }
        if (step == STATUS) {
            status = f.result[0] == 'A' ? 'A' : 'I';
            maintenance_echo(3, 66, status == 'A' ? "Active  " : "Inactive");
            maintenance_label(5, 10, "Do you want to continue to change status codes Y/N?");
            step = CONFIRM;
            continue;
        }
        if (std::strcmp(f.result, "Y") == 0) {
            long changed = 0;
            if (!set_every_status(data_path, status, changed)) show_message(MESSAGE_HEADER_NOT_REWRITTEN);
            show_notice_line(std::string("Status ") + (status == 'A' ? "Active" : "Inactive") + " given to " +
                             count_of(changed, "security", "securities"));
        }
        break;
    }
    close_keyed_list();
    end_step_screen(fields, COUNT);
}

}  // namespace tw
