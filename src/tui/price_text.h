#pragma once
// Price notation: prices as whole dollars and a reduced fraction of sixteenths
// ("12 3/8"), typed prices read back with four error messages, the price entry field
// that checks fractions keystroke by keystroke, and the two decimal formats of money
// amounts.
#include <cstdint>

#include "tui/fields.h"

namespace tw {

// Output buffers of the formatters: at least this many bytes.
constexpr int PRICE_TEXT_SIZE = 32;
// The price entry field shows 10 characters (an 11-byte buffer).
constexpr int PRICE_FIELD_WIDTH = 11;

// Parse errors of parse_price.
constexpr int PRICE_INVALID_CHARACTER = 1;
constexpr int PRICE_INTEGER_TOO_LARGE = 2;
constexpr int PRICE_FRACTION_INCOMPLETE = 3;
constexpr int PRICE_FRACTION_INVALID = 4;
// Their messages (index = code; index 0 is empty).
extern const char* const PRICE_ERROR_MESSAGES[5];

// Whole part, blank, reduced fraction of sixteenths (truncated to the sixteenth below);
// a zero whole part and a zero fraction are left out, so 0 gives an empty text.
void format_price(float price, char* out);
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
// Edits the field's initial text (at least PRICE_FIELD_WIDTH bytes) in place as a price
// entry at the field's position, with its help number and prompt. A decimal entry of up
// to five characters becomes a fraction when the edit ends (12.25 -> "12 1/4"); a text
// that does not parse is emptied and editing goes on. Result: the price (0 for an empty
// text); `flag` and `key` receive the key that ended the edit.
float edit_price_field(FieldSpec& field, int& flag, int& key);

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
