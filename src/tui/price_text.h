#pragma once
// Price notation: prices as whole dollars and a reduced fraction of sixteenths
// ("12 3/8") or, in decimal notation, with two to four decimals ("12.50", "0.4673");
// typed prices read back with four error messages, the price entry field that checks
// fractions keystroke by keystroke, and the two decimal formats of money amounts.
//
// The notation is chosen once at start-up (install_price_notation, from the home's
// settings or the command line); every formatter and price field follows it. Fractions
// are the default.
#include <cstdint>
#include <string_view>

#include "storage/block_file.h"
#include "tui/fields.h"

namespace tw {

// Output buffers of the formatters: at least this many bytes.
constexpr int PRICE_TEXT_SIZE = 32;
// The price entry field shows 10 characters (an 11-byte buffer).
constexpr int PRICE_FIELD_WIDTH = 11;
// The columns of prices in reports and lists: as wide as the widest fraction text
// ("9999 15/16").
constexpr int PRICE_COLUMN_WIDTH = 10;

// Parse errors of parse_price.
constexpr int PRICE_INVALID_CHARACTER = 1;
constexpr int PRICE_INTEGER_TOO_LARGE = 2;
constexpr int PRICE_FRACTION_INCOMPLETE = 3;
constexpr int PRICE_FRACTION_INVALID = 4;
// Their messages (index = code; index 0 is empty).
extern const char* const PRICE_ERROR_MESSAGES[5];

enum class PriceNotation { fractions, decimal };
void install_price_notation(PriceNotation notation);
PriceNotation installed_price_notation();
// The setting's words: "fractions" and "decimal". False for any other text.
[[nodiscard]] bool parse_price_notation(std::string_view text, PriceNotation& notation);
const char* price_notation_name(PriceNotation notation);

// The price in the installed notation (0 gives an empty text in both).
void format_price(float price, char* out);
// The same for a column of `width` characters that fraction texts start on: a decimal
// text is right-aligned in it (so the points line up); a fraction text is as above.
void format_price_column(float price, int width, char* out);
// A price as stored, in ten-thousandths, in the installed notation: decimal texts are
// exact (two to four places), where the float of a price above 2,048 is not.
void format_price_units(FixedUnits units, char* out);
// Whole part, blank, reduced fraction of sixteenths (truncated to the sixteenth below);
// a zero whole part and a zero fraction are left out, so 0 gives an empty text.
void format_price_fraction(float price, char* out);
// Two decimals, three or four only when the price needs them: the fewest of two to four
// decimals that read back as the same float (12.50, 0.335, 0.4673), else four rounded.
// The whole part is written even when it is 0 ("0.335"); 0 gives an empty text.
void format_price_decimal(float price, char* out);
// The value with exactly two decimals ("12.50", "-1.50", "0.05").
void format_decimal(float value, char* out);
// An amount in hundredths as dollars with two decimals (1250 "12.50", 5 ".05", -50
// "-.50"), cut to max_length characters.
void format_hundredths(int32_t amount, int max_length, char* out);
// Reads a price typed as digits, optionally a blank and a fraction ("12 3/8", "3/4",
// "125"). Result: 0, or an error code, whose message is then shown centred on row 24 in
// the field edit pair. `price` is 0 on an error.
int parse_price(const char* text, float& price);
// The same without showing anything.
int parse_price_quiet(const char* text, float& price);
// What a price field does with decimals typed into it.
enum class PriceEntry {
    notation,       // fraction notation: turned into sixteenths; decimal notation: kept
    decimals_kept,  // kept as typed, up to four places, in either notation
};
// Decimals the price field takes when it keeps them.
constexpr int PRICE_ENTRY_DECIMALS = 4;
// Edits the field's initial text (at least PRICE_FIELD_WIDTH bytes) in place as a price
// entry at the field's position, with its help number and prompt. Where decimals are
// turned into sixteenths, a decimal entry of up to five characters becomes a fraction
// when the edit ends (12.25 -> "12 1/4"); where they are kept, up to four decimals are
// taken and stay in the text. A text that does not parse is emptied and editing goes on.
// Result: the price (0 for an empty text); `flag` and `key` receive the key that ended
// the edit.
float edit_price_field(FieldSpec& field, int& flag, int& key, PriceEntry entry = PriceEntry::notation);

// Errors of parse_price_text.
constexpr int PRICE_TEXT_ZERO_DENOMINATOR = 2;
constexpr int PRICE_TEXT_FRACTION_ABOVE_ONE = 3;
constexpr int PRICE_TEXT_MISPLACED_POINT = 4;
// Reads a price typed in decimals ("12.5") or as a whole part and a fraction ("12 3/8",
// "3/8"); other characters are skipped and anything after the blank of a whole part
// without a "/" is dropped ("12 3" is 12). Result 0 with the price, or an error code
// (a zero denominator, a fraction above one, a second point or a point in a fraction)
// with the price 0. Nothing is shown.
int parse_price_text(const char* text, double& price);

}  // namespace tw
