// The account prompt and the walk over the account list.
#include "portfolio/accounts.h"

#include <cstdio>
#include <cstring>

#include "platform/dos.h"
#include "storage/printable_text.h"
#include "storage/security_list.h"
#include "tui/colours.h"
#include "tui/fields.h"
#include "tui/messages.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace tw {

namespace {

// Lets the user pick an account by its code, and walks the account list one record at a time.
// choose_account and next_account each open the keyed list and close it before they return after a
// successful open. for_each_account therefore keeps no place in the list: it remembers the last
// code and asks next_account for the one after it. The last choice lives in one object for the
// whole run, which the portfolio screens hand to the prompt as its default.
constexpr int ACCOUNT_ROW = 1;
constexpr int CODE_COLUMN = 12;
constexpr int DESCRIPTION_COLUMN = 18;
constexpr int BROKER_COLUMN = 44;

// The account list of the data path, never created here (no list: no accounts).
bool open_account_list(const std::string& data_path) {
    const std::string base = account_list_base_name(data_path);
    return dos_file_exists(base + ".IDX") && open_keyed_list(base);
}

}  // namespace

AccountChoice& last_account_choice() {
    static AccountChoice choice;
    return choice;
}

ProtectSettings protect_settings_of(const AccountRecord& record) {
    ProtectSettings s;
    s.principal_protect = protect_fraction(record.principal_protect);
    s.profit_protect = protect_fraction(record.profit_protect);
    s.protect_trigger = protect_fraction(record.protect_trigger);
    return s;
}

std::string skipped_account_line(const std::string& printable) {
    return "Account list: \"" + printable + "\" is not an account code, account skipped";
}

bool choose_account(const std::string& data_path, AccountChoice& choice) {
    if (!open_account_list(data_path)) {
        show_message(MSG_NO_ACCOUNT_LIST);
        return false;
    }
    const ColourScheme& c = colour_scheme;
    blank_cells(ACCOUNT_ROW, CODE_COLUMN, 66);
    clear_window(0, c.screen.fg, c.screen.bg, 5, 2, 17, 78, 0);

    FieldSpec field;
    field.row = ACCOUNT_ROW;
    field.column = CODE_COLUMN;
    field.width = 6;
    field.type = FIELD_ALNUM;
    field.help = ACCOUNT_PROMPT_HELP;
    field.prompt = "Enter an account code.  Press F1 for explanation.";
    allocate_fields(&field, 1);
    bool chosen = false;
    for (;;) {
        // Written anew on each turn, so a code that is not found is replaced by the default. The
        // width of 6 counts the ending zero, which leaves room for 5 characters.
        std::snprintf(field.initial, field.width, "%s", choice.code.c_str());
        int key = 0;
        const int extended = edit_field(field, key);
        // Esc is the one way out without an account; an extended key goes on to the look-up just
        // as Enter does.
        if (extended == 0 && key == KEY_ESC) break;
        if (field.result[0] == '\0') continue;
        char k[16];
        std::snprintf(k, sizeof k, "%s", field.result);
        AccountRecord record;
        // `choice` stays untouched until a record is found, so Esc after a failed look-up leaves
        // the previous choice whole.
        if (account_list_command('G', k, sizeof k, record) != 1) continue;
        write_at(ACCOUNT_ROW, DESCRIPTION_COLUMN, c.field_display.fg, c.field_display.bg, record.description);
        write_at(ACCOUNT_ROW, BROKER_COLUMN, c.field_display.fg, c.field_display.bg, record.broker);
        choice.code = field.result;
        choice.description = record.description;
        choice.broker = record.broker;
        choice.settings = protect_settings_of(record);
        chosen = true;
        break;
    }
    release_fields(&field, 1);
    close_keyed_list();
    return chosen;
}

bool next_account(const std::string& data_path, const std::string& previous, AccountRecord& record,
                  const std::function<void(const std::string& code)>& skipped) {
    if (!open_account_list(data_path)) return false;
    char key[16];
    std::snprintf(key, sizeof key, "%s", previous.c_str());
    int r = 0;
    if (previous.empty()) {
        r = account_list_command('F', key, sizeof key, record);
    } else {
        // The look-up of `previous` sets the place from which 'N' goes on. The key buffer is
        // filled again in between, as the command is handed it as writable.
        account_list_command('G', key, sizeof key, record);
        std::snprintf(key, sizeof key, "%s", previous.c_str());
        r = account_list_command('N', key, sizeof key, record);
    }
    // The key is the code; a damaged list could lead back to earlier keys, so only keys
    // after `previous` count.
    std::string last = previous;
    // `last` moves up with each skipped key, so the keys must keep rising and the loop cannot
    // circle. With "B2" as the last key, a following "A7" ends the walk.
    while (r > 0 && std::string(key) > last && !is_valid_account_code(key)) {
        if (skipped) skipped(printable_field(key, 5));
        last = key;
        r = account_list_command('N', key, sizeof key, record);
    }
    const bool found = r > 0 && std::string(key) > last && is_valid_account_code(key);
    // The record carries the key as its code, because for_each_account passes that code back as
    // `previous`; a differing code inside the record would lose the place.
    if (found) std::snprintf(record.code, sizeof record.code, "%s", key);
    close_keyed_list();
    return found;
}

bool for_each_account(const std::string& data_path, const std::function<bool(const AccountRecord& account)>& visit,
                      const std::function<void(const std::string& code)>& skipped) {
    AccountRecord record;
    std::string previous;
    while (next_account(data_path, previous, record, skipped)) {
        // Copied before the visit, so the next step starts from this account whatever `visit`
        // opens or closes.
        previous = record.code;
        if (!visit(record)) return false;
    }
    return true;
}

}  // namespace tw
