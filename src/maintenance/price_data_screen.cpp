// The Price Data Maintenance screen.
#include "maintenance/price_data_screen.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "maintenance/maintenance_screen.h"
#include "platform/dos.h"
#include "storage/price_file.h"
#include "tui/colours.h"
#include "tui/fields.h"
#include "tui/messages.h"
#include "tui/price_text.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace tw {

namespace {

// Edits the daily records of one price file at a time. price_data_maintenance asks for a ticker,
// opens its file and passes the handle and header to edit_days, which holds one DayRecord while
// the user goes through the date and the value fields. Taking a date reads that day's record, and
// each value field finished normally writes the whole record back. Esc steps outward, from a value
// to the date, from the date to the ticker, from the ticker out of the screen. The enumerators
// index the field array and the code steps through them by adding one, so their order matters.
enum Field { TICKER = 0, NAME, DATE, HIGH, LOW, CLOSE, VOLUME, FIELD_COUNT };
constexpr int VALUE_COLUMN = 27;

void setup_fields(FieldSpec* f) {
    struct Row {
        int row;
        FormField field;
        int up, next, down, left;
    };
    // Rows stand in the order of Field, because the index of a row is the index of its field. The
    // four links after the layout are field indices too: HIGH has up 2, which is DATE, and VOLUME
    // has down 6, which is itself, so Down stays there.
    static const Row rows[FIELD_COUNT] = {
        {3, {VALUE_COLUMN, 9, FIELD_TICKER, 0, 1, "Enter ticker symbol for security or ESC to exit."}, 0, 0, 0, 0},
        {4, {VALUE_COLUMN, 36, FIELD_ANY, 0, 2, "Enter name of security."}, 1, 1, 1, 1},
        {7,
         {VALUE_COLUMN, 9, FIELD_DATE, 0, 3, "Enter date of price change or ESC to exit this security."},
         2,
         2,
         2,
         2},
        {8, {VALUE_COLUMN, PRICE_FIELD_WIDTH, FIELD_ANY, 0, 4, "Enter the day's High Price."}, 2, 4, 4, 2},
        {9, {VALUE_COLUMN, PRICE_FIELD_WIDTH, FIELD_ANY, 0, 4, "Enter the day's Low Price."}, 3, 5, 5, 3},
        {10, {VALUE_COLUMN, PRICE_FIELD_WIDTH, FIELD_ANY, 0, 4, "Enter the day's Closing Price."}, 4, 6, 6, 4},
        {11, {VALUE_COLUMN, 9, FIELD_INTEGER, 0, 5, "Enter volume in hundreds."}, 5, 6, 6, 5},
    };
    for (int i = 0; i < FIELD_COUNT; ++i) {
        lay_out_field(f[i], rows[i].field, rows[i].row);
        f[i].up_link = static_cast<int16_t>(rows[i].up);
        f[i].next_link = static_cast<int16_t>(rows[i].next);
        f[i].down_link = static_cast<int16_t>(rows[i].down);
        f[i].left_link = static_cast<int16_t>(rows[i].left);
    }
    f[VOLUME].minimum = "0";
}

void draw_screen() {
    draw_maintenance_box(1, 13, 16, 64, " Price Data Maintenance ");
    draw_separator(5, 16, 48, colour_scheme.screen_box_border.fg, colour_scheme.screen_box_border.bg);
    const char* labels[] = {"ticker", "name", "date", "high", "low", "close", "volume"};
    const int label_rows[] = {3, 4, 7, 8, 9, 10, 11};
    for (int i = 0; i < 7; ++i) maintenance_label(label_rows[i], 18, labels[i]);
}

// Rows top..bottom of the value column cleared in the screen background on itself.
void clear_values(int top, int bottom) {
    const int bg = colour_scheme.screen.bg;
    clear_window(0, bg, bg, top, VALUE_COLUMN, bottom, 38, 0);
}

// Text longer than width - 1 is cut, and the zeroed last byte keeps it terminated.
void set_text(FieldSpec& f, const char* text) {
    std::memset(f.initial, 0, f.width);
    std::strncpy(f.initial, text, f.width - 1);
}

// The price of a value field (HIGH, LOW, CLOSE).
DayPrice price_of(int field) {
    // Whatever is neither HIGH nor LOW gives the close, so callers test is_price first or loop
    // from HIGH to CLOSE.
    return field == HIGH ? DayPrice::high : field == LOW ? DayPrice::low : DayPrice::close;
}
// Holds as long as HIGH, LOW and CLOSE stay next to each other in Field.
bool is_price(int field) { return field >= HIGH && field <= CLOSE; }

// A price as the fields show it: from its stored ten-thousandths, so the decimal
// notation shows it exactly.
void price_text(const DayRecord& day, int field, char* text) {
    format_price_units(day_price_units(day, price_of(field)), text);
}

// One security's days until Esc on the date field. A price field left with the text it
// was shown with keeps the stored bytes of its price; a typed price is stored as its
// nearest ten-thousandth (decimals are kept as typed, up to four places).
void edit_days(FieldSpec* fields, int handle, const PriceHeader& header, DayNumber market) {
    DayRecord day;
    DayNumber current = 0;
    // Set once a date has passed day_refusal and cleared by Esc in a value field; while it is
    // false nothing is written to the file.
    bool accepted = false;
    int f = DATE;
    for (;;) {
        FieldSpec& field = fields[f];
        char text[PRICE_TEXT_SIZE] = {};
        // Coming back to the date wipes the values of the day just edited, so they are not taken
        // for those of the next date.
        if (f == DATE) clear_values(8, 12);
        if (is_price(f)) price_text(day, f, text);
        else if (f == VOLUME) std::snprintf(text, sizeof text, "%d", static_cast<int>(day.volume));
        set_text(field, text);
        // A copy is needed because `text` is reused below, while the price branch still has to
        // compare the typed text with what was first shown.
        const std::string shown = text;
        int flag = 0, key = 0;
        if (is_price(f)) edit_price_field(field, flag, key, PriceEntry::decimals_kept);
        else flag = edit_field(field, key);

        // A cursor key moves between fields without storing: `continue` skips the write below, so
        // a price typed and then left with Up is dropped, and the field shows the value in `day`
        // when it is entered again. Keys not listed stay on the same field.
        if (flag) {
            switch (key) {
                case KEY_HOME:
                case KEY_PGUP:
                case KEY_CTRL_HOME:
                case KEY_CTRL_PGUP: f = DATE; break;
                case KEY_UP: f = field.up_link; break;
                case KEY_DOWN: f = field.down_link; break;
                case KEY_LEFT: f = field.left_link; break;
                case KEY_RIGHT: f = field.next_link; break;
                case KEY_END:
                case KEY_PGDN:
                case KEY_CTRL_END:
                case KEY_CTRL_PGDN: f = VOLUME; break;
                default: break;
            }
            continue;
        }
        // Values already confirmed for this day are in the file by now, so Esc drops just the
        // field being edited.
        if (key == KEY_ESC) {
            if (f == DATE) return;
            f = DATE;
            accepted = false;
            continue;
        }
        // The text of a price edit is taken from field.initial, that of the other fields from
        // field.result.
        const char* typed = is_price(f) ? field.initial : field.result;
        if (f == DATE) {
            if (typed[0] == '\0') {
                // Nothing typed: no date to refuse, only the reminder that one is wanted.
                beep();
                continue;
            }
            const DayNumber d = parse_date_text(typed);
            // The lower limit is the file's own first date and the upper one the market date, so
            // days after the last stored one can be entered as well.
            const std::string refused = day_refusal(d, header.first_date, market, "the market date", true);
            if (!refused.empty()) {
                refuse_value(refused);
                continue;
            }
            current = d;
            accepted = true;
            // When the record cannot be read the day starts from a fresh DayRecord; otherwise the
            // values of the day edited before would remain in `day` and be written under the new
            // date.
            if (read_day_record(true, handle, header.first_date, current, day) < 0) day = DayRecord{};
            for (int p = HIGH; p <= CLOSE; ++p) {
                price_text(day, p, text);
                maintenance_echo(fields[p].row, VALUE_COLUMN, text);
            }
            std::snprintf(text, sizeof text, "%d", static_cast<int>(day.volume));
            maintenance_echo(fields[VOLUME].row, VALUE_COLUMN, text);
            f = HIGH;
            continue;
        }
        if (is_price(f)) {
            // Comparing texts spares an untouched price a trip through parsing. Typing 12.75 over
            // 12.5 sets 127500 ten-thousandths; leaving 12.5 alone sets nothing. Text that does
            // not parse is stored as 0.
            if (shown != typed) {
                double price = 0;
                if (parse_price_text(typed, price) != 0) price = 0;
                set_day_price(day, price_of(f), fixed_units_of(price));
            }
            // The field is redrawn from the record, so the user sees the price as stored, after
            // rounding, and not as typed.
            price_text(day, f, text);
            show_field_value(field, text);
        } else if (field.value > PRICE_VOLUME_MAX) {
            // More than a record holds: said, and the field is edited again.
            show_message(MESSAGE_VOLUME_TOO_LARGE);
            continue;
        } else {
            day.volume = static_cast<int32_t>(field.value);
        }
        // The record goes out whole after each value, so after a new high the file holds that high
        // with the low, close and volume read before. A failed write is reported, yet the edit
        // moves on to the next field.
        const bool written = accepted && write_day_record(handle, header.first_date, current, day) >= 0;
        if (accepted && !written) show_message(MESSAGE_FILES_UNCHANGED);
        if (written && f == VOLUME)
            show_notice_line(std::string(header.ticker) + " " + format_date_text(current) +
                             ": high, low, close and volume stored");
        // Volume is the last field of a day and leads back to the date for the next one; `f` + 1
        // relies on the order of Field.
        f = f == VOLUME ? DATE : f + 1;
    }
}

}  // namespace

// The field buffers live for the whole screen, while the file handle lives for one ticker: it is
// opened here, lent to edit_days and closed when that returns.
void price_data_maintenance(const std::string& data_path, DayNumber market) {
    FieldSpec fields[FIELD_COUNT];
    setup_fields(fields);
    allocate_fields(fields, FIELD_COUNT);
    draw_screen();
    for (;;) {
        std::memset(fields[TICKER].initial, 0, fields[TICKER].width);
        int key = 0;
        const int flag = edit_field(fields[TICKER], key);
        if (flag == 0 && key == KEY_ESC) break;
        PriceHeader header;
        const int handle = open_price_file(data_path + fields[TICKER].result, &header);
        // A file that does not open leads straight back to the ticker field, with nothing echoed
        // yet that would need clearing.
        if (handle < 0) continue;
        maintenance_echo(4, VALUE_COLUMN, header.name);
        edit_days(fields, handle, header, market);
        dos_close(handle);
        // The name and the values of this security are cleared before the next ticker is asked
        // for; the labels stand left of these columns and stay.
        blank_cells(4, VALUE_COLUMN, 35);
        clear_values(7, 11);
    }
    release_fields(fields, FIELD_COUNT);
    show_normal_cursor();
}

}  // namespace tw
