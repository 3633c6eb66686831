/*
 * Checks the conversion between prices and text both ways, in sixteenths and in decimals, and the
 * field in which a price is typed. Most tests walk a table: a row's input goes through one
 * function, and the text, price or error code that comes back is compared with the rest of the
 * row. The field cases go through check_entry, which starts a headless screen with scripted keys,
 * runs the edit and then compares buffer, screen, ending key and beeps. The notation is shared
 * state, so the tests change it only through a NotationScope.
 */
#include "tui/price_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "platform/clock.h"
#include "platform/platform.h"
#include "support/headless_screen.h"
#include "support/price_notation_scope.h"
#include "tui/colours.h"
#include "tui/screen.h"

namespace tw {
namespace {

using testing::screen_from;
using testing::screen_row;
using testing::start_headless;

// Both fixtures are empty: set-up and clean-up come from the shared base, and the two names only
// split the tests into suites that can be filtered apart.
class PriceText : public testing::HostClockAfterEach {};
class PriceEntryField : public testing::HostClockAfterEach {};

// The fraction is cut to a sixteenth, not rounded, and then reduced. 12.3 is 196.8 sixteenths, cut
// to 196, which is 12 4/16 and prints as "12 1/4"; rounding would give "12 5/16". Zero and NaN
// print as empty text, and 1e30 is held at the largest 32-bit integer with no fraction.
TEST_F(PriceText, FormatPriceInSixteenths) {
    struct Case {
        float price;
        const char* text;
    } cases[] = {
        {12.375f, "12 3/8"},
        {0.5f, "1/2"},
        {12.0f, "12"},
        {0.0f, ""},
        {12.3f, "12 1/4"},
        {0.0625f, "1/16"},
        {9999.9375f, "9999 15/16"},
        {7.75f, "7 3/4"},
        {0.03f, ""},  // below a sixteenth
        {std::numeric_limits<float>::quiet_NaN(), ""},
        {1e30f, "2147483647"},  // outside bytes never overflow the conversion
    };
    for (const Case& c : cases) {
        char out[PRICE_TEXT_SIZE];
        format_price(c.price, out);
        EXPECT_STREQ(out, c.text) << c.price;
    }
}

// format_decimal rounds to two places, so 3.999 becomes "4.00" while 99.994 stays "99.99".
TEST_F(PriceText, DecimalFormats) {
    struct Case {
        float value;
        const char* text;
    } decimals[] = {{12.5f, "12.50"}, {3.999f, "4.00"}, {0.05f, "0.05"},
                    {-1.5f, "-1.50"}, {0.0f, "0.00"},   {99.994f, "99.99"}};
    for (const Case& c : decimals) {
        char out[PRICE_TEXT_SIZE];
        format_decimal(c.value, out);
        EXPECT_STREQ(out, c.text) << c.value;
    }
    // The amount is a whole number of hundredths, and max limits the characters kept from the
    // left: 123456 is "1234.56", which becomes "1234.5" at 6 and "1234" at 4. No zero is put
    // before the point, so 5 gives ".05". INT32_MIN is listed because its magnitude does not fit
    // in an int32_t.
    struct Hundredths {
        int32_t amount;
        int max;
        const char* text;
    } hundredths[] = {{1250, 10, "12.50"},   {5, 10, ".05"},    {100, 10, "1.00"},
                      {-150, 10, "-1.50"},   {-50, 10, "-.50"}, {123456, 4, "1234"},
                      {123456, 6, "1234.5"}, {0, 10, ".00"},    {INT32_MIN, 20, "-21474836.48"}};
    for (const Hundredths& c : hundredths) {
        char out[PRICE_TEXT_SIZE];
        format_hundredths(c.amount, c.max, out);
        EXPECT_STREQ(out, c.text) << c.amount;
    }
}

// Code 1 answers a decimal point, 2 a whole part of more than four digits, 3 a blank with no
// fraction after it, and 4 a fraction that is not in lowest terms or is above one, such as 2/4 or
// 9/8. Empty text is no error and gives 0. The twenty-digit row must end as code 2 and not wrap
// round to some small number.
TEST_F(PriceText, ParsePriceAndItsErrors) {
    struct Case {
        const char* text;
        int error;
        float price;
    } cases[] = {
        {"12 3/8", 0, 12.375f}, {"3/4", 0, 0.75f}, {"125", 0, 125.0f}, {"12 2/4", 4, 0},
        {"12 ", 3, 0},          {"12.5", 1, 0},    {"10000", 2, 0},    {"9999 15/16", 0, 9999.9375f},
        {"10000 1/2", 2, 0},    {"1 9/8", 4, 0},   {"", 0, 0},         {"99999999999999999999", 2, 0},
    };
    for (const Case& c : cases) {
        // Starting from -1 shows that the parser writes the price on failure too, where 0 is
        // expected.
        float price = -1;
        EXPECT_EQ(parse_price_quiet(c.text, price), c.error) << c.text;
        EXPECT_EQ(price, c.price) << c.text;
    }
}

TEST_F(PriceText, ParseErrorShownOnThePromptLine) {
    // The screen has to be running first, because parse_price, unlike parse_price_quiet, writes
    // its message there.
    start_headless("");
    float price;
    EXPECT_EQ(parse_price("12 2/4", price), 4);
    EXPECT_NE(screen_row(24).find("Fraction portion of stock transaction is an invalid entry."),
              std::string::npos);
}

// The flag is 1 when the ending key is an extended one such as <Up>, and 0 for a plain character.
// The key may be the last character typed: "12 1/2" ends by itself, so its key is '2'.
struct EntryCase {
    const char* name;
    const char* keys;
    const char* text;  // left in the field's initial buffer
    float price;
    int flag;
    int key;
    int beeps;
};

// Types the case's keys into a price field at row 10, column 30 and checks the price, the
// text it left, the key that ended it and the beeps.
void check_entry(const EntryCase& c, PriceEntry entry = PriceEntry::notation) {
    start_headless(c.keys);
    FieldSpec f;
    f.row = 10;
    f.column = 30;
    f.width = PRICE_FIELD_WIDTH;
    f.prompt = "Enter price.";
    // This call supplies the buffer behind f.initial, so it must come before the edit, and
    // release_fields must follow the last look at that buffer.
    allocate_fields(&f, 1);
    // Only the difference from this count is compared, so beeps made before the edit do not
    // matter.
    int before = platform_beep_count();
    int flag = -1, key = -1;
    float price = edit_price_field(f, flag, key, entry);
    // The floats are compared exactly: a typed decimal has to give the same float as the literal
    // in the table.
    EXPECT_EQ(price, c.price);
    EXPECT_STREQ(f.initial, c.text);
    EXPECT_EQ(flag, c.flag);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(platform_beep_count() - before, c.beeps);
    // The screen must agree with the buffer. When "12.375" turns into "12", the typed ".375" has
    // to disappear from the display as well.
    EXPECT_EQ(screen_from(10, 30), c.text);
    release_fields(&f, 1);
}

// Decimals typed here are turned into sixteenths when the field is left: 12.25 becomes "12 1/4",
// but "12.375" has six characters and keeps only its 12. A refused character costs one beep and is
// not stored, so "12345" leaves "1234". A finished 1/2 or 3/4 ends the edit without Enter, whereas
// 1/16 still takes one unless the ten-character field is full, as with "9999 15/16".
TEST_F(PriceEntryField, KeystrokeRulesAndConversion) {
    const EntryCase cases[] = {
        {"whole number", "125<Enter>", "125", 125, 0, KEY_ENTER, 0},
        {"decimal to quarter", "12.25<Enter>", "12 1/4", 12.25f, 0, KEY_ENTER, 0},
        {"decimal alone", ".375<Enter>", "3/8", 0.375f, 0, KEY_ENTER, 0},
        {"six characters lose the decimals", "12.375<Enter>", "12", 12, 0, KEY_ENTER, 0},
        {"decimals below a sixteenth", "12.01<Enter>", "12", 12, 0, KEY_ENTER, 0},
        {"half ends the edit", "12 1/2", "12 1/2", 12.5f, 0, '2', 0},
        {"sixteenth waits for the 6", "12 1/16<Enter>", "12 1/16", 12.0625f, 0, KEY_ENTER, 0},
        {"largest price fills the field", "9999 15/16", "9999 15/16", 9999.9375f, 0, '6', 0},
        {"even numerator after a blank", "12 2<Esc><Esc>", "", 0, 0, KEY_ESC, 2},
        {"12 is no numerator", "12/<Enter>", "12", 12, 0, KEY_ENTER, 1},
        {"five whole digits", "12345<Enter>", "1234", 1234, 0, KEY_ENTER, 1},
        {"letters refused", "1a<Enter>", "1", 1, 0, KEY_ENTER, 1},
        {"three eighths only", "3/2<Esc><Esc>", "", 0, 0, KEY_ESC, 2},
        {"second blank refused", "1  3/4", "1 3/4", 1.75f, 0, '4', 1},
        {"point after a blank refused", "1 .<Esc><Esc>", "", 0, 0, KEY_ESC, 2},
        {"empty field leaves with any key", "<Up>", "", 0, 1, KEY_UP, 0},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        check_entry(c);
    }
}

using testing::NotationScope;

// The text uses the fewest places, from two to four, that read back as the same float. 4273.89f is
// really about 4273.89014, which four places would show as 4273.8901, but "4273.89" already gives
// that float back and is preferred.
TEST_F(PriceText, DecimalNotationShowsTwoToFourPlaces) {
    const struct {
        float price;
        const char* text;
        const char* column;  // right-aligned in the 10 characters of a price column
    } cases[] = {
        {12.5f, "12.50", "     12.50"},
        {0.335f, "0.335", "     0.335"},
        {0.4673f, "0.4673", "    0.4673"},
        {1234.0001f, "1234.0001", " 1234.0001"},
        {4273.89f, "4273.89", "   4273.89"},
        {37.72f, "37.72", "     37.72"},
        {12.375f, "12.375", "    12.375"},
        {8192.125f, "8192.125", "  8192.125"},
        {1.0f / 3, "0.3333", "    0.3333"},
        {-1.5f, "-1.50", "     -1.50"},
        {0.0f, "", "          "},
        {std::numeric_limits<float>::quiet_NaN(), "", "          "},
        {123456.78f, "123456.78", " 123456.78"},
        // Computed values no text gives back: four places, less the zeros at the end.
        {25.707012f, "25.707", "    25.707"},
        {2.50001f, "2.50", "      2.50"},
        {-6.02301f, "-6.023", "    -6.023"},
    };
    char out[PRICE_TEXT_SIZE];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        format_price_decimal(c.price, out);
        EXPECT_STREQ(out, c.text);
        {
            // The block limits decimal notation to these checks; the column check further down
            // needs fractions in force again.
            NotationScope decimal(PriceNotation::decimal);
            format_price(c.price, out);
            EXPECT_STREQ(out, c.text);
            // The column is padded on the left, so "12.50" gets five blanks before it. Zero and
            // NaN give ten blanks here, not an empty string.
            format_price_column(c.price, PRICE_COLUMN_WIDTH, out);
            EXPECT_STREQ(out, c.column);
        }
        // Fraction notation: the column is the fraction text as it always was.
        char fraction[PRICE_TEXT_SIZE];
        format_price_fraction(c.price, fraction);
        format_price_column(c.price, PRICE_COLUMN_WIDTH, out);
        EXPECT_STREQ(out, fraction);
    }
    // From the stored ten-thousandths, exact where the float is not (9999.9999 is the
    // float 10000): the screens that show a stored day use these.
    const struct {
        FixedUnits units;
        const char* decimal;
        const char* fraction;
    } stored[] = {
        {99999999, "9999.9999", "9999 15/16"},
        {42738900, "4273.89", "4273 7/8"},
        {42738901, "4273.8901", "4273 7/8"},
        {3350, "0.335", "5/16"},
        {125000, "12.50", "12 1/2"},
        {0, "", ""},
        {-15000, "-1.50", "-1"},
    };
    // Fractions are cut here as well: 3350 is 0.335, or 5.36 sixteenths, shown as "5/16". The last
    // row fixes the text for -1.5 as "-1", without a fraction.
    for (const auto& c : stored) {
        format_price_units(c.units, out);
        EXPECT_STREQ(out, c.fraction) << c.units;
        // Declared after the fraction check and ended with the loop body, so the next row starts
        // in fractions again.
        NotationScope decimal(PriceNotation::decimal);
        format_price_units(c.units, out);
        EXPECT_STREQ(out, c.decimal) << c.units;
    }
    // Names are matched by case, and empty text is refused. Before each accepted name n holds the
    // other notation, so a parse that succeeded without storing anything would show.
    PriceNotation n = PriceNotation::fractions;
    EXPECT_TRUE(parse_price_notation("decimal", n));
    EXPECT_EQ(n, PriceNotation::decimal);
    EXPECT_TRUE(parse_price_notation(price_notation_name(PriceNotation::fractions), n));
    EXPECT_EQ(n, PriceNotation::fractions);
    EXPECT_FALSE(parse_price_notation("Decimal", n));
    EXPECT_FALSE(parse_price_notation("", n));
}

// With decimals kept, the text stays as typed, so ".335" gains no leading zero. A refused
// character does not stop the typing: in "12345.5" the 5 after 1234 beeps, then the point and the
// last 5 are taken, leaving "1234.5". The float nearest 9999.9999 is 10000, so in that row only
// the text still holds the typed value.
TEST_F(PriceEntryField, DecimalsKeptAsTyped) {
    const EntryCase cases[] = {
        {"three places", "12.375<Enter>", "12.375", 12.375f, 0, KEY_ENTER, 0},
        {"four places", "0.4673<Enter>", "0.4673", 0.4673f, 0, KEY_ENTER, 0},
        {"a fifth place refused", "12.34567<Enter>", "12.3456", 12.3456f, 0, KEY_ENTER, 1},
        {"point first", ".335<Enter>", ".335", 0.335f, 0, KEY_ENTER, 0},
        {"largest price", "9999.9999<Enter>", "9999.9999", 9999.9999f, 0, KEY_ENTER, 0},
        {"five whole digits refused", "12345.5<Enter>", "1234.5", 1234.5f, 0, KEY_ENTER, 1},
        {"fractions still taken", "12 3/8", "12 3/8", 12.375f, 0, '8', 0},
        {"second point refused", "1.2.5<Enter>", "1.25", 1.25f, 0, KEY_ENTER, 1},
    };
    for (PriceNotation notation : {PriceNotation::fractions, PriceNotation::decimal}) {
        // The scope has to outlive check_entry, because the edit runs under the notation set here.
        NotationScope scope(notation);
        for (const EntryCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in " + price_notation_name(notation));
            // Fraction notation keeps decimals where the caller asks; decimal notation always.
            check_entry(c, notation == PriceNotation::decimal ? PriceEntry::notation : PriceEntry::decimals_kept);
        }
    }
}

TEST_F(PriceEntryField, TypingAtStartReplacesTheOldPrice) {
    start_headless("7<Enter>");
    FieldSpec f;
    f.row = 10;
    f.column = 30;
    f.width = PRICE_FIELD_WIDTH;
    allocate_fields(&f, 1);
    // The old price can be copied in only after allocate_fields has provided the buffer. The first
    // key typed then replaces all of it: 7 must give "7", not "712 3/8".
    std::strcpy(f.initial, "12 3/8");
    int flag, key;
    EXPECT_EQ(edit_price_field(f, flag, key), 7);
    EXPECT_STREQ(f.initial, "7");
    release_fields(&f, 1);
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

// This parser is more lenient than parse_price_quiet: it takes "12.5", and in "$1x2" it skips the
// other characters and joins the digits to 12. A point is refused when it comes twice or stands in
// a numerator. On an error the price is set to 0.
TEST(ParsePriceText, DecimalsAndFractions) {
    struct Case {
        const char* text;
        double price;
        int error;
    };
    const Case cases[] = {
        {"12 3/8", 12.375, 0},
        {"3/8", 0.375, 0},
        {"12.5", 12.5, 0},
        {"125", 125, 0},
        {"", 0, 0},
        {"12 3", 12, 0},    // a whole part and digits without "/": the whole part
        {"12 8/8", 13, 0},  // a fraction of exactly one is taken
        {"$1x2", 12, 0},    // other characters are skipped
        {"12 8/0", 0, PRICE_TEXT_ZERO_DENOMINATOR},
        {"12 9/8", 0, PRICE_TEXT_FRACTION_ABOVE_ONE},
        {"12.5.1", 0, PRICE_TEXT_MISPLACED_POINT},
        {"1.5/2", 0, PRICE_TEXT_MISPLACED_POINT},
    };
    for (const Case& c : cases) {
        double price = -1;
        EXPECT_EQ(parse_price_text(c.text, price), c.error) << c.text;
        EXPECT_DOUBLE_EQ(price, c.price) << c.text;
    }
}

}  // namespace
}  // namespace tw
