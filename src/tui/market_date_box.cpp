// The Market Date box: today's date, and a date field whose entries are normalised to a
// trading day no later than today and no earlier than the first date the price files
// can hold.
#include "tui/market_date_box.h"

#include <cstring>

#include "tui/colours.h"
#include "tui/date_time_text.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace tw {

namespace {

constexpr int BOX_TOP = 7;
constexpr int BOX_BOTTOM = 12;
constexpr int BOX_WIDTH = 16;

// Calendar order of a valid date text (windowed years), or -1 when it is not one.
long date_order(const char* text) {
    int year = 0, month = 0, day = 0;
    if (read_date_parts(text, year, month, day) != 0) return -1;
    return year * 10000L + month * 100L + day;
}

}  // namespace

FieldSpec market_date_field() {
    FieldSpec field;
    field.row = 11;
    field.column = 64;
    field.width = 9;
    field.type = FIELD_DATE;
    field.required = 0;
    field.help = 21;
    field.template_text = "MM/DD/YY";
    field.prompt = "Enter a market date only if different from the current date or ESC.";
    return field;
}

DayNumber normalise_market_date(const char* text, DayNumber today) {
    // A valid date is compared by its calendar date first: a year the day numbers cannot
    // hold (after 09/16/69) would otherwise wrap round to a day before 1970.
    long order = date_order(text);
    long today_order = date_order(format_date_text(today));
    long earliest_order = date_order(format_date_text(EARLIEST_MARKET_DATE));
    DayNumber day;
    if (order >= 0 && today_order >= 0 && order > today_order) {
        day = today;
    } else if (order >= 0 && earliest_order >= 0 && order < earliest_order) {
        day = EARLIEST_MARKET_DATE;
    } else {
        day = parse_date_text(text);
        if (day < EARLIEST_MARKET_DATE) day = EARLIEST_MARKET_DATE;
        if (day > today) day = today;
    }
    return previous_trading_day_or_same(day);
}

void edit_market_date(DayNumber& date, int column, FieldSpec& field) {
    char today[16];
    today_text(today, DATE_LAYOUT_NUMERIC);
    DayNumber today_day = parse_date_text(today);

    int left = column, right = column + BOX_WIDTH - 1;
    const ColourScheme& cs = colour_scheme;
    clear_window(0, cs.menu_text.fg, cs.menu_text.bg, BOX_TOP, left, BOX_BOTTOM, right, 0);
    draw_box(BOX_TOP, BOX_BOTTOM, left, right, 3, cs.menu_border.fg, cs.menu_border.bg, cs.menu_title_fg, "");
    write_at(8, column + 2, cs.menu_text.fg, cs.menu_text.bg, "Current Date");
    write_at(9, column + 4, cs.menu_text.fg, cs.menu_text.bg, today);
    write_at(10, column + 2, cs.menu_text.fg, cs.menu_text.bg, "Market Date");

    allocate_fields(&field, 1);
    ColourPair saved_display = colour_scheme.field_display;
    ColourPair saved_edit = colour_scheme.field_edit;
    colour_scheme.field_display = colour_scheme.menu_text;
    colour_scheme.field_edit = colour_scheme.highlight;

    bool done = false;
    while (!done && field.initial && field.result) {
        std::memset(field.initial, 0, field.width);
        std::strncpy(field.initial, format_date_text(date), field.width > 0 ? field.width - 1 : 0);
        int key = 0;
        int flag = edit_field(field, key);
        date = normalise_market_date(field.result, today_day);
        done = (flag == 0 && key == KEY_ESC) || (flag == 1 && key == KEY_UP);
    }

    colour_scheme.field_display = saved_display;
    colour_scheme.field_edit = saved_edit;
    clear_window(0, cs.screen.fg, cs.screen.bg, BOX_TOP, left, BOX_BOTTOM, right, 0);
    release_fields(&field, 1);
}

}  // namespace tw
