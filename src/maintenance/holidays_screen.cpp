// The Modify Holidays screen.
#include "maintenance/holidays_screen.h"

#include <cstring>

#include "storage/calendar.h"
#include "tui/colours.h"
#include "tui/fields.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace tw {

namespace {

constexpr int FIRST_ROW = 3;
constexpr int VALUE_COLUMN = 47;
constexpr int LABEL_COLUMN = 23;
// Eight characters of date text and the closing zero byte; initial_text relies on this split.
constexpr int DATE_WIDTH = 9;

const char* const LABELS[HOLIDAY_SLOTS] = {
    "New Year's Day", "Washington's Birthday", "Good Friday",   "Memorial Day", "Independence Day",
    "Labor Day",      "Thanksgiving Day",      "Christmas Day", "Other",        "Other"};

const char* const PROMPTS[HOLIDAY_SLOTS] = {
    "Enter date the Exchanges are closed for New Year's Day.",
    "Enter date the Exchanges are closed for Washington's Birthday.",
    "Enter date the Exchanges are closed for Good Friday.",
    "Enter date the Exchanges are closed for Memorial Day.",
    "Enter date the Exchanges are closed for Independence Day.",
    "Enter date the Exchanges are closed for Labor Day.",
    "Enter date the Exchanges are closed for Thanksgiving Day.",
    "Enter date the Exchanges are closed for Christmas Day.",
    "Enter date the Exchanges are closed if other than those above.",
    "Enter date the Exchanges are closed if other than those above.",
};

// Row k of the form edits slot k of the table, so New Year's Day is on screen row 3 and the second
// Other on row 12. Links are slot indexes counted from 0.
void setup_fields(FieldSpec* f) {
    const int last = HOLIDAY_SLOTS - 1;
    for (int k = 0; k < HOLIDAY_SLOTS; ++k) {
        FieldSpec& s = f[k];
        s.row = static_cast<int16_t>(FIRST_ROW + k);
        s.column = VALUE_COLUMN;
        // The ends link to themselves: slot 0 goes up to 0 and slot 9 goes on to 9, so no link
        // leaves the array.
        s.up_link = static_cast<int16_t>(k == 0 ? 0 : k - 1);
        s.next_link = static_cast<int16_t>(k == last ? last : k + 1);
        s.down_link = s.next_link;
        s.left_link = s.up_link;
        s.required = 0;
        s.width = DATE_WIDTH;
        s.type = FIELD_DATE;
        s.help = static_cast<int16_t>(k < 8 ? 107 : 108);
        s.prompt = PROMPTS[k];
    }
}

// Needs the buffer at f.initial in place, so allocate_fields has to run first. A day of 0 or less
// leaves the text empty.
void initial_text(const FieldSpec& f, DayNumber day) {
    std::memset(f.initial, 0, f.width);
    // Copying at most width - 1 bytes keeps the last zero from the memset, so the text stays
    // terminated.
    if (day > 0) std::strncpy(f.initial, format_date_text(day), f.width - 1);
}

}  // namespace

// Edits holiday_table directly, one slot per pass of the loop, with no copy to go back to.
int modify_holidays() {
    const ColourScheme& s = colour_scheme;
    FieldSpec fields[HOLIDAY_SLOTS];
    setup_fields(fields);
    allocate_fields(fields, HOLIDAY_SLOTS);

    clear_screen(s.screen.fg, s.screen.bg);
    draw_box(1, 14, 15, 63, 3, s.screen_box_border.fg, s.screen_box_border.bg, s.screen_box_title_fg,
             " Modify Holidays ");
    for (int k = 0; k < HOLIDAY_SLOTS; ++k) {
        write_at(FIRST_ROW + k, LABEL_COLUMN, s.screen.fg, s.screen.bg, LABELS[k]);
        if (holiday_table.day[k] > 0) show_field_value(fields[k], format_date_text(holiday_table.day[k]));
    }

    const int last = HOLIDAY_SLOTS - 1;
    int k = 0;
    for (;;) {
        FieldSpec& f = fields[k];
        // Filled again on every visit, so a field returned to starts from the date stored last.
        initial_text(f, holiday_table.day[k]);
        int key = 0;
        int extended = edit_field(f, key);
        // An emptied field reads as a day before 1900, which is stored as it is and
        // counts as an empty slot (only a slot of exactly 0 means "no New Year's Day"
        // to the outdated-holidays check at start-up).
        holiday_table.day[k] = parse_date_text(f.result);
        // Clears the row when the stored day counts as empty, so the screen agrees with the table.
        if (holiday_table.day[k] <= 0) show_field_value(f, "");
        // The slot is already stored here, so the key that leaves the screen also keeps the field
        // being edited. A negative index ends the loop.
        k = next_form_field(fields, k, last, extended, key, true);
        if (k < 0) break;
    }
    // The break above is the only way out of the loop, so the fields are released on every exit.
    release_fields(fields, HOLIDAY_SLOTS);
    return 0;
}

}  // namespace tw
