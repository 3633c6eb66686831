#pragma once
// Form fields: one FieldSpec per input of a data screen, the buffers a screen gives its
// fields while it runs, and the editor that edits one field and reports the key that
// ended the edit. The screen that owns the form decides from that key (and the four
// links) which field comes next; the editor itself never reads the links.
#include <cstdint>

namespace tw {

// Field types.
constexpr char FIELD_ANY = 'A';      // every printable character
constexpr char FIELD_UPPER = 'U';    // printable, small letters made capitals
constexpr char FIELD_ALNUM = 'B';    // letters and digits, made capitals
constexpr char FIELD_CHOICE = 'C';   // characters of `allowed` (typed letter made a capital)
constexpr char FIELD_DATE = 'D';     // "MM/DD/YY" under the date rules
constexpr char FIELD_INTEGER = 'I';  // digits, clamped to minimum/maximum at the end
constexpr char FIELD_MONEY = 'M';    // digits, one ".", a leading "-"; shown with commas
constexpr char FIELD_TICKER = 'T';   // letters, digits and one "-" (not first)

struct FieldSpec {
    int16_t row = 0;  // a screen may move a form at run time
    int16_t column = 0;
    int16_t up_link = 0;    // indexes into the form's table
    int16_t next_link = 0;  // Enter and Right
    int16_t down_link = 0;
    int16_t left_link = 0;
    int16_t required = 0;  // 1: cannot be left empty except with Esc
    uint16_t width = 0;    // buffer size with the NUL: the field holds width - 1 characters
    char type = FIELD_ANY;
    int16_t help = 0;                     // message number shown by F1
    char* result = nullptr;               // width bytes: the edited text when the edit ends
    char* initial = nullptr;              // width bytes: the text shown and edited when the edit starts
    const char* template_text = nullptr;  // "D": "MM/DD/YY" (set by the editor when empty)
    const char* allowed = nullptr;        // "C": the characters allowed
    const char* maximum = nullptr;        // "I", "M": largest value as text; empty: no limit
    const char* minimum = nullptr;        // "I", "M": smallest value as text; empty: no limit
    const char* prompt = nullptr;         // shown centred on row 24 while editing
    double value = 0;                     // "I", "M": the number the final text stands for
    int16_t masked = 0;                   // 1: shown as one "*" per character (passwords); text kept as typed
};

// One input of a form: what the screen's table fixes for it (the row is the form's).
struct FormField {
    int column = 0;
    int width = 0;  // buffer size with the NUL
    char type = FIELD_ANY;
    int required = 0;
    int help = 0;
    const char* prompt = nullptr;
    const char* allowed = nullptr;
    const char* maximum = nullptr;
    const char* minimum = nullptr;
};
// Lays f out on `row` as `form` says (column, width, type, required, help, prompt and the
// limits); its links and buffers stay as they are.
void lay_out_field(FieldSpec& f, const FormField& form, int row);
// Makes fields[i] a fresh field on `row` laid out as form[i] (no links, no buffers yet).
void set_form_fields(FieldSpec* fields, const FormField* form, int count, int row);

// Gives every field fresh empty initial and result buffers of its width. When memory
// runs out the program ends with exit code 1 after saying so on row 24. Result 0.
int allocate_fields(FieldSpec* fields, int count);
// Releases both buffers of every field (safe on fields never allocated).
void release_fields(FieldSpec* fields, int count);

// Edits the field, starting from `initial`; fills `result` (and `value` for "I" and
// "M"). Result: the extended flag of the key that ended the edit; `key` its code.
int edit_field(FieldSpec& field, int& key);

// Writes a value into the field's place on the screen in the field display pair, the
// way the editor leaves it: blanked to width - 1 cells, masked for a masked field,
// thousands separators and right alignment for an "M" field.
void show_field_value(const FieldSpec& field, const char* text);

// The field of a form of fields 0..last that comes after an edit of field `current`
// ended with `key` (`extended` its flag), or -1 when the form is left: Esc leaves; Home,
// PgUp and their Ctrl forms go to the first field, End, PgDn and theirs to the last; Up
// and Down follow the links and leave above the first and below the last field; Left
// follows its link; Enter on the last field leaves when `enter_on_last_leaves`; Enter
// and Right otherwise go to the next link.
int next_form_field(const FieldSpec* fields, int current, int last, int extended, int key,
                    bool enter_on_last_leaves);

// The display form of an "M" text (leading zeros dropped, commas, right-aligned in
// width - 1 characters, cut from the left when too long); `out` holds width bytes.
void format_money_display(const char* text, int width, char* out);

// Date-field rules, usable without the screen: whether `digit` may be typed at position
// `pos` (0-7) of the date text `text` (8 characters, blanks where nothing is typed),
// applying the corrections the rules make to other digits. Result 1 accepted (text
// updated, including the typed digit), 0 refused (text unchanged).
int apply_date_digit(char* text, int pos, char digit);

// Tests: the allocator of the field buffers (nullptr restores operator new).
using FieldBufferAllocator = char* (*)(unsigned size);
void set_field_buffer_allocator(FieldBufferAllocator allocator);

// The editing engine behind edit_field, shared with fields that bring their own
// character rules (the price entry field). Open it, run it until a key ends the edit,
// then finish the field the way its owner wants.
struct FieldEditor;
// Decides on a printable character: 0 refused (the engine beeps), 1 accepted, 2 accepted
// and the edit ends after it is stored. It may change the character (capitals).
using FieldCharRule = int (*)(const FieldEditor& editor, char& ch);
struct FieldEditor {
    FieldSpec* field = nullptr;  // position, help number, prompt, template
    char type = FIELD_ANY;       // word moves ("A", "U"), template ("D"), replace at 0
    int width = 0;               // buffer bytes; the text holds width - 1 characters
    int required = 0;
    int masked = 0;
    bool replace_at_start = false;  // overwriting at position 0 first empties the text
    bool use_template = true;       // false: the field's template is not shown
    FieldCharRule rule = nullptr;   // nullptr: the rules of `type`
    char* text = nullptr;           // width bytes, NUL-filled past the text
    int pos = 0;
    int len = 0;
    bool insert = false;
};
// Steps before the first key: the edit buffer (from `initial`), the prompt on row 24,
// the field blanked in the edit pair with its template and text, waiting keys dropped.
// 0, or -1 when no buffer could be had (after the fatal stop returned).
int field_editor_open(FieldEditor& editor, FieldSpec& field, char type, int width, const char* initial);
// Reads and handles keys until one ends the edit. Result: its extended flag; `key` its code.
int field_editor_run(FieldEditor& editor, int& key);
// Shows the text in the edit pair (template first), masked when asked.
void field_editor_redisplay(const FieldEditor& editor);
// Empties the text, blanks the field on the screen, position 0.
void field_editor_clear(FieldEditor& editor);
// Releases the edit buffer.
void field_editor_close(FieldEditor& editor);

}  // namespace tw
