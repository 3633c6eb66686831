// Shared pieces of the maintenance screens.
#include "maintenance/maintenance_screen.h"

#include <cstring>

#include "storage/records.h"
#include "storage/security_list.h"
#include "tui/colours.h"
#include "tui/messages.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace tw {

// Gives the maintenance screens their drawing helpers, their date checks and the frame of a
// step-by-step screen. start_step_screen lays out and allocates the fields before the box and
// labels are drawn; the screen then calls edit_step for one field at a time and acts on the
// StepKey it gets, and end_step_screen releases what was allocated. Colours are read from the
// shared colour_scheme at each call.
void draw_maintenance_box(int top, int bottom, int left, int right, const char* title) {
    const ColourScheme& s = colour_scheme;
    clear_screen(s.screen.fg, s.screen.bg);
    draw_box(top, bottom, left, right, 3, s.screen_box_border.fg, s.screen_box_border.bg, s.screen_box_title_fg,
             title);
}

void maintenance_label(int row, int column, const char* text) {
    write_at(row, column, colour_scheme.screen.fg, colour_scheme.screen.bg, text);
}

void maintenance_echo(int row, int column, const char* text) {
    write_at(row, column, colour_scheme.field_display.fg, colour_scheme.field_display.bg, text);
}

void maintenance_clear(int top, int left, int bottom, int right) {
    clear_window(0, colour_scheme.screen.fg, colour_scheme.screen.bg, top, left, bottom, right, 0);
}

// The range is tested before the calendar, so a Sunday beyond `last` is reported as too late, not
// as a day without trading. Both ends are accepted.
std::string day_refusal(DayNumber day, DayNumber first, DayNumber last, const char* last_is, bool trading_only) {
    // format_date_text answers in one buffer: each date is copied before the next.
    const std::string typed = format_date_text(day);
    if (day > last) return typed + " is after " + last_is + " " + format_date_text(last) + ".";
    if (day < first) return typed + " is before the file's first date " + format_date_text(first) + ".";
    if (trading_only && !is_trading_day(day)) return typed + " is not a trading day.";
    return "";
}

// With Friday a trading day, a Sunday takes two steps: Saturday, then Friday. The guard ends the
// loop after 64 steps, and the day reached then is returned as it is.
DayNumber settle_on_trading_day(const FieldSpec& field, DayNumber day) {
    for (int guard = 0; guard < 64 && !is_trading_day(day); ++guard) {
        day = static_cast<DayNumber>(day - 1);
        show_field_value(field, format_date_text(day));
    }
    return day;
}

}  // namespace tw

namespace tw {

StepKey edit_step(FieldSpec& field, const char* initial) {
    // Copying at most width - 1 characters into a zeroed buffer keeps the text terminated: width 2
    // holds "N" and its null. The buffer must have been allocated before.
    std::memset(field.initial, 0, field.width);
    std::strncpy(field.initial, initial, field.width - 1);
    int key = 0;
    const int extended = edit_field(field, key);
    // The key counts only together with the return value: Esc with 0, Up with 1.
    if (extended == 0 && key == KEY_ESC) return StepKey::leave;
    if (extended == 1 && key == KEY_UP) return StepKey::back;
    return StepKey::next;
}

void setup_step_fields(FieldSpec* fields, const StepField* rows, int count) {
    for (int i = 0; i < count; ++i) lay_out_field(fields[i], rows[i].field, rows[i].row);
}

void start_step_screen(FieldSpec* fields, const StepField* rows, int count, int bottom, const char* title,
                       std::initializer_list<StepLabel> labels) {
    setup_step_fields(fields, rows, count);
    allocate_fields(fields, count);
    draw_maintenance_box(1, bottom, 5, 75, title);
    for (const StepLabel& label : labels) maintenance_label(label.row, label.column, label.text);
}

void end_step_screen(FieldSpec* fields, int count) {
    release_fields(fields, count);
    show_normal_cursor();
}

// After true the caller has to end with close_keyed_list.
bool open_security_list_for_change(const std::string& data_path) {
    if (!security_list_exists(data_path)) {
        show_message(MESSAGE_NO_SECURITY_LIST);
        return false;
    }
    if (!open_keyed_list(security_list_base_name(data_path))) {
        show_message(MESSAGE_LIST_NOT_OPENED);
        return false;
    }
    return true;
}

}  // namespace tw
