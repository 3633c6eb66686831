// The security list and account list editors.
#include "maintenance/list_screens.h"

#include <cstdio>
#include <cstring>

#include "maintenance/maintenance_screen.h"
#include "platform/dos.h"
#include "storage/account_removal.h"
#include "storage/block_file.h"
#include "storage/keyed_file.h"
#include "storage/price_file.h"
#include "storage/records.h"
#include "storage/security_list.h"
#include "storage/security_removal.h"
#include "tui/colours.h"
#include "tui/fields.h"
#include "tui/list_window.h"
#include "tui/messages.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace tw {

namespace {

// Field numbers count from 1: field 8 is fields[7] but edit[8] and shown[8], because those two
// arrays leave element 0 unused.
constexpr int FIRST_DATE_FIELD = 8;
constexpr int STATUS_FIELD = 7;
// The same as the window's row_count, so a page key moves by one full window.
constexpr int PAGE_STEPS = 15;
constexpr int MESSAGE_PRICE_FILE_NOT_CREATED = 109;

const FormField SECURITY_FORM[SECURITY_FIELD_COUNT] = {
    {1, 9, FIELD_TICKER, 0, 24, "Enter security or index symbol.  Press F1 for explanation.", nullptr, nullptr,
     nullptr},
    {11, 36, FIELD_ANY, 0, 20, "Enter security or index name.", nullptr, nullptr, nullptr},
    {50, 2, FIELD_CHOICE, 0, 26, "Enter security type code.  Press F1 for allowable codes.", "SOBMTWP", nullptr,
     nullptr},
    {54, 3, FIELD_UPPER, 0, 27, "Enter market or exchange code.  Press F1 for allowable codes.", nullptr, nullptr,
     nullptr},
    {58, 3, FIELD_UPPER, 0, 28, "Enter users group code.  Press F1 for explanation.", nullptr, nullptr, nullptr},
    {62, 2, FIELD_CHOICE, 0, 29, "Enter Y or N if options exist for this security.", "YN", nullptr, nullptr},
    {66, 2, FIELD_CHOICE, 1, 30, "Enter status code.  (A)ctive or (I)nactive.", "AI", nullptr, nullptr},
    {70, 9, FIELD_DATE, 1, 31, "Enter first data date.  Press F1 for explanation.", nullptr, nullptr, nullptr},
};

const FormField ACCOUNT_FORM[ACCOUNT_FIELD_COUNT] = {
    {1, 6, FIELD_ALNUM, 0, 33, "Enter account code.  Press F1 for explanation.", nullptr, nullptr, nullptr},
    {8, 26, FIELD_ANY, 0, 34, "Enter description or name of account.", nullptr, nullptr, nullptr},
    {35, 26, FIELD_ANY, 0, 35, "Enter name of broker.", nullptr, nullptr, nullptr},
    {63, 4, FIELD_INTEGER, 0, 36, "Enter principal protect percent, a number between 0 and 100.", nullptr, "99",
     "1"},
    {69, 4, FIELD_INTEGER, 0, 37, "Enter profit protect percent, a number between 0 and 100.", nullptr, "99", "1"},
    {75, 4, FIELD_INTEGER, 0, 38, "Enter protect trigger percent, a number between 0 and 100.", nullptr, "99",
     "1"},
};

// The column lies in the gap between two fields. A security name ends at column 45 and the type
// starts at 50; a broker ends at 59 and the first percentage starts at 63. Frame and editor both
// ask here, so they agree.
int separator_of(bool securities) { return securities ? 48 : 60; }

void put_frame_char(int row, int column, int character) {
    const char text[2] = {static_cast<char>(character), 0};
    write_at(row, column, colour_scheme.screen_box_border.fg, colour_scheme.screen_box_border.bg, text);
}

// Whether a price file holds any day: a non-zero byte in its first day block.
bool price_file_has_data(const std::string& path) {
    if (path.empty()) return false;
    const int handle = dos_open(path, DosAccess::read);
    if (handle < 0) return false;
    Block block = {};
    const long got = read_block(handle, 2, block);
    dos_close(handle);
    // Just the bytes really read are tested, so a file that ends after its header block counts as
    // having no data.
    for (long i = 0; i < got; ++i)
        if (block[i] != 0) return true;
    return false;
}

struct ListEditor {
    bool securities = true;
    std::string data_path;
    DayNumber market = 0;
    int count = 0;
    int separator = 48;
    FieldSpec fields[SECURITY_FIELD_COUNT];
    SecurityRecord security, security_shown;
    AccountRecord account, account_shown;
    char* edit[SECURITY_FIELD_COUNT + 1] = {};
    char* shown[SECURITY_FIELD_COUNT + 1] = {};
    ListWindow window;

