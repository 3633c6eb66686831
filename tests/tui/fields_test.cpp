/*
 * Drives the field editor with scripted keys on a screen without a display and checks what the
 * user would get: the text, the key that ended the edit, the beeps and the characters shown. Most
 * tests go through edit, which starts the platform, allocates the buffers of one field, runs
 * edit_field and copies the outcome before it releases them. The money format and the date digit
 * rules are also called directly. The buffer tests replace the process-wide allocator and stop
 * handler, and must restore them for the tests that follow.
 */
#include "tui/fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/platform.h"
#include "support/headless_screen.h"
#include "tui/colours.h"
#include "tui/messages.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace tw {
namespace {

using testing::screen_from;
using testing::screen_row;
using testing::start_headless;

// The -1 defaults are neither a flag nor a key that a case expects, so a value edit_field failed
// to set shows up in the comparison.
struct Outcome {
    std::string result;
    int flag = -1;
    int key = -1;
    int beeps = 0;
    double value = 0;
};

// Edits one field from `initial` with the scripted keys.
Outcome edit(FieldSpec field, const char* initial, const std::string& keys) {
    // The whole key script is loaded before the edit starts. If edit_field asks for more keys than
    // it holds, the process ends, so each script must contain the key that ends the edit.
    start_headless(keys);
    Outcome out;
    allocate_fields(&field, 1);
    // The width includes the terminating zero: 9 for the eight characters of a date. strncpy adds
    // no zero when the text fills all width - 1 places, so this relies on allocate_fields having
    // cleared the buffer.
    std::strncpy(field.initial, initial, field.width - 1);
    // The difference of two counts gives the beeps of this edit alone, whatever was counted
    // before.
    int before = platform_beep_count();
    out.flag = edit_field(field, out.key);
    out.beeps = platform_beep_count() - before;
    // The text is copied here because release_fields sets the buffer pointers to null.
    out.result = field.result;
    out.value = field.value;
    release_fields(&field, 1);
    return out;
}

// Row 5 and column 10 are where the screen checks below look for the field, and the prompt is ten
// characters long, which fixes its expected place on row 24. Fields not set here keep the defaults
// of FieldSpec.
FieldSpec make_field(char type, int width, const char* allowed = nullptr) {
    FieldSpec f;
    f.row = 5;
    f.column = 10;
    f.width = static_cast<uint16_t>(width);
    f.type = type;
    f.allowed = allowed;
    f.prompt = "Type here.";
    return f;
}

// The two values of the flag edit_field returns: 0 for a plain key and 1 for an extended one. Esc,
// Enter and characters are plain, arrows and PgDn extended.
constexpr int ORD = 0, EXT = 1;

// One row of the table: a field, its starting text and keys, then the four results. A refused key
// costs one beep and leaves the text alone, so the beep count tells a refusal from a key that was
// accepted without effect.
struct KeyCase {
    const char* name;
    char type;
    int width;
    const char* allowed;
    const char* initial;
    const char* keys;
    const char* result;
    int flag;
    int key;
    int beeps;
};

class FieldEditor : public testing::HostClockAfterEach {};
class FieldBuffers : public testing::HostClockAfterEach {};

TEST_F(FieldEditor, KeyScriptsGiveTextAndEndingKey) {
    // February 29 is accepted while the year is still blank and judged once it is complete: 022989
    // shows day 29 until the last 9 makes the year 1989, then becomes 02/28/89. With a year
    // already present, the 9 is refused at once. Moving works on digits only: from the end of
    // 12/25/88 three Lefts pass both year digits and the slash and land on the 5. Ctrl-Left twice
    // from the end of "one two three" goes to "three", then to "two", where X replaces the t.
    const KeyCase cases[] = {
        // Date rules: the "/" is never typed; the last digit fills and leaves the field.
        {"leap day 1988", 'D', 9, nullptr, "", "022988", "02/29/88", ORD, '8', 0},
        {"day corrected by the year", 'D', 9, nullptr, "", "022989", "02/28/89", ORD, '9', 0},
        {"year 00 is 2000, a leap year", 'D', 9, nullptr, "", "022900", "02/29/00", ORD, '0', 0},
        {"year 01 is not a leap year", 'D', 9, nullptr, "", "022901", "02/28/01", ORD, '1', 0},
        {"29 refused in February 2001", 'D', 9, nullptr, "01/01/01", "0229<Esc>", "02/21/01", ORD, KEY_ESC, 1},
        {"29 accepted in February 2000", 'D', 9, nullptr, "01/01/00", "0229<Esc>", "02/29/00", ORD, KEY_ESC, 0},
        {"day tens 3 refused in February", 'D', 9, nullptr, "", "023<Esc>", "02/", ORD, KEY_ESC, 1},
        {"April has no 31st", 'D', 9, nullptr, "", "0431<Esc>", "04/3", ORD, KEY_ESC, 1},
        {"January 31 accepted", 'D', 9, nullptr, "", "0131<Esc>", "01/31/", ORD, KEY_ESC, 0},
        {"January 32 refused", 'D', 9, nullptr, "", "0132<Esc>", "01/3", ORD, KEY_ESC, 1},
        {"month tens above 1 refused", 'D', 9, nullptr, "", "2<Esc>", "", ORD, KEY_ESC, 1},
        {"month 13 refused", 'D', 9, nullptr, "", "13<Esc>", "1", ORD, KEY_ESC, 1},
        {"month 00 refused", 'D', 9, nullptr, "", "00<Esc>", "0", ORD, KEY_ESC, 1},
        {"0 over month units 0 makes January", 'D', 9, nullptr, "10/15/88", "0<Esc>", "01/15/88", ORD, KEY_ESC, 0},
        {"1 over month units 5 makes October", 'D', 9, nullptr, "05/15/88", "1<Esc>", "10/15/88", ORD, KEY_ESC, 0},
        {"31st moved into February becomes 28", 'D', 9, nullptr, "12/31/89", "0<Esc>", "02/21/89", ORD, KEY_ESC,
         0},
        {"Del keeps the punctuation", 'D', 9, nullptr, "12/25/88", "<Del><Enter>", "2 /25/88", ORD, KEY_ENTER, 0},
        {"Left steps over the slash", 'D', 9, nullptr, "12/25/88", "<End><Left><Left><Left>9<Esc>", "12/29/88",
         ORD, KEY_ESC, 0},
        {"insert moves only the day digits", 'D', 9, nullptr, "01/5", "<Right><Right><Ins>1<Esc>", "01/15", ORD,
         KEY_ESC, 0},
        // Numbers: clamped at the end; a digit at position 0 replaces the value.
        {"integer above the maximum", 'I', 5, nullptr, "", "150<Enter>", "99", ORD, KEY_ENTER, 0},
        {"integer below the minimum", 'I', 5, nullptr, "", "0<Enter>", "1", ORD, KEY_ENTER, 0},
        {"digit at 0 replaces the value", 'I', 5, nullptr, "25", "7<Enter>", "7", ORD, KEY_ENTER, 0},
        {"integer refuses letters", 'I', 5, nullptr, "", "4x2<Enter>", "42", ORD, KEY_ENTER, 1},
        {"money keeps its text", 'M', 11, nullptr, "", "123456.5<Enter>", "123456.5", ORD, KEY_ENTER, 0},
        {"money: one point, minus first only", 'M', 11, nullptr, "", "-1.2.3-<Enter>", "-1.23", ORD, KEY_ENTER, 2},
        // Text types.
        {"ticker in capitals", 'T', 9, nullptr, "", "brk-a<Enter>", "BRK-A", ORD, KEY_ENTER, 0},
        {"ticker: one character after the dash", 'T', 9, nullptr, "", "brk-ab<Enter>", "BRK-A", ORD, KEY_ENTER, 1},
        {"ticker: no dash first", 'T', 9, nullptr, "", "-ibm<Enter>", "IBM", ORD, KEY_ENTER, 1},
        {"choice made a capital", 'C', 2, "SOBMTWP", "", "x<Esc>", "", ORD, KEY_ESC, 1},
        {"choice fills the field", 'C', 2, "SOBMTWP", "", "s", "S", ORD, 's', 0},
        {"letters and digits only", 'B', 8, nullptr, "", "a b!c<Enter>", "ABC", ORD, KEY_ENTER, 2},
        {"upper keeps blanks", 'U', 8, nullptr, "", "ab c<Enter>", "AB C", ORD, KEY_ENTER, 0},
        {"any character", 'A', 8, nullptr, "", "Ab c!<Enter>", "Ab c!", ORD, KEY_ENTER, 0},
        // Movement and editing keys.
        {"full field ends on its last character", 'A', 4, nullptr, "", "abc", "abc", ORD, 'c', 0},
        {"Right at the end leaves", 'A', 8, nullptr, "", "ab<Right>", "ab", EXT, KEY_RIGHT, 0},
        {"Left at position 0 leaves", 'A', 8, nullptr, "ab", "<Left>", "ab", EXT, KEY_LEFT, 0},
        {"Right onto the last place leaves", 'A', 4, nullptr, "abc", "<Right><Right><Right>", "abc", EXT,
         KEY_RIGHT, 0},
        {"overwrite", 'A', 10, nullptr, "acd", "<Right>b<Enter>", "abd", ORD, KEY_ENTER, 0},
        {"insert", 'A', 10, nullptr, "acd", "<Right><Ins>b<Enter>", "abcd", ORD, KEY_ENTER, 0},
        {"Del", 'A', 10, nullptr, "abcdef", "<Right><Right><Del><Enter>", "abdef", ORD, KEY_ENTER, 0},
        {"Backspace", 'A', 10, nullptr, "abcdef", "<End><Bksp><Enter>", "abcde", ORD, KEY_ENTER, 0},
        {"Backspace at 0 does nothing", 'A', 10, nullptr, "ab", "<Bksp><Enter>", "ab", ORD, KEY_ENTER, 0},
        {"Ctrl-K cuts", 'A', 10, nullptr, "abcdef", "<Right><Right><C-K><Enter>", "ab", ORD, KEY_ENTER, 0},
        {"Ctrl-D empties", 'A', 10, nullptr, "abcdef", "<End><C-D>x<Enter>", "x", ORD, KEY_ENTER, 0},
        {"Ctrl-Left by words", 'A', 16, nullptr, "one two three", "<End><C-Left><C-Left>X<Enter>", "one Xwo three",
         ORD, KEY_ENTER, 0},
        {"Ctrl-Right by words", 'A', 16, nullptr, "one two three", "<C-Right>X<Enter>", "one Xwo three", ORD,
         KEY_ENTER, 0},
        {"Ctrl-Left at 0 leaves", 'A', 16, nullptr, "one", "<C-Left>", "one", EXT, KEY_CTRL_LEFT, 0},
        {"Ctrl-Right is End for other types", 'B', 8, nullptr, "123", "<C-Right>4<Enter>", "1234", ORD, KEY_ENTER,
         0},
        {"PgDn leaves", 'A', 8, nullptr, "", "<PgDn>", "", EXT, KEY_PGDN, 0},
        {"Ctrl-Backspace leaves", 'A', 8, nullptr, "x", "<C-Bksp>", "x", ORD, KEY_CTRL_BACKSPACE, 0},
        {"no character goes past the last place", 'A', 4, nullptr, "abc", "<End>x<Enter>", "abc", ORD, KEY_ENTER,
         1},
    };
    for (const KeyCase& c : cases) {
        // All cases share the checks below, so the name is what identifies the failing one.
        SCOPED_TRACE(c.name);
        FieldSpec f = make_field(c.type, c.width, c.allowed);
        // Only the integer cases get limits. The money cases have none, so 123456.5 comes back as
        // typed.
        if (c.type == 'I') {
            f.minimum = "1";
            f.maximum = "99";
        }
        Outcome out = edit(f, c.initial, c.keys);
        EXPECT_EQ(out.result, c.result);
        EXPECT_EQ(out.flag, c.flag);
        EXPECT_EQ(out.key, c.key);
        EXPECT_EQ(out.beeps, c.beeps);
    }
}

TEST_F(FieldEditor, NumericValueFollowsTheClampedText) {
    FieldSpec f = make_field('I', 4);
    f.minimum = "1";
    f.maximum = "99";
    // The number must be taken after the text was clamped: 150 typed gives 99, not 150.
    EXPECT_EQ(edit(f, "", "150<Enter>").value, 99);
    EXPECT_EQ(edit(f, "", "42<Enter>").value, 42);
    FieldSpec m = make_field('M', 11);
    EXPECT_DOUBLE_EQ(edit(m, "", "-12.25<Enter>").value, -12.25);
}

TEST_F(FieldEditor, RequiredFieldCannotBeLeftEmptyExceptWithEsc) {
    FieldSpec f = make_field('A', 8);
    f.required = 1;
    // Enter and Down are each refused with a beep and the edit goes on; only Esc gets out of the
    // empty field.
    Outcome out = edit(f, "", "<Enter><Down><Esc>");
    EXPECT_EQ(out.key, KEY_ESC);
    EXPECT_EQ(out.beeps, 2);
    EXPECT_EQ(edit(f, "", "<F1><Esc>").beeps, 0);  // help is always allowed
    // The refusal is not final: once a character is there, the second Enter is accepted.
    out = edit(f, "", "<Enter>a<Enter>");
    EXPECT_EQ(out.result, "a");
    EXPECT_EQ(out.beeps, 1);
}

TEST_F(FieldEditor, ShowsPromptWhileEditingAndTheValueAfter) {
    FieldSpec money = make_field('M', 11);
    edit(money, "", "123456.5<Enter>");
    // The grouped form is for display only and right-aligned in the ten places of width 11: nine
    // characters after one blank. The result keeps the text without the comma.
    EXPECT_EQ(screen_from(5, 10), " 123,456.5");
    // The prompt has to be gone from row 24 once the edit ends.
    EXPECT_EQ(screen_row(24), "");

    // While the edit waits for a key: a script that runs out ends the process and
    // leaves its screen dump behind.
    std::string dump = ::testing::TempDir() + "fields_prompt.txt";
    // The block runs in a child process, because running out of keys ends the process. After 0 and
    // 4 the editor asks for a third key, which is the moment the dump shows. Nothing in the
    // child's memory reaches this process, so the screen comes back through the file.
    EXPECT_EXIT(
        {
            PlatformOptions options;
            options.backend = "headless";
            options.keys = "04";
            options.screen_dump = dump;
            platform_start(options);
            FieldSpec f = make_field('D', 9);
            allocate_fields(&f, 1);
            int key;
            edit_field(f, key);
        },
        ::testing::ExitedWithCode(EXIT_SCRIPT_EXHAUSTED), "");
    std::ifstream in(dump);
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    ASSERT_EQ(rows.size(), 25u);
    // Places not yet typed show the letters of the pattern, and the slash is already there.
    EXPECT_EQ(rows[5].substr(10), "04/DD/YY");
    // The ten characters of the prompt are centred on 80 columns: (80 - 10) / 2 = 35 blanks before
    // them.
    EXPECT_EQ(rows[24], std::string(35, ' ') + "Type here.");
}

TEST_F(FieldEditor, MaskedFieldShowsStarsAndKeepsTheText) {
    FieldSpec f = make_field('U', 8);
    f.masked = 1;
    Outcome out = edit(f, "", "secret<Enter>");
    EXPECT_EQ(out.result, "SECRET");
    EXPECT_EQ(screen_from(5, 10), "******");
    // Searches the whole screen, so the text must not show up outside the field either.
    EXPECT_EQ(platform_screen_text().find("SECRET"), std::string::npos);

    // Showing a value without editing takes another path, which has to mask it as well.
    show_field_value(f, "pw");
    EXPECT_EQ(screen_from(5, 10), "**");
}

// The result fills width - 1 places, right-aligned. Leading zeros go, but a lone 0 stays. A form
// that is too long loses its left end: -1,234,567.25 has 13 characters, and the 10 that fit are
// 234,567.25, without sign or millions. In width 6, 0.5 is shown as .5 after three blanks.
TEST_F(FieldEditor, MoneyDisplayForm) {
    struct Case {
        const char* text;
        int width;
        const char* shown;
    } cases[] = {
        {"123456.5", 11, " 123,456.5"}, {"0042", 11, "        42"},        {"0", 11, "         0"},
        {"0.00", 11, "      0.00"},     {"-1234", 11, "    -1,234"},       {"999", 11, "       999"},
        {"1000", 11, "     1,000"},     {"-1234567.25", 11, "234,567.25"}, {"0.5", 6, "   .5"},
    };
    for (const Case& c : cases) {
        char out[32];
        format_money_display(c.text, c.width, out);
        EXPECT_STREQ(out, c.shown) << c.text;
    }
}

// Positions count the slashes: 0 and 1 are the month, 3 and 4 the day, 6 and 7 the year. An
// accepted digit may change others to keep the date possible, while a refused one leaves all eight
// characters alone.
TEST_F(FieldEditor, DateDigitRulesOnTheirOwn) {
    struct Case {
        const char* before;
        int pos;
        char digit;
        int accepted;
        const char* after;
    } cases[] = {
        {"12/31/88", 0, '0', 1, "02/21/88"},  // month 02 under day 31: day tens 2
        {"12/29/89", 0, '0', 1, "02/28/89"},  // and the units 8 in a non-leap year
        {"01/29/89", 1, '2', 1, "02/28/89"},  // February 29 of a non-leap year clamped
        {"02/29/88", 6, '9', 1, "02/28/98"},  // so is a year tens that makes one
        {"01/25/88", 3, '3', 1, "01/31/88"},  // day tens 3: units 1
        {"04/25/88", 3, '3', 1, "04/30/88"},  // in a 30-day month: units 0
        {"01/31/88", 0, '1', 1, "11/30/88"},  // November has no 31st
        {"01/05/88", 4, '0', 0, "01/05/88"},  // day 00 refused
        {"01/15/88", 1, '0', 0, "01/15/88"},  // month 00 refused
        {"01/15/  ", 7, '0', 1, "01/15/ 0"}, {"01/15/0 ", 7, '0', 1, "01/15/00"},  // "00" is the year 2000
    };
    for (const Case& c : cases) {
        char t[9];
        // Nine bytes take the terminating zero along, which the string comparison below needs.
        std::memcpy(t, c.before, 9);
        EXPECT_EQ(apply_date_digit(t, c.pos, c.digit), c.accepted) << c.before << " @" << c.pos;
        EXPECT_STREQ(t, c.after) << c.before << " @" << c.pos;
    }
}

TEST_F(FieldBuffers, AllocationFailureIsFatalWithItsMessage) {
    start_headless("");
    // Static, because the handler captures nothing and can reach only a variable that outlives the
    // call.
    static int stopped_with = -1;
    // Takes the place of the normal fatal stop, so the test can go on and look at the code and the
    // screen.
    set_fatal_stop_handler([](int code) { stopped_with = code; });
    set_field_buffer_allocator([](unsigned) -> char* { return nullptr; });
    FieldSpec f = make_field('A', 8);
    EXPECT_EQ(allocate_fields(&f, 1), -1);
    // Both hooks are removed before the checks. Left in place, the null allocator would make the
    // next test's allocation fail.
    set_field_buffer_allocator(nullptr);
    set_fatal_stop_handler(nullptr);
    EXPECT_EQ(stopped_with, 1);
    EXPECT_NE(screen_row(24).find("Unable to allocate memory to data field."), std::string::npos);
    // Releasing must also work on a field whose allocation failed and which has no buffers to give
    // back.
    release_fields(&f, 1);
}

TEST_F(FieldBuffers, AllocatedEmptyAndReleased) {
    FieldSpec fields[2] = {make_field('A', 8), make_field('D', 9)};
    ASSERT_EQ(allocate_fields(fields, 2), 0);
    for (const FieldSpec& f : fields) {
        ASSERT_NE(f.initial, nullptr);
        ASSERT_NE(f.result, nullptr);
        // Every byte up to the width has to be zero, not just the first: text copied in without a
        // terminator depends on it.
        for (int i = 0; i < f.width; ++i) EXPECT_EQ(f.initial[i], '\0');
    }
    release_fields(fields, 2);
    // Null pointers after the release mark the fields as having no buffers. One pointer of each
    // field is checked, so both fields of the array must have been handled.
    EXPECT_EQ(fields[0].initial, nullptr);
    EXPECT_EQ(fields[1].result, nullptr);
}

}  // namespace
}  // namespace tw
