// The form-field editor: buffers for a screen's fields, the key loop that edits one
// field under the rules of its type, the date rules of "MM/DD/YY" fields, the clamping
// of numeric fields and the display form of money fields.
#include "tui/fields.h"

#include <charconv>
#include <cstring>
#include <new>
#include <string>

#include "platform/ascii_case.h"
#include "storage/calendar.h"
#include "tui/colours.h"
#include "tui/date_time_text.h"
#include "tui/messages.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace tw {

namespace {

// Edits one form field at a time in a private buffer and hands the outcome back to its FieldSpec.
// edit_field opens a FieldEditor on the initial text, lets field_editor_run handle keys until one
// ends the field, then clamps numbers, fills the result buffer and repaints the field in its
// display colours. Inside the loop a typed character passes first the type rule and then
// store_char, which for dates asks apply_date_digit. The key that ended the editing goes back to
// the caller, and next_form_field turns such a key into the next field's index.
const char* const DATE_TEMPLATE = "MM/DD/YY";

// The non-throwing form returns null on failure, which new_buffer tests for. A replacement
// allocator must return memory that delete[] can release, because free_buffer uses it on these
// buffers.
char* default_allocator(unsigned size) { return new (std::nothrow) char[size]; }
FieldBufferAllocator buffer_allocator = default_allocator;

// A buffer of `size` bytes, NUL-filled; out of memory is a fatal stop: the reason on
// row 24 in black on grey and exit code 1.
char* new_buffer(unsigned size) {
    // A size of 0 still asks for one byte, so an empty field gets a valid, terminated buffer.
    char* buffer = buffer_allocator(size == 0 ? 1 : size);
    if (!buffer) {
        show_prompt_line("Unable to allocate memory to data field.", 0, 7);
        fatal_stop(1);
        return nullptr;
    }
    std::memset(buffer, 0, size == 0 ? 1 : size);
    return buffer;
}

// Taking the pointer by reference lets it be nulled here, so releasing the same field twice does
// no harm.
void free_buffer(char*& buffer) {
    delete[] buffer;
    buffer = nullptr;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_empty_text(const char* s) { return s == nullptr || s[0] == '\0'; }

// Template punctuation: anything in a template that is not a placeholder letter.
bool is_punctuation(char c) { return c != '\0' && !is_letter(c); }

// One byte of the width belongs to the terminating NUL: a width of 9 shows 8 characters. The test
// keeps a width of 0 from going negative.
int visible_width(const FieldSpec& field) { return field.width > 0 ? field.width - 1 : 0; }

// The numeric value of an "I" or "M" text; anything that is not a number reads 0.
double text_value(const char* text) {
    if (is_empty_text(text)) return 0;
    double v = 0;
    const char* end = text + std::strlen(text);
    auto r = std::from_chars(text, end, v);
    // A lone "-" or ".", which the money rules let the user type, ends here and counts as 0, as
    // does a number too large for a double.
    if (r.ec != std::errc()) return 0;
    return v;
}

// ---- date rules ----

bool date_digit(const char* t, int i) { return is_digit(t[i]); }

// The year of the text for the leap-year rule: two year digits windowed as the date
// texts are read (70-99 the 1900s, 00-69 the 2000s); without both digits it counts as a
// leap year.
bool date_text_leap(const char* t) {
    // Counting an unfinished year as leap lets February 29 be typed before the year is known; the
    // day is corrected once the year digits arrive.
    if (!date_digit(t, 6) || !date_digit(t, 7)) return true;
    int two = (t[6] - '0') * 10 + (t[7] - '0');
    return is_leap_year(window_year(two, 2));
}

bool is_february(const char* t) { return t[0] == '0' && t[1] == '2'; }
bool is_thirty_day_month(const char* t) {
    return (t[0] == '0' && (t[1] == '4' || t[1] == '6' || t[1] == '9')) || (t[0] == '1' && t[1] == '1');
}

// Keeps a complete month and day an existing date after the listed rules have run:
// a month changed under a day 31 or a year changed under February 29 would otherwise
// leave a day that does not exist.
void clamp_date_day(char* t) {
    // Until month and day have all four digits there is nothing to judge, and blanks or template
    // letters must not be used as numbers.
    if (!date_digit(t, 0) || !date_digit(t, 1) || !date_digit(t, 3) || !date_digit(t, 4)) return;
    int month = (t[0] - '0') * 10 + (t[1] - '0');
    if (month < 1 || month > 12) return;
    int day = (t[3] - '0') * 10 + (t[4] - '0');
    // February is settled on the left, so the fixed year 2000 has no effect on the other months.
    int longest = month == 2 ? (date_text_leap(t) ? 29 : 28) : month_length(2000, month);
    if (day > longest) day = longest;
    // Day 0 can arise here: typing 0 over the tens of day 10 gives 00, which becomes 01.
    if (day < 1) day = 1;
    t[3] = static_cast<char>('0' + day / 10);
    t[4] = static_cast<char>('0' + day % 10);
}

}  // namespace

// Tries digit d at a position of an eight-character "MM/DD/YY" text and returns 1 if it was taken.
// The work is done on a copy, so a refused digit leaves the text as it was, while an accepted one
// may also change its neighbours to keep the date possible. Positions 2 and 5 are the separators.
// The text needs no terminating NUL.
int apply_date_digit(char* text, int pos, char d) {
    if (!is_digit(d) || pos < 0 || pos > 7 || pos == 2 || pos == 5) return 0;
    char t[9];
    std::memcpy(t, text, 8);
    t[8] = '\0';
    t[pos] = d;
    // This is worked out after the new digit is in place, so a digit typed into the year is judged
    // by the new year.
    bool leap = date_text_leap(t);
    switch (pos) {
        case 0:  // month tens
            if (d > '1') return 0;
            if (d == '0') {
                // Month 10 with its tens changed to 0 would read 00, so it becomes 01.
                if (t[1] == '0') t[1] = '1';
                // Changing the tens of 12/31/87 to 0 makes the month February, and the day goes
                // from 31 to 21.
                if (t[1] == '2' && t[3] == '3') {
                    t[3] = '2';
                    if (!leap && t[4] > '8') t[4] = '8';
                }
            } else if (t[1] > '2' && is_digit(t[1])) {
                // With tens of 1 the units may not pass 2: month 09 becomes 10, not 19.
                t[1] = '0';
            }
            break;
        case 1:  // month units
            if (t[0] == '0') {
                if (d == '0') return 0;
                if (d == '2' && is_digit(t[3]) && t[3] > '2') {
                    t[3] = '2';
                    if (!leap && t[4] > '8' && is_digit(t[4])) t[4] = '8';
                }
            } else if (t[0] == '1') {
                if (d > '2') return 0;
            }
            break;
        case 3:  // day tens
            if (d > (is_february(t) ? '2' : '3')) return 0;
            // Typing 3 over the tens of day 28 would give 38; the units are pulled down to make
            // 31, or 30 in a month of thirty days.
            if (d == '3' && is_digit(t[4]) && t[4] != '0') t[4] = is_thirty_day_month(t) ? '0' : '1';
            break;
        case 4:  // day units
            if (t[3] == '0' && d == '0') return 0;
            if (t[3] == '3') {
                if (d > '1') return 0;
                if (is_thirty_day_month(t) && d != '0') return 0;
            }
            if (is_february(t) && t[3] == '2' && !leap && d > '8') return 0;
            break;
        case 6:  // year tens: any digit
            break;
        case 7:  // year units; "00" is the year 2000
            // Typing 7 over the last digit of 02/29/88 leaves a year without that day, so the day
            // becomes 28.
            if (is_february(t) && !leap && date_digit(t, 3) && date_digit(t, 4) &&
                (t[3] - '0') * 10 + (t[4] - '0') > 28) {
                t[3] = '2';
                t[4] = '8';
            }
            break;
    }
    // This catches what the cases let through, such as 03/31 turned into 04/31, which is stored as
    // 04/30, or a changed year tens digit under February 29.
    clamp_date_day(t);
    std::memcpy(text, t, 8);
    return 1;
}

void set_field_buffer_allocator(FieldBufferAllocator allocator) {
    buffer_allocator = allocator ? allocator : default_allocator;
}

// Copies the fixed description of a field. The buffers, links and value are not touched here, so
// it can be applied to a field already in use.
void lay_out_field(FieldSpec& f, const FormField& form, int row) {
    f.row = static_cast<int16_t>(row);
    f.column = static_cast<int16_t>(form.column);
    f.width = static_cast<uint16_t>(form.width);
    f.type = form.type;
    f.required = static_cast<int16_t>(form.required);
    f.help = static_cast<int16_t>(form.help);
    f.prompt = form.prompt;
    f.allowed = form.allowed;
    f.maximum = form.maximum;
    f.minimum = form.minimum;
}

void set_form_fields(FieldSpec* fields, const FormField* form, int count, int row) {
    for (int i = 0; i < count; ++i) {
        // The reset overwrites the buffer pointers without freeing them, so fields that own
        // buffers must go through release_fields first.
        fields[i] = FieldSpec{};
        lay_out_field(fields[i], form[i], row);
    }
}

int allocate_fields(FieldSpec* fields, int count) {
    for (int i = 0; i < count; ++i) {
        // Freeing the old buffers first allows repeated calls, but it means the pointers must be
        // null or valid on entry. After a failure, release_fields can still free whatever was
        // allocated.
        free_buffer(fields[i].initial);
        free_buffer(fields[i].result);
        fields[i].initial = new_buffer(fields[i].width);
        if (!fields[i].initial) return -1;
        fields[i].result = new_buffer(fields[i].width);
        if (!fields[i].result) return -1;
    }
    return 0;
}

void release_fields(FieldSpec* fields, int count) {
    for (int i = 0; i < count; ++i) {
        free_buffer(fields[i].initial);
        free_buffer(fields[i].result);
    }
}

// Writes the amount right-aligned with thousands separators. The output needs `width` bytes, and
// at least one. With width 12, "-0012345.50" loses its leading zeros, gains a comma and comes out
// as "-12,345.50" behind one blank.
void format_money_display(const char* text, int width, char* out) {
    int room = width > 0 ? width - 1 : 0;
    std::string s = text ? text : "";
    std::string shown;
    // These two are kept as they stand, because the zero stripping below would turn "0.00" into
    // ".00".
    if (s == "0" || s == "0.00") {
        shown = s;
    } else {
        bool negative = !s.empty() && s[0] == '-';
        std::string body = negative ? s.substr(1) : s;
        std::size_t dot = body.find('.');
        std::string whole = body.substr(0, dot);
        std::string fraction = dot == std::string::npos ? "" : body.substr(dot);
        std::size_t first = whole.find_first_not_of('0');
        whole = first == std::string::npos ? "" : whole.substr(first);
        // A value of zeros without a fraction, such as "000", keeps one zero instead of vanishing.
        if (whole.empty() && fraction.empty() && !body.empty()) whole = "0";
        std::string grouped;
        int n = static_cast<int>(whole.size());
        for (int i = 0; i < n; ++i) {
            // A comma goes where the digits still to come are a multiple of three: for 1234567
            // that is before the 2 and before the 5.
            if (i > 0 && (n - i) % 3 == 0) grouped += ',';
            grouped += whole[i];
        }
        shown = (negative ? "-" : "") + grouped + fraction;
    }
    // A text that is too long keeps its right end: "12,345.50" in 5 places shows "45.50". The cut
    // also keeps the padding length below from wrapping around.
    if (static_cast<int>(shown.size()) > room) shown = shown.substr(shown.size() - room);
    std::string padded(room - shown.size(), ' ');
    padded += shown;
    std::memcpy(out, padded.c_str(), padded.size() + 1);
}

// Picks the field to edit after a key has ended the current one, or -1 to leave the form.
// `extended` is the flag returned by edit_field and is needed because the two kinds of key have
// separate codes.
int next_form_field(const FieldSpec* fields, int current, int last, int extended, int key,
                    bool enter_on_last_leaves) {
    const FieldSpec& f = fields[current];
    if (!extended) {
        if (key == KEY_ESC) return -1;
        if (key == KEY_ENTER && current == last && enter_on_last_leaves) return -1;
        // A printable character that filled the field also arrives here and moves on in the same
        // way.
        return f.next_link;  // Enter
    }
    switch (key) {
        case KEY_HOME:
        case KEY_PGUP:
        case KEY_CTRL_HOME:
        case KEY_CTRL_PGUP: return 0;
        case KEY_END:
        case KEY_PGDN:
        case KEY_CTRL_END:
        case KEY_CTRL_PGDN: return last;
        case KEY_UP: return current == 0 ? -1 : f.up_link;
        case KEY_DOWN: return current == last ? -1 : f.down_link;
        case KEY_LEFT: return f.left_link;
        default: return f.next_link;  // Right
    }
}

void show_field_value(const FieldSpec& field, const char* text) {
    int room = visible_width(field);
    const ColourPair& pair = colour_scheme.field_display;
    set_cursor(field.row, field.column);
    // Blanking the full width first removes the rest of a longer value shown before.
    put_cells(room, ' ', pair.fg, pair.bg);
    if (is_empty_text(text) || room == 0) return;
    std::string shown;
    if (field.masked) {
        shown.assign(std::strlen(text), '*');
    } else if (field.type == FIELD_MONEY) {
        std::string buf(room + 1, '\0');
        format_money_display(text, field.width, buf.data());
        shown = buf.c_str();
    } else {
        shown = text;
    }
    // Plain and masked texts lose their right end here; a money text already fits.
    if (static_cast<int>(shown.size()) > room) shown.resize(room);
    write_at(field.row, field.column, pair.fg, pair.bg, shown.c_str());
}

// ---- the editing engine ----

namespace {

// Insert mode gets a full block and overwrite mode a two-line bar at the bottom; the bottom line
// is 13 on a monochrome display and 7 otherwise.
void cursor_lines(bool insert, int& first, int& last) {
    bool mono = is_monochrome_display();
    if (insert) {
        first = 0;
        last = mono ? 13 : 7;
    } else {
        first = mono ? 12 : 6;
        last = mono ? 13 : 7;
    }
}

void hide_cursor() {
    int first, last;
    cursor_lines(false, first, last);
    set_cursor_shape(1, first, last);
}

const char* template_of(const FieldEditor& ed) {
    if (!ed.use_template || !ed.field || is_empty_text(ed.field->template_text)) return nullptr;
    return ed.field->template_text;
}

bool punctuation_at(const FieldEditor& ed, int pos) {
    const char* t = template_of(ed);
    // Fixed punctuation exists in date fields alone; in a field of another type a template is
    // merely painted as background.
    if (ed.type != FIELD_DATE || !t) return false;
    if (pos < 0 || pos >= static_cast<int>(std::strlen(t))) return false;
    return is_punctuation(t[pos]);
}

// End of the date segment holding pos: the next punctuation position, or the end of
// the field.
int segment_end(const FieldEditor& ed, int pos) {
    // In "MM/DD/YY" the segment of position 0 ends at 2, that of 3 at 5, and that of 6 at the
    // field's end, 8.
    int q = pos + 1;
    while (q < ed.width - 1 && !punctuation_at(ed, q)) ++q;
    return q;
}

// The type rules for a printable character (already known to be 32..126).
int type_rule(const FieldEditor& ed, char& ch) {
    // Returns 1 to accept and 0 to refuse. The character is passed by reference because several
    // types upper-case it, and the changed character is the one stored.
    const FieldSpec& f = *ed.field;
    // For "I" and "M", overwriting at position 0 replaces the value: judge against an
    // empty text then.
    bool fresh = ed.pos == 0 && !ed.insert;
    switch (ed.type) {
        case FIELD_ANY: return 1;
        case FIELD_UPPER: ch = ascii_upper(ch); return 1;
        case FIELD_ALNUM:
            if (!is_letter(ch) && !is_digit(ch)) return 0;
            ch = ascii_upper(ch);
            return 1;
        // The character is upper-cased before the search, so letters in the allowed list must be
        // capitals. Without a list nothing is accepted.
        case FIELD_CHOICE: ch = ascii_upper(ch); return f.allowed && std::strchr(f.allowed, ch) != nullptr ? 1 : 0;
        case FIELD_TICKER: {
            ch = ascii_upper(ch);
            const char* dash = static_cast<const char*>(std::memchr(ed.text, '-', ed.len));
            int dash_at = dash ? static_cast<int>(dash - ed.text) : -1;
            if (ch == '-') {
                if (ed.pos == 0) return 0;
                return dash_at < 0 || dash_at == ed.pos ? 1 : 0;
            }
            if (!is_letter(ch) && !is_digit(ch)) return 0;
            // Once there is a dash, letters and digits are taken only directly after it: in "AB-C"
            // position 3 accepts one, while positions 0 to 2 refuse.
            if (dash_at >= 0 && ed.pos != dash_at + 1) return 0;
            return 1;
        }
        case FIELD_INTEGER: return is_digit(ch) ? 1 : 0;
        case FIELD_MONEY: {
            bool empty = fresh || ed.len == 0;
            // Looks for c elsewhere in the text, leaving out the character about to be
            // overwritten. In "12.5" a second "." is refused, but typing "." over the existing one
            // is accepted.
            auto other = [&](char c) {
                if (empty) return false;
                for (int i = 0; i < ed.len; ++i)
                    if (ed.text[i] == c && !(i == ed.pos && !ed.insert)) return true;
                return false;
            };
            if (ch == '-') return ed.pos == 0 && !other('-') ? 1 : 0;
            // Nothing may go in front of a leading "-".
            if (!empty && ed.pos == 0 && ed.insert && ed.text[0] == '-') return 0;
            if (ch == '.') return other('.') ? 0 : 1;
            return is_digit(ch) ? 1 : 0;
        }
        case FIELD_DATE: return is_digit(ch) && !punctuation_at(ed, ed.pos) ? 1 : 0;
        default: return 1;
    }
}

// Deletes the character at p: in a date field only its segment closes up and a blank
// fills the gap (punctuation stays put); elsewhere the text gets shorter.
void delete_at(FieldEditor& ed, int p) {
    if (p < 0 || p >= ed.len) return;
    if (ed.type == FIELD_DATE) {
        if (punctuation_at(ed, p)) return;
        int end = segment_end(ed, p);
        // A partly typed date may stop inside the segment, and the gap must not be placed beyond
        // the text.
        if (end > ed.len) end = ed.len;
        std::memmove(ed.text + p, ed.text + p + 1, end - p - 1);
        // The length stays the same, so later segments keep their columns: deleting position 0 of
        // "12/31/87" gives "2 /31/87".
        ed.text[end - 1] = ' ';
        return;
    }
    std::memmove(ed.text + p, ed.text + p + 1, ed.len - p - 1);
    --ed.len;
    ed.text[ed.len] = '\0';
}

void delete_to_end(FieldEditor& ed) {
    if (ed.pos >= ed.len) return;
    if (ed.type == FIELD_DATE) {
        if (punctuation_at(ed, ed.pos)) return;
        int end = segment_end(ed, ed.pos);
        if (end > ed.len) end = ed.len;
        // Only the rest of this segment is blanked: from position 3, "12/31/87" becomes "12/
        // /87".
        for (int i = ed.pos; i < end; ++i) ed.text[i] = ' ';
        return;
    }
    std::memset(ed.text + ed.pos, 0, ed.len - ed.pos);
    ed.len = ed.pos;
}

// Stores an accepted character at the position (overwrite or insert), position + 1.
// False when the date rules refuse the digit.
bool store_char(FieldEditor& ed, char ch, bool from_template) {
    int p = ed.pos;
    int room = ed.width - 1;
    // A full field overwrites even in insert mode, so an insertion cannot push text past the
    // buffer. Typing there also switches insert mode off, below.
    bool overwrite = !ed.insert || ed.len >= room || from_template;
    // At the last place of a segment there is nothing to shift, so inserting amounts to
    // overwriting.
    if (ed.type == FIELD_DATE && !overwrite && segment_end(ed, p) == p + 1) overwrite = true;
    if (ed.type == FIELD_DATE && !from_template) {
        // Build the text as it would be, then let the date rules judge the digit.
        char t[9];
        // Places not yet typed become blanks, which the date rules see as missing digits.
        for (int i = 0; i < 8; ++i) t[i] = i < ed.len && i < room ? ed.text[i] : ' ';
        t[8] = '\0';
        int new_len = ed.len;
        if (!overwrite) {
            int q = segment_end(ed, p);
            // The shift stops inside the segment and drops its last character: inserting 0 at the
            // start of "12/31/87" gives "01/31/87".
            int end = ed.len < q - 1 ? ed.len : q - 1;
            std::memmove(t + p + 1, t + p, end - p);
            if (ed.len < q) ++new_len;
        } else if (p == ed.len) {
            ++new_len;
        }
        if (p > 7 || !apply_date_digit(t, p, ch)) return false;
        // The whole text is copied back, not just position p, because the date rules may have
        // corrected other digits.
        for (int i = 0; i < new_len && i < 8 && i < room; ++i) ed.text[i] = t[i];
        ed.len = new_len;
    } else if (overwrite) {
        // In number fields the first character typed over position 0 replaces the old value
        // instead of changing its first digit.
        if (ed.replace_at_start && p == 0) {
            std::memset(ed.text, 0, ed.width);
            ed.len = 0;
        }
        ed.text[p] = ch;
        if (p >= ed.len) ed.len = p + 1;
    } else {
        std::memmove(ed.text + p + 1, ed.text + p, ed.len - p);
        ed.text[p] = ch;
        ++ed.len;
    }
    // Template punctuation is filled in without disturbing the insert mode.
    if (overwrite && !from_template) ed.insert = false;
    ed.pos = p + 1;
    return true;
}

// Types without free text have no words to step over; there Ctrl-Left and Ctrl-Right go to the
// start and the end of the text.
bool word_moves(const FieldEditor& ed) { return ed.type == FIELD_ANY || ed.type == FIELD_UPPER; }

}  // namespace

// Paints in layers: blanks, then the template, then the typed text. A date typed as far as "12/"
// therefore shows "12/DD/YY".
void field_editor_redisplay(const FieldEditor& ed) {
    const FieldSpec& f = *ed.field;
    int room = ed.width - 1;
    const ColourPair& pair = colour_scheme.field_edit;
    set_cursor(f.row, f.column);
    put_cells(room, ' ', pair.fg, pair.bg);
    std::string shown;
    if (const char* t = template_of(ed)) {
        shown = t;
        if (static_cast<int>(shown.size()) > room) shown.resize(room);
        write_at(f.row, f.column, pair.fg, pair.bg, shown.c_str());
    }
    if (ed.len > 0) {
        shown.assign(ed.text, ed.len);
        if (ed.masked) shown.assign(ed.len, '*');
        write_at(f.row, f.column, pair.fg, pair.bg, shown.c_str());
    }
}

void field_editor_clear(FieldEditor& ed) {
    std::memset(ed.text, 0, ed.width);
    ed.len = 0;
    ed.pos = 0;
    field_editor_redisplay(ed);
}

// Prepares the editor and paints the field. The text buffer belongs to the editor, so a successful
// open must be paired with field_editor_close. Returns -1 when there is no buffer.
int field_editor_open(FieldEditor& ed, FieldSpec& field, char type, int width, const char* initial) {
    ed.field = &field;
    ed.type = type;
    ed.width = width < 1 ? 1 : width;
    ed.text = new_buffer(ed.width);
    if (!ed.text) return -1;
    if (initial) {
        // A longer initial text is cut to leave room for the NUL.
        int n = static_cast<int>(strnlen(initial, ed.width - 1));
        std::memcpy(ed.text, initial, n);
        ed.len = n;
    }
    ed.pos = 0;
    ed.insert = false;
    // A notice of what was just done or refused stays in view in place of the prompt.
    const std::string notice = take_notice_line();
    show_prompt_line(!notice.empty() ? notice.c_str()
                     : field.prompt  ? field.prompt
                                     : "",
                     colour_scheme.field_edit.fg, colour_scheme.field_edit.bg);
    // The template must be set before the redisplay, which paints it. It stays in the field
    // afterwards.
    if (type == FIELD_DATE && is_empty_text(field.template_text)) field.template_text = DATE_TEMPLATE;
    field_editor_redisplay(ed);
    flush_keys();
    return 0;
}

void field_editor_close(FieldEditor& ed) { free_buffer(ed.text); }

// Handles keys until one ends the field, then returns 1 for an extended key or 0 for an ordinary
// one, with its code in `key`. The text stays in the editor for the caller to collect.
int field_editor_run(FieldEditor& ed, int& key) {
    const FieldSpec& f = *ed.field;
    int room = ed.width - 1;
    for (;;) {
        int first, last;
        cursor_lines(ed.insert, first, last);
        set_cursor(f.row, f.column + ed.pos);
        set_cursor_shape(0, first, last);

        int flag = 0, code = 0;
        // When the cursor reaches template punctuation, that character is stored as if typed and
        // no key is read: after "12" the "/" appears by itself.
        bool from_template = punctuation_at(ed, ed.pos) && ed.pos < room;
        if (from_template) {
            code = static_cast<unsigned char>(template_of(ed)[ed.pos]);
        } else {
            flag = read_key(code);
        }
        hide_cursor();

        bool ends = false;
        bool beeped = false;
        if (flag == 1) {
            switch (code) {
                case KEY_F1: show_message(f.help); break;
                case KEY_HOME: ed.pos = 0; break;
                case KEY_END: ed.pos = ed.len; break;
                case KEY_LEFT:
                    if (ed.pos == 0) {
                        ends = true;
                    } else {
                        // The cursor must also pass the punctuation on its way left; if it stopped
                        // there, the next turn of the loop would fill the character in and push it
                        // right again.
                        --ed.pos;
                        while (ed.pos > 0 && punctuation_at(ed, ed.pos)) --ed.pos;
                    }
                    break;
                case KEY_RIGHT:
                    // Moving right beyond the text, or onto the place after the last one, leaves
                    // the field.
                    if (ed.pos >= ed.len) {
                        ends = true;
                    } else if (++ed.pos >= room) {
                        ends = true;
                    }
                    break;
                case KEY_CTRL_LEFT:
                    if (!word_moves(ed)) {
                        ed.pos = 0;
                    } else if (ed.pos == 0) {
                        ends = true;
                    } else {
                        // Blanks are skipped first, then the word before them: in "AB CD" the
                        // cursor goes from 5 to 3 and then to 0.
                        int p = ed.pos;
                        while (p > 0 && ed.text[p - 1] == ' ') --p;
                        while (p > 0 && ed.text[p - 1] != ' ') --p;
                        ed.pos = p;
                    }
                    break;
                case KEY_CTRL_RIGHT:
                    if (!word_moves(ed)) {
                        ed.pos = ed.len;
                    } else if (ed.pos >= ed.len) {
                        ends = true;
                    } else {
                        int p = ed.pos;
                        while (p < ed.len && ed.text[p] != ' ') ++p;
                        while (p < ed.len && ed.text[p] == ' ') ++p;
                        ed.pos = p;
                    }
                    break;
                case KEY_INS: ed.insert = !ed.insert; break;
                case KEY_DEL:
                    delete_at(ed, ed.pos);
                    field_editor_redisplay(ed);
                    break;
                case KEY_UP:
                case KEY_DOWN:
                case KEY_PGUP:
                case KEY_PGDN:
                case KEY_CTRL_END:
                case KEY_CTRL_PGDN:
                case KEY_CTRL_HOME:
                case KEY_CTRL_PGUP: ends = true; break;
                default: break;
            }
        } else {
            switch (code) {
                case KEY_ENTER:
                case KEY_CTRL_ENTER:
                case KEY_ESC:
                case KEY_CTRL_BACKSPACE: ends = true; break;
                case KEY_CTRL_D: field_editor_clear(ed); break;
                case KEY_BACKSPACE:
                    // The character left of the cursor; in a date field the cursor first
                    // steps over the template punctuation, so the digit before it goes.
                    if (ed.pos > 0) {
                        --ed.pos;
                        while (ed.pos > 0 && punctuation_at(ed, ed.pos)) --ed.pos;
                        delete_at(ed, ed.pos);
                        field_editor_redisplay(ed);
                    }
                    break;
                case KEY_CTRL_K:
                    delete_to_end(ed);
                    field_editor_redisplay(ed);
                    break;
                default:
                    if (code >= 32 && code <= 126) {
                        char ch = static_cast<char>(code);
                        int verdict = 1;
                        // No character place is left at the end of the field.
                        if (ed.pos >= room) verdict = 0;
                        else if (!from_template) verdict = ed.rule ? ed.rule(ed, ch) : type_rule(ed, ch);
                        // A digit that passed the type rule can still be refused here by the date
                        // rules, for instance 4 as the tens of a day.
                        if (verdict != 0 && !store_char(ed, ch, from_template)) verdict = 0;
                        if (verdict == 0) {
                            beep();
                            beeped = true;
                        } else {
                            field_editor_redisplay(ed);
                            // Filling the last place ends the field without Enter, and so does a
                            // verdict of 2 from the field's own rule. The caller then gets the
                            // typed character as the key.
                            if (ed.pos >= room || verdict == 2) ends = true;
                        }
                    }
                    break;
            }
        }
        bool esc_or_help = (flag == 0 && code == KEY_ESC) || (flag == 1 && code == KEY_F1);
        // A required field cannot be left while empty, except with Esc. The test follows each key,
        // so even a cursor key beeps there; F1 is exempt, and a refused character does not beep
        // twice.
        if (ed.len == 0 && ed.required && !esc_or_help) {
            if (!beeped) beep();
            continue;
        }
        if (ends) {
            key = code;
            return flag;
        }
    }
}

// Runs one field from opening to display and returns the flag of the ending key. The result and
// value are updated after Esc as well, so a caller that wants to cancel must look at the key.
int edit_field(FieldSpec& field, int& key) {
    FieldEditor ed;
    ed.required = field.required;
    ed.masked = field.masked;
    ed.replace_at_start = field.type == FIELD_INTEGER || field.type == FIELD_MONEY;
    if (field_editor_open(ed, field, field.type, field.width, field.initial) != 0) {
        // A failed open is reported as an ordinary Esc, which makes next_form_field leave the
        // form.
        key = KEY_ESC;
        return 0;
    }
    int flag = field_editor_run(ed, key);

    if ((field.type == FIELD_INTEGER || field.type == FIELD_MONEY) && ed.len > 0) {
        double v = text_value(ed.text);
        // The limit's own text replaces what was typed: with a maximum of "100", an entry of 250
        // becomes "100".
        auto take = [&](const char* limit) {
            std::memset(ed.text, 0, ed.width);
            std::strncpy(ed.text, limit, ed.width - 1);
            ed.len = static_cast<int>(std::strlen(ed.text));
        };
        if (!is_empty_text(field.maximum) && v > text_value(field.maximum)) take(field.maximum);
        if (!is_empty_text(field.minimum) && v < text_value(field.minimum)) take(field.minimum);
        // The value is read again because a limit may have replaced the text. An empty field skips
        // the limits and counts as 0, even below the minimum.
        field.value = text_value(ed.text);
    } else if (field.type == FIELD_INTEGER || field.type == FIELD_MONEY) {
        field.value = 0;
    }
    if (field.result && field.width > 0) {
        // Clearing the buffer first supplies the NUL, since the copy takes at most width - 1
        // characters.
        std::memset(field.result, 0, field.width);
        std::memcpy(field.result, ed.text, ed.len < field.width ? ed.len : field.width - 1);
    }
    // This reads the editor's buffer, so it must come before the close.
    show_field_value(field, ed.text);
    field_editor_close(ed);
    clear_prompt_line();
    hide_cursor();
    return flag;
}

}  // namespace tw