    ListEditor(bool for_securities, const std::string& path, DayNumber market_date)
        : securities(for_securities), data_path(path), market(market_date) {
        count = securities ? SECURITY_FIELD_COUNT : ACCOUNT_FIELD_COUNT;
        separator = separator_of(securities);
        set_form_fields(fields, securities ? SECURITY_FORM : ACCOUNT_FORM, count, LIST_EDIT_ROW);
        if (securities) {
            security_fields(security, edit);
            security_fields(security_shown, shown);
        } else {
            account_fields(account, edit);
            account_fields(account_shown, shown);
        }
        window.first_row = 3;
        window.row_count = 15;
        window.separator_column = separator;
        window.fill = colour_scheme.screen;
        // Both callbacks capture this, and edit and shown point into the editor's own records. The
        // editor must therefore stay where it was built: a copy would go on working with the first
        // one's data.
        window.read = [this](char c, std::string& key) { return command(c, key, false) > 0; };
        window.draw_row = [this](int row) { draw_row(row); };
    }

    // A keyed-file command on the edited record (`on_edit`) or the window's record.
    int command(char c, std::string& key, bool on_edit) {
        char buffer[KEYED_MAX_KEY + 1] = {};
        std::snprintf(buffer, sizeof buffer, "%s", key.c_str());
        const int r = securities
                          ? security_list_command(c, buffer, sizeof buffer, on_edit ? security : security_shown)
                          : account_list_command(c, buffer, sizeof buffer, on_edit ? account : account_shown);
        key = buffer;
        return r;
    }

    // Each text is padded with blanks to its full width, so a short value covers the rest of a
    // longer one drawn there before. In the ticker field "ABC" is written with five blanks after
    // it.
    void draw_row(int row) {
        for (int i = 1; i <= count; ++i) {
            char text[40];
            std::snprintf(text, sizeof text, "%-*s", fields[i - 1].width - 1, shown[i]);
            maintenance_echo(row, fields[i - 1].column, text);
        }
    }

    // Clearing the full width removes the tail of a longer old value and keeps the terminator.
    // `text` must not point into edit[i], which is wiped before the copy.
    void set_field(int i, const char* text) {
        std::memset(edit[i], 0, fields[i - 1].width);
        std::strncpy(edit[i], text, fields[i - 1].width - 1);
    }
    std::string key() const { return edit[1]; }

    // Blanks the line in two parts so that the separator character stays. With the separator at 48
    // these are columns 1 to 47 and 49 to 78.
    void blank_edit_line() {
        blank_cells(LIST_EDIT_ROW, 1, separator - 1);
        blank_cells(LIST_EDIT_ROW, separator + 1, 78 - separator);
    }
    void show_edit_line() {
        for (int i = 1; i <= count; ++i) show_field_value(fields[i - 1], edit[i]);
    }
    void copy_edit_to_shown() {
        if (securities) security_shown = security;
        else account_shown = account;
    }

    // Field 1 typed: the record of that key, or a new one. A removal of that ticker
    // left half done in this run is finished first. false when it cannot be.
    bool take_key(const char* typed) {
        std::string k = typed;
        if (securities && !settle_security_removal(data_path, k)) {
            show_message(MESSAGE_FILES_UNCHANGED);
            return false;
        }
        if (command('G', k, true) == 1) {
            set_field(1, typed);
            show_edit_line();
            if (window.index_of(k) < 0) window_from_key(window, k);
        } else {
            for (int i = 2; i <= count; ++i) std::memset(edit[i], 0, fields[i - 1].width);
            set_field(1, typed);
        }
        return true;
    }

