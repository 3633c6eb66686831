// The System Parameters screen.
#include "maintenance/system_parameters_screen.h"

#include <cstring>
#include <string>

#include "maintenance/holidays_screen.h"
#include "maintenance/price_notation_setting.h"
#include "platform/dos.h"
#include "storage/system_parameters.h"
#include "tui/colour_screen.h"
#include "tui/colours.h"
#include "tui/fields.h"
#include "tui/messages.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace tw {

namespace {

// Runs a full-screen form: it loads the stored parameters, draws them, then edits one field at a
// time until the navigation helper returns a negative index. Each accepted value goes straight
// into the in-memory parameters, and a rejected one leaves the old value and repeats the field.
// The same index selects a form row, its edit field and its stored text, so the three must stay in
// step. The price notation is held in a variable of its own. Every way out of the loop leads to
// the save, so there is no path that discards edits.
constexpr int VALUE_COLUMN = 47;
constexpr int LABEL_COLUMN = 20;
// With 13 form rows this is 12, the holidays question, which is also the lowest field on the
// screen. The prices field has a higher index but is not the last one visited.
constexpr int LAST_FIELD = SYSPARMS_TEXT_FIELDS - 1;
constexpr int MSG_DATA_PATH_MISSING = 116;
constexpr int MSG_COLOURS_NEED_COLOUR_TEXT = 17;
constexpr int COLOUR_TEXT_MODE = 3;
// The price notation is kept with the home, outside the parameters file: its field comes
// after the parameters' own fields in the table and between the network code and the
// colours on the screen.
constexpr int PRICES_FIELD = SYSPARMS_TEXT_FIELDS;
constexpr int FIELD_COUNT = SYSPARMS_TEXT_FIELDS + 1;
constexpr int PRICES_ROW = 17;
constexpr int MSG_PRICES_HELP = 252;
constexpr int MSG_SETTINGS_NOT_SAVED = 253;
const char* const PRICES_LABEL = "price notation";
const char* const PRICES_PROMPT = "Enter F for prices in fractions (12 3/8) or D for decimals (12.375).";

struct FormRow {
    int row;
    const char* label;
    FormField field;
};

// The row order is a rule: position k is used for params.text[k] and in check_field, so moving a
// row means moving its index constant too. Widths count the terminating zero, so the data path's
// 13 allows 12 characters. The help number also serves as the error message when a fixed-value
// field is refused.
const FormRow FORM[SYSPARMS_TEXT_FIELDS] = {
    {3, "data path", {VALUE_COLUMN, 13, FIELD_ANY, 1, 6, "Enter path where data is located.  Press F1 for Help."}},
    {4,
     "graphics board type",
     {VALUE_COLUMN, 4, FIELD_UPPER, 0, 7, "Enter code for your graphics board.  Press F1 for details."}},
    {5,
     "printer type",
     {VALUE_COLUMN, 4, FIELD_UPPER, 0, 8, "Enter code for your printer.  Press F1 for details."}},
    {9,
     "communications port",
     {VALUE_COLUMN, 5, FIELD_UPPER, 0, 9, "Enter COM1 or COM2 for your communication port."}},
    {10,
     "modem baud rate",
     {VALUE_COLUMN, 5, FIELD_INTEGER, 0, 10, "Enter your baud rate.", nullptr, "2400", "300"}},
    {11,
     "phone number",
     {VALUE_COLUMN, 15, FIELD_UPPER, 0, 11, "Enter local network phone number.  Press F1 for Help."}},
    {12,
     "Hale user I.D.",
     {VALUE_COLUMN, 7, FIELD_UPPER, 0, 12, "Enter your Hale Systems User I.D.  Press F1 for details."}},
    {13, "Hale password", {VALUE_COLUMN, 7, FIELD_UPPER, 0, 13, "Enter your Hale Systems Password."}},
    {14, "Hale charge code", {VALUE_COLUMN, 3, FIELD_UPPER, 0, 14, "Enter your Hale Systems Charge Code."}},
    {15,
     "Dow Jones password",
     {VALUE_COLUMN, 11, FIELD_UPPER, 0, 15, "Enter your Dow Jones Password.  Press F1 for details."}},
    {16,
     "network code",
     {VALUE_COLUMN, 2, FIELD_CHOICE, 0, 44, "Enter network code.  Press F1 for explanation.", "ABCDEFG"}},
    {20,
     "modify colors",
     {VALUE_COLUMN, 2, FIELD_CHOICE, 0, 25, "Enter 'Y' to modify screen colors. For use with color systems only.",
      "YNyn"}},
    {21, "modify holidays", {VALUE_COLUMN, 2, FIELD_CHOICE, 0, 106, "Enter 'Y' to modify holiday dates.", "YNyn"}},
};

// Kept out of FORM because loops over that table also index the stored parameter texts, where the
// notation has no slot.
const FormField PRICES_FORM = {VALUE_COLUMN, 2, FIELD_CHOICE, 0, MSG_PRICES_HELP, PRICES_PROMPT, "FDfd"};

// Links the fields as a chain in index order, with both ends pointing to themselves, and then
// splices the prices field in. Up and left mean the previous field, down and next the following
// one.
void setup_fields(FieldSpec* f) {
    for (int k = 0; k < SYSPARMS_TEXT_FIELDS; ++k) {
        FieldSpec& s = f[k];
        const FormRow& r = FORM[k];
        lay_out_field(s, r.field, r.row);
        s.up_link = static_cast<int16_t>(k == 0 ? 0 : k - 1);
        s.next_link = static_cast<int16_t>(k == LAST_FIELD ? LAST_FIELD : k + 1);
        s.down_link = s.next_link;
        s.left_link = s.up_link;
    }
    FieldSpec& prices = f[PRICES_FIELD];
    lay_out_field(prices, PRICES_FORM, PRICES_ROW);
    prices.up_link = prices.left_link = SP_NETWORK_CODE;
    prices.next_link = prices.down_link = SP_MODIFY_COLOURS;
    // Both neighbours must be relinked as well. Otherwise the prices field could be left but never
    // entered, because the loop above joined the network code directly to the colours question.
    f[SP_NETWORK_CODE].next_link = f[SP_NETWORK_CODE].down_link = PRICES_FIELD;
    f[SP_MODIFY_COLOURS].up_link = f[SP_MODIFY_COLOURS].left_link = PRICES_FIELD;
    // Passwords are shown as one "*" per character.
    f[SP_HALE_PASSWORD].masked = 1;
    f[SP_DOW_JONES_PASSWORD].masked = 1;
}

const char* notation_letter(PriceNotation n) { return n == PriceNotation::decimal ? "D" : "F"; }

// Repaints everything from the values passed in and reads the colour scheme afresh, so it also
// serves to restore the form after a sub-screen or a colour change.
void draw_screen(const FieldSpec* fields, const SystemParameters& p, PriceNotation notation) {
    const ColourScheme& s = colour_scheme;
    clear_screen(s.screen.fg, s.screen.bg);
    draw_box(1, 23, 18, 62, 3, s.screen_box_border.fg, s.screen_box_border.bg, s.screen_box_title_fg,
             " System Parameters ");
    draw_separator(7, 18, 44, s.screen_box_border.fg, s.screen_box_border.bg);
    draw_separator(18, 18, 44, s.screen_box_border.fg, s.screen_box_border.bg);
    for (int k = 0; k < SYSPARMS_TEXT_FIELDS; ++k) {
        write_at(FORM[k].row, LABEL_COLUMN, s.screen.fg, s.screen.bg, FORM[k].label);
        // Only as much as the field holds.
        std::string shown(p.text[k], strnlen(p.text[k], fields[k].width - 1));
        show_field_value(fields[k], shown.c_str());
    }
    write_at(PRICES_ROW, LABEL_COLUMN, s.screen.fg, s.screen.bg, PRICES_LABEL);
    show_field_value(fields[PRICES_FIELD], notation_letter(notation));
}

void strip_trailing_blanks(char* text) {
    size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
}

// An empty value passes, which makes the fields checked here optional. The comparison is exact:
// "1200" is accepted for the baud rate, "01200" is not.
bool one_of(const char* value, std::initializer_list<const char*> allowed) {
    if (value[0] == '\0') return true;
    for (const char* a : allowed)
        if (std::strcmp(value, a) == 0) return true;
    return false;
}

// The data path must name a folder that exists (behind the drive mapping).
bool data_path_exists(const char* path) {
    // Trailing backslashes are removed except a root's: "C:\DATA\" becomes "C:\DATA", while "C:\"
    // stays. A bare "C:" then gains its backslash, so that the root is tested.
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '\\' && folder[folder.size() - 2] != ':') folder.pop_back();
    if (folder.size() == 2 && folder[1] == ':') folder += '\\';
    return dos_directory_exists(folder);
}