    // The first date: refused after the market date, otherwise moved back to a trading
    // day. The price file then holds no data and goes (it is made again with the new
    // first date when the record is complete). false when refused.
    bool take_first_date(FieldSpec& f) {
        if (f.result[0] == 0) return true;
        DayNumber day = parse_date_text(f.result);
        if (day > market) {
            refuse_value(day_refusal(day, day, market, "the market date", false));
            return false;
        }
        day = settle_on_trading_day(f, day);
        set_field(FIRST_DATE_FIELD, format_date_text(day));
        const std::string path = price_file_path(data_path, security.ticker);
        // A file with days in it is never deleted here. A file that stays would keep its
        // old first date under the new date text, so the date is then refused.
        if (!path.empty() && dos_file_exists(path) && !price_file_has_data(path) && dos_delete(path) != 0) {
            show_message(MESSAGE_FILES_UNCHANGED);
            return false;
        }
        return true;
    }

    // A record without a first date over a price file with days takes the file's first
    // date, so the header's date text is not blanked when it is rewritten from the record.
    void take_file_first_date() {
        // A date already in the record wins. The field also stays empty when the header cannot be
        // read or holds no day above 0.
        if (edit[FIRST_DATE_FIELD][0] != 0) return;
        PriceHeader header;
        if (!read_price_file_header(data_path + security.ticker, header)) return;
        if (header.first_date > 0) set_field(FIRST_DATE_FIELD, format_date_text(header.first_date));
    }

    void delete_record() {
        std::string k = key();
        if (k.empty()) return;
        if (securities) {
            // The record and its price file go as one removal, which the next start
            // finishes when it is cut short (a file that stayed would be taken over by
            // the next record of the same key).
            const SecurityRemoval removed = remove_security(data_path, k);
            if (removed == SecurityRemoval::unchanged) {
                show_message(MESSAGE_FILES_UNCHANGED);
                return;
            }
            if (removed == SecurityRemoval::files_stay) show_message(MESSAGE_FILE_NOT_DELETED);
        } else {
            // The record and both transaction files go as one removal, which the next
            // start finishes when it is cut short.
            const AccountRemoval removed = remove_account(data_path, k);
            if (removed == AccountRemoval::unchanged) {
                show_message(MESSAGE_FILES_UNCHANGED);
                return;
            }
            if (removed == AccountRemoval::files_stay) show_message(MESSAGE_FILE_NOT_DELETED);
        }
        window_remove(window, k);
        if (window.keys.empty()) window_last_page(window);
    }

    // The record is complete: stored, shown in the window, and for a security its price
    // file made when missing and its header rewritten from the record.
    void store_record() {
        std::string k = key();
        std::string created;  // a price file made here, removed again when the store fails
        if (securities) {
            const std::string path = price_file_path(data_path, k);
            if (path.empty()) {
                show_message(MESSAGE_PRICE_FILE_NOT_CREATED);
                return;
            }
            if (!dos_file_exists(path)) {
                const int handle = create_price_file(data_path, k, security.name,
                                                     parse_date_text(security.first_date), security.type[0],
                                                     security.market, security.group, security.options[0]);
                if (handle < 0) {
                    show_message(MESSAGE_PRICE_FILE_NOT_CREATED);
                    return;
                }
                dos_close(handle);
                created = path;
            }
        }
        if (command('S', k, true) < 0) {
            if (!created.empty()) dos_delete(created);
            show_message(MESSAGE_FILES_UNCHANGED);
            return;
        }
        copy_edit_to_shown();
        window_show_stored(window, k);
        if (securities && update_price_header(data_path + k, price_header_of(security)) != 0)
            show_message(MESSAGE_HEADER_NOT_REWRITTEN);
    }

    // One record typed on the edit line. false when Esc leaves the list.
    bool edit_record() {
        int f = 1;
        for (;;) {
            FieldSpec& field = fields[f - 1];
            if (f == 1) {
                std::memset(edit[1], 0, field.width);
                blank_edit_line();
            }
            std::memset(field.initial, 0, field.width);
            std::strncpy(field.initial, edit[f], field.width - 1);
            int key_code = 0;
            const int extended = edit_field(field, key_code);
            const bool esc = extended == 0 && key_code == KEY_ESC;
            if (f == 1 && extended == 0 && !esc) {
                if (field.result[0] == 0 || !take_key(field.result)) continue;
            } else if (securities && f == FIRST_DATE_FIELD) {
                if (!take_first_date(field) && !esc) continue;
            } else {
                set_field(f, field.result);
            }

            if (esc) return false;
            const int from = f;
            if (extended) {
                switch (key_code) {
                    case KEY_UP:
                        window_back(window);
                        f = 1;
                        continue;
                    case KEY_PGUP:
                    case KEY_CTRL_PGUP:
                        for (int i = 0; i < PAGE_STEPS; ++i) window_back(window);
                        f = 1;
                        continue;
                    case KEY_DOWN:
                        window_forward(window);
                        f = 1;
                        continue;
                    case KEY_PGDN:
                    case KEY_CTRL_PGDN:
                        for (int i = 0; i < PAGE_STEPS; ++i) window_forward(window);
                        f = 1;
                        continue;
                    case KEY_CTRL_END:
                        window_last_page(window);
                        f = 1;
                        continue;
                    case KEY_CTRL_HOME:
                        window_first_page(window);
                        f = 1;
                        continue;
                    case KEY_LEFT: f = f > 1 ? f - 1 : 1; continue;
                    case KEY_RIGHT:
                        if (f == count || (f == 1 && edit[1][0] == 0)) {
                            f = 1;
                            continue;
                        }
                        ++f;
                        break;
                    default: ++f; break;
                }
            } else if (key_code == KEY_CTRL_BACKSPACE) {
                delete_record();
                f = 1;
                continue;
            } else {
                ++f;
            }
            // A security whose price file has data keeps its first date.
            if (securities && from == STATUS_FIELD && f == FIRST_DATE_FIELD &&
                price_file_has_data(price_file_path(data_path, security.ticker))) {
                take_file_first_date();
                f = count + 1;
            }
            if (f > count) {
                store_record();
                return true;
            }
        }
    }

    // The caller opens the keyed list, but it is closed here, after Esc has ended the loop.
    void run() {
        allocate_fields(fields, count);
        window_first_page(window);
        while (edit_record()) {}
        close_keyed_list();
        release_fields(fields, count);
    }
};

}  // namespace

void draw_list_screen(bool securities) {
    const ColourScheme& s = colour_scheme;
    const int sep = separator_of(securities);
    // This comes first because it clears the whole screen.
    draw_maintenance_box(0, 18, 0, 79, securities ? " Master Security List " : " Account List ");
    draw_box(20, 22, 0, 79, 3, s.screen_box_border.fg, s.screen_box_border.bg, s.screen_box_title_fg, "");
    draw_separator(2, 0, 79, s.screen_box_border.fg, s.screen_box_border.bg);
    if (securities) {
        maintenance_label(1, 1, "symbol");
        maintenance_label(1, 11, "name");
        maintenance_label(1, 50, "tp  mk  gp  op  sc  date");
    } else {
        maintenance_label(1, 1, "code");
        maintenance_label(1, 8, "description");
        maintenance_label(1, 35, "broker");
        maintenance_label(1, 62, "pri   pft   trg");
    }
    // These characters replace cells of the lines drawn above, so they come after the boxes and
    // the heading separator. Rows 3 to 17 are the 15 window rows and row 21 is the edit line.
    put_frame_char(2, sep, 0xC2);
    for (int row = 3; row <= 17; ++row) put_frame_char(row, sep, 0xB3);
    put_frame_char(21, sep, 0xB3);
    put_frame_char(18, sep, 0xCF);
    put_frame_char(22, sep, 0xCF);
    put_frame_char(20, sep, 0xD1);
}

void master_security_list(const std::string& data_path, DayNumber market) {
    draw_list_screen(true);
    // The message has already been shown when this fails.
    if (!open_security_list_for_change(data_path)) return;
    ListEditor editor(true, data_path, market);
    editor.run();
}

void account_list(const std::string& data_path) {
    draw_list_screen(false);
    if (!open_keyed_list(account_list_base_name(data_path))) {
        show_message(MESSAGE_LIST_NOT_OPENED);
        return;
    }
    // The market date is 0 because only the security form has a first date to compare with it.
    ListEditor editor(false, data_path, 0);
    editor.run();
}

}  // namespace tw