// The message number of a failed check, or 0.
int check_field(int k, const char* value) {
    switch (k) {
        case SP_DATA_PATH: return data_path_exists(value) ? 0 : MSG_DATA_PATH_MISSING;
        case SP_BOARD_TYPE: return one_of(value, {"HER", "CGA", "EGA", "MCA", "VGA"}) ? 0 : FORM[k].field.help;
        case SP_COMM_PORT: return one_of(value, {"COM1", "COM2"}) ? 0 : FORM[k].field.help;
        case SP_BAUD_RATE: return one_of(value, {"300", "1200", "2400"}) ? 0 : FORM[k].field.help;
        case SP_NETWORK_CODE:
            // Exactly one capital from A to G, or nothing. The test of the second character
            // refuses "AB".
            return value[0] == '\0' || (value[0] >= 'A' && value[0] <= 'G' && value[1] == '\0')
                       ? 0
                       : FORM[k].field.help;
        default: return 0;
    }
}

void set_value(SystemParameters& p, int k, const char* text) {
    // Clears the whole array first, so a shorter value leaves no tail of the longer one before it
    // in the stored bytes.
    std::memset(p.text[k], 0, sizeof p.text[k]);
    std::strncpy(p.text[k], text, static_cast<size_t>(sysparm_field_width(k)));
}

}  // namespace

void system_parameters_screen() { system_parameters_screen_in_mode(get_video_mode()); }

void system_parameters_screen_in_mode(int video_mode) {
    FieldSpec fields[FIELD_COUNT];
    setup_fields(fields);
    // Must come before the loop, which writes to each field's initial buffer and reads its result
    // buffer. The release at the end takes the same count.
    allocate_fields(fields, FIELD_COUNT);

    PriceNotation notation = installed_price_notation();
    // Remembered so that the notation is installed and saved only if it differs on leaving;
    // changing it and changing it back writes nothing.
    const PriceNotation notation_at_start = notation;
    SystemParameters params;
    read_system_parameters(params);  // a file that cannot be read leaves the fields empty
    draw_screen(fields, params, notation);
    // Row 24 first tells of a damaged file kept aside by the load, in place of the first
    // field's prompt.
    const std::string damaged = take_system_parameters_damaged_copy();
    // The prompt set below points into this string, so it has to live as long as the field may
    // show it.
    const std::string notice = std::string(SYSTEM_PARAMETERS_FILE) + " was damaged: kept as " + damaged +
                               ", these are the defaults.";
    if (!damaged.empty()) fields[0].prompt = notice.c_str();

    int k = 0;
    for (;;) {
        FieldSpec& f = fields[k];
        // Handled apart, since this index lies past the parameter texts: params.text[k] must not
        // be reached with it.
        if (k == PRICES_FIELD) {
            std::strcpy(f.initial, notation_letter(notation));
            int key = 0;
            const int extended = edit_field(f, key);
            if (f.result[0] == 'D') notation = PriceNotation::decimal;
            if (f.result[0] == 'F') notation = PriceNotation::fractions;
            show_field_value(f, notation_letter(notation));
            k = next_form_field(fields, k, LAST_FIELD, extended, key, false);
            if (k < 0) break;
            continue;
        }
        // Zeroing the full width and copying one character less guarantees a terminator: a width
        // of 5 takes at most 4 characters.
        std::memset(f.initial, 0, f.width);
        std::strncpy(f.initial, params.text[k], f.width - 1u);
        int key = 0;
        int extended = edit_field(f, key);
        // Puts the normal prompt back after the first edit, so a damage notice is seen once. On
        // later passes it changes nothing.
        fields[0].prompt = FORM[0].field.prompt;
        // Has to precede the checks, which compare whole strings: "EGA " would otherwise be
        // refused.
        strip_trailing_blanks(f.result);

        // A "Y" is a request, not a setting. Each branch below stores "N" afterwards, so the saved
        // parameters do not carry the request into the next visit.
        if ((k == SP_MODIFY_COLOURS || k == SP_MODIFY_HOLIDAYS) && (f.result[0] == 'Y' || f.result[0] == 'y')) {
            if (k == SP_MODIFY_COLOURS) {
                if (video_mode != COLOUR_TEXT_MODE) {
                    show_message(MSG_COLOURS_NEED_COLOUR_TEXT);
                    set_value(params, k, "N");
                    show_field_value(f, "N");
                } else {
                    modify_colours(board_code, colour_display);
                    // Stored before the redraw, which takes the answer it shows from params.
                    set_value(params, k, "N");
                    draw_screen(fields, params, notation);
                }
            } else {
                modify_holidays();
                set_value(params, k, "N");
                draw_screen(fields, params, notation);
            }
        } else {
            // The old value is still in params at this point, so a failure can show it again. The
            // repeat happens whichever key ended the edit.
            int failed = check_field(k, f.result);
            if (failed != 0) {
                show_message(failed);
                std::string shown(params.text[k], strnlen(params.text[k], f.width - 1));
                show_field_value(f, shown.c_str());
                continue;  // the same field again
            }
            set_value(params, k, f.result);
            // Only answers other than yes arrive here. The capital matters because the leave test
            // below compares with 'N' alone.
            if (k == SP_MODIFY_COLOURS || k == SP_MODIFY_HOLIDAYS) {
                // A small letter counts as its capital.
                if (params.text[k][0] == 'n') params.text[k][0] = 'N';
            }
        }

        // Enter on the last field leaves once it says "N".
        k = next_form_field(fields, k, LAST_FIELD, extended, key, params.text[k][0] == 'N');
        if (k < 0) break;
    }

    // Leaving: the colours and holidays in force go with the fields. A display without
    // colours runs on the black/white set, which never replaces the file's colours.
    if (video_mode == COLOUR_TEXT_MODE && colour_display == 1)
        for (int i = 0; i < SYSPARMS_COLOURS; ++i) params.colours[i] = colour_setting(colour_scheme, i);
    // Copied whatever the video mode, unlike the colours, and before the save, because the
    // holidays screen is called without params.
    for (int i = 0; i < HOLIDAY_SLOTS; ++i) params.holidays[i] = holiday_table.day[i];
    save_system_parameters(params);
    // The notation takes effect at once and is kept with the home.
    if (notation != notation_at_start) {
        // Installed before the attempt to save, so the new notation holds for this run even when
        // the message reports that it could not be kept.
        install_price_notation(notation);
        if (!save_home_price_notation(notation)) show_message(MSG_SETTINGS_NOT_SAVED);
    }
    release_fields(fields, FIELD_COUNT);
}

}  // namespace tw
