// Price notation: fraction texts of sixteenths, the decimal money formats, reading a
// typed price back, and the price entry field with its keystroke rules.
#include "tui/price_text.h"

#include <cmath>
#include <cstring>
#include <string>

#include "tui/colours.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace tw {

// parse_price uses the error code as the index, so the order must follow the PRICE_ codes; entry 0
// stands for no error.
const char* const PRICE_ERROR_MESSAGES[5] = {
    "",
    "Invalid character present in stock transaction.",
    "Integer portion of stock transaction too large.",
    "Fraction portion of stock transaction incomplete.",
    "Fraction portion of stock transaction is an invalid entry.",
};

namespace {

// Values read from files are outside bytes: whole parts beyond 32 bits (and NaN) are
// held at the limits instead of overflowing the integer conversion.
constexpr long double WHOLE_LIMIT = 2147483647.0L;

// The limits are the same on both sides, and NaN counts as 0. Callers test the range again before
// taking a fraction, since x minus a held whole part would be meaningless.
long long whole_part(long double x) {
    if (std::isnan(x)) return 0;
    if (x >= WHOLE_LIMIT) return static_cast<long long>(WHOLE_LIMIT);
    if (x <= -WHOLE_LIMIT) return -static_cast<long long>(WHOLE_LIMIT);
    return static_cast<long long>(x);  // toward zero
}

// The buffer must have room for limit characters and the closing zero. A longer text is cut at the
// right, not refused.
void copy_out(const std::string& s, char* out, std::size_t limit = PRICE_TEXT_SIZE - 1) {
    std::size_t n = s.size() < limit ? s.size() : limit;
    std::memcpy(out, s.data(), n);
    out[n] = '\0';
}

// Expects 0 to 99, so 5 gives ".05" and 75 gives ".75". A value of 100 would come out as three
// digits, which is why format_decimal carries first.
std::string two_decimals(long long h) {
    if (h == 0) return ".00";
    if (h <= 9) return ".0" + std::to_string(h);
    return "." + std::to_string(h);
}

// Reduces n sixteenths: the denominator halves while the numerator is even.
void reduce_sixteenths(int& n, int& d) {
    // For example 12/16 goes to 6/8 and then 3/4. A numerator of 0 leaves the denominator at 16,
    // and callers print a fraction only when n is above 0.
    d = 16;
    while (n > 0 && n % 2 == 0) {
        n /= 2;
        d /= 2;
    }
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The whole part and n sixteenths as fraction text.
std::string fraction_text(long long whole, int n) {
    int d = 16;
    reduce_sixteenths(n, d);
    std::string s = whole != 0 ? std::to_string(whole) : "";
    if (n > 0) {
        if (whole != 0) s += ' ';
        s += std::to_string(n) + "/" + std::to_string(d);
    }
    return s;
}

}  // namespace

namespace {
PriceNotation g_notation = PriceNotation::fractions;
}

void install_price_notation(PriceNotation notation) { g_notation = notation; }
PriceNotation installed_price_notation() { return g_notation; }

bool parse_price_notation(std::string_view text, PriceNotation& notation) {
    if (text == "fractions") notation = PriceNotation::fractions;
    else if (text == "decimal") notation = PriceNotation::decimal;
    else return false;
    return true;
}

const char* price_notation_name(PriceNotation notation) {
    return notation == PriceNotation::decimal ? "decimal" : "fractions";
}

void format_price(float price, char* out) {
    if (g_notation == PriceNotation::decimal) format_price_decimal(price, out);
    else format_price_fraction(price, out);
}

void format_price_column(float price, int width, char* out) {
    format_price(price, out);
    if (g_notation != PriceNotation::decimal) return;
    const int w = width < PRICE_TEXT_SIZE - 1 ? width : PRICE_TEXT_SIZE - 1;
    const int n = static_cast<int>(std::strlen(out));
    if (n >= w) return;
    std::memmove(out + (w - n), out, static_cast<size_t>(n) + 1);
    std::memset(out, ' ', static_cast<size_t>(w - n));
}

void format_price_decimal(float price, char* out) {
    const double x = price;
    if (!std::isfinite(x) || x == 0) {
        out[0] = '\0';
        return;
    }
    const bool negative = x < 0;
    double m = negative ? -x : x;
    if (m > static_cast<double>(WHOLE_LIMIT)) m = static_cast<double>(WHOLE_LIMIT);
    // The fewest places that give back the float; four when none does.
    int places = 2;
    long long scaled = 0;
    for (long long scale = 100;; scale *= 10, ++places) {
        scaled = std::llround(m * static_cast<double>(scale));
        const double back = static_cast<double>(scaled) / static_cast<double>(scale);
        if (places == 4 || static_cast<float>(negative ? -back : back) == price) break;
    }
    long long scale = 1;
    for (int i = 0; i < places; ++i) scale *= 10;
    std::string digits = std::to_string(scaled % scale);
    digits.insert(0, static_cast<size_t>(places) - digits.size(), '0');
    // A value no text gives back is shown to four places, without the zeros that say
    // nothing: 25.70701 reads 25.707, 2.50001 reads 2.50.
    while (digits.size() > 2 && digits.back() == '0') digits.pop_back();
    std::string s = std::to_string(scaled / scale) + "." + digits;
    if (negative) s = "-" + s;
    copy_out(s, out);
}

void format_price_units(FixedUnits units, char* out) {
    if (g_notation != PriceNotation::decimal) {
        // Sixteenths of the exact value, truncated as those of a float are.
        copy_out(
            fraction_text(units / FIXED_UNITS_PER_ONE, units % FIXED_UNITS_PER_ONE * 16 / FIXED_UNITS_PER_ONE),
            out);
        return;
    }
    if (units == 0) {
        out[0] = '\0';
        return;
    }
    const long long m = units < 0 ? -static_cast<long long>(units) : units;
    std::string digits = std::to_string(m % FIXED_UNITS_PER_ONE);
    digits.insert(0, 4 - digits.size(), '0');
    while (digits.size() > 2 && digits.back() == '0') digits.pop_back();
    copy_out((units < 0 ? "-" : "") + std::to_string(m / FIXED_UNITS_PER_ONE) + "." + digits, out);
}

void format_price_fraction(float price, char* out) {
    long double x = price;
    long long whole = whole_part(x);
    int n = 0;
    if (std::isfinite(x) && std::fabs(x) < WHOLE_LIMIT) {
        n = static_cast<int>((x - static_cast<long double>(whole)) * 10000.0L / 625.0L);
    }
    copy_out(fraction_text(whole, n), out);
}

// Works on the absolute value and puts the sign back at the end, so negative amounts round the
// same way as positive ones. A whole part of 0 is written, giving "0.50", unlike in
// format_hundredths.
void format_decimal(float value, char* out) {
    double v = value;
    bool negative = v < 0;
    if (negative) v = -v;
    long long whole = whole_part(v);
    long long h = 0;
    if (std::isfinite(v) && v < static_cast<double>(WHOLE_LIMIT)) {
        h = static_cast<long long>((v - static_cast<double>(whole) + 0.005) * 100);
    }
    // Rounding can fill up the whole: 2.996 gives 100 hundredths, which must become "3.00".
    if (h >= 100) {
        whole += 1;
        h = 0;
    }
    std::string s = std::to_string(whole) + two_decimals(h);
    if (negative) s = "-" + s;
    copy_out(s, out);
}

// The amount is in hundredths: 123456 gives "1234.56", 5 gives ".05" and -250 gives "-2.50". The
// buffer needs max_length + 1 bytes, or PRICE_TEXT_SIZE if that is less.
void format_hundredths(int32_t amount, int max_length, char* out) {
    std::size_t limit = max_length > 0 ? static_cast<std::size_t>(max_length) : 0;
    if (limit > PRICE_TEXT_SIZE - 1) limit = PRICE_TEXT_SIZE - 1;
    int64_t a = amount;
    int64_t whole = a / 100;
    std::string s = whole != 0 ? std::to_string(whole < 0 ? -whole : whole) : "";
    // When the whole digits alone do not fit, just the leading ones are written, without decimals
    // or sign.
    if (s.size() > limit) {
        copy_out(s, out, limit);
        return;
    }
    int64_t h = a - whole * 100;
    if (h < 0) h = -h;
    s += two_decimals(h);
    if (a < 0) s = "-" + s;
    copy_out(s, out, limit);
}

namespace {
// The largest whole part a typed price may have; where decimals are kept, a price as
// stored (up to 32767, what a day record holds) passes its field unchanged.
constexpr int64_t TYPED_WHOLE_MAX = 9999;
constexpr int64_t STORED_WHOLE_MAX = 32767;

int parse_fraction_text(const char* text, float& price, int64_t whole_max) {
    price = 0;
    constexpr int64_t CAP = 100000000;  // far beyond every limit; keeps the sum bounded
    int64_t acc = 0, whole = 0, numerator = 0;
    int stage = 1;
    for (const char* p = text ? text : ""; *p; ++p) {
        char c = *p;
        if (is_digit(c)) {
            acc = acc < CAP ? acc * 10 + (c - '0') : acc;
        } else if (c == ' ') {
            stage = 2;
            whole = acc;
            acc = 0;
        } else if (c == '/') {
            stage = 3;
            numerator = acc;
            acc = 0;
        } else {
            return PRICE_INVALID_CHARACTER;
        }
    }
    if (stage == 1) {
        if (acc > whole_max) return PRICE_INTEGER_TOO_LARGE;
        price = static_cast<float>(acc);
        return 0;
    }
    if (stage == 2) return PRICE_FRACTION_INCOMPLETE;
    int64_t denominator = acc;
    if (whole > whole_max) return PRICE_INTEGER_TOO_LARGE;
    bool valid = false;
    switch (numerator) {
        case 1: valid = denominator == 2 || denominator == 4 || denominator == 8 || denominator == 16; break;
        case 3: valid = denominator == 4 || denominator == 8 || denominator == 16; break;
        case 5:
        case 7: valid = denominator == 8 || denominator == 16; break;
        case 9:
        case 11:
        case 13:
        case 15: valid = denominator == 16; break;
        default: break;
    }
    if (!valid) return PRICE_FRACTION_INVALID;
    price = static_cast<float>(static_cast<double>(whole) +
                               static_cast<double>(numerator) / static_cast<double>(denominator));
    return 0;
}

}  // namespace

int parse_price_quiet(const char* text, float& price) { return parse_fraction_text(text, price, TYPED_WHOLE_MAX); }

namespace {
int shown(int error) {
    if (error != 0)
        show_prompt_line(PRICE_ERROR_MESSAGES[error], colour_scheme.field_edit.fg, colour_scheme.field_edit.bg);
    return error;
}
}  // namespace

int parse_price(const char* text, float& price) { return shown(parse_price_quiet(text, price)); }

namespace {

// The keystroke rules of the price entry field.
int price_rule(const FieldEditor& ed, char& ch) {
    // Returns 0 to refuse the character, 1 to take it and 2 when it also completes the fraction.
    // It looks at the text around the cursor as it is typed; the full check is left to parse_price
    // after the edit.
    if (!is_digit(ch) && ch != ' ' && ch != '.' && ch != '/') return 0;
    int p = ed.pos;
    const char* t = ed.text;
    // A character typed at position 0 in overwrite mode replaces the whole text.
    bool fresh = p == 0 && !ed.insert;
    auto holds = [&](char c) { return !fresh && std::memchr(t, c, ed.len) != nullptr; };
    // These are the characters just before the cursor, not the last ones of the text, and they are
    // zero where there is none.
    char b1 = p >= 1 ? t[p - 1] : '\0';
    char b2 = p >= 2 ? t[p - 2] : '\0';
    if (ch == ' ') return p == 0 || holds(' ') || holds('.') ? 0 : 1;
    if (ch == '/') {
        if (p == 0 || holds('/') || holds('.')) return 0;
        // Picks up the one or two digits before the slash: "12 3" gives "3" and "1 11" gives "11".
        // A plain "12" is refused, as it is not in the list of odd numerators.
        char numerator[3] = {b1, '\0', '\0'};
        if (p != 1 && b2 != ' ') {
            numerator[0] = b2;
            numerator[1] = b1;
        }
        return std::strstr("1 3 5 7 9 11 13 15", numerator) ? 1 : 0;
    }
    if (ch == '.') return holds('/') || holds('.') || holds(' ') ? 0 : 1;
    // A digit.
    int verdict = 1;
    if (b1 == ' ' && !std::strchr("13579", ch)) return 0;
    if (b1 == '/') {
        const char* allowed = nullptr;
        if (b2 == '1') allowed = "1248";
        else if (b2 == '3') allowed = "148";
        else if (b2 == '5' || b2 == '7') allowed = "18";
        if (allowed) {
            if (!std::strchr(allowed, ch)) return 0;
            // A 1 can only be the start of 16, so the fraction is still open after it.
            if (ch != '1') verdict = 2;  // the fraction is complete
        }
    }
    // Without a point, a digit is refused from position 4 on when two digits stand before it. That
    // stops a fifth whole digit after "1234" and a third numerator digit after "1 15".
    if (is_digit(b1) && p >= 4 && is_digit(b2) && !holds('.')) return 0;
    if (b1 == '1' && b2 == ' ' && !std::strchr("1356", ch)) return 0;
    if (b1 == '1' && b2 == '/' && ch != '6') return 0;
    return verdict;
}

// Where decimals are kept: the fraction rules, and at most four digits after the point.
int decimal_price_rule(const FieldEditor& ed, char& ch) {
    const int verdict = price_rule(ed, ch);
    if (verdict == 0 || !is_digit(ch) || (ed.pos == 0 && !ed.insert)) return verdict;
    const char* dot = static_cast<const char*>(std::memchr(ed.text, '.', ed.len));
    if (!dot || ed.pos <= dot - ed.text) return verdict;
    int decimals = 0;
    for (const char* c = dot + 1; c < ed.text + ed.len && is_digit(*c); ++c) ++decimals;
    // Overwriting a decimal keeps the count; anything else adds one.
    const bool overwrites = !ed.insert && ed.pos < ed.len;
    return !overwrites && decimals >= PRICE_ENTRY_DECIMALS ? 0 : verdict;
}

// A text with decimals where they are kept: digits, one point, digits. The price, or an
// error code of parse_price (a whole part above whole_max is error 2).
int parse_price_decimals(const char* text, float& price, int64_t whole_max) {
    price = 0;
    const char* dot = std::strchr(text, '.');
    long long whole = 0;
    for (const char* c = text; c < dot; ++c) {
        if (!is_digit(*c)) return PRICE_INVALID_CHARACTER;
        whole = whole < 100000 ? whole * 10 + (*c - '0') : whole;
    }
    for (const char* c = dot + 1; *c; ++c)
        if (!is_digit(*c)) return PRICE_INVALID_CHARACTER;
    if (whole > whole_max) return PRICE_INTEGER_TOO_LARGE;
    double value = 0;
    if (parse_price_text(text, value) != 0) return PRICE_INVALID_CHARACTER;
    price = static_cast<float>(value);
    return 0;
}

// A decimal entry becomes a fraction of sixteenths; texts of six or more characters,
// and decimals below a sixteenth, just lose their decimals.
void convert_decimals(FieldEditor& ed) {
    // Must run before parse_price, which refuses a point. "12.7" has 7 * 16 / 10 = 11 sixteenths
    // and becomes "12 11/16"; ".25" becomes "1/4" with no blank in front; "12.05" gives 0
    // sixteenths and becomes "12".
    const char* dot = static_cast<const char*>(std::memchr(ed.text, '.', ed.len));
    if (!dot) return;
    int at = static_cast<int>(dot - ed.text);
    std::string whole(ed.text, at);
    int n = 0;
    if (ed.len < 6) {
        long scale = 1, digits = 0;
        for (int i = at + 1; i < ed.len && is_digit(ed.text[i]); ++i) {
            digits = digits * 10 + (ed.text[i] - '0');
            scale *= 10;
        }
        n = static_cast<int>(digits * 16 / scale);
    }
    std::string s = whole;
    if (n > 0) {
        int d = 16;
        reduce_sixteenths(n, d);
        if (!whole.empty()) s += ' ';
        s += std::to_string(n) + "/" + std::to_string(d);
    }
    // The new text may be longer than the old one, as "5.5" turns into "5 1/2". It is held to
    // width - 1 characters so that a closing zero remains, and ed.len must follow it.
    std::memset(ed.text, 0, ed.width);
    std::size_t keep = s.size() < static_cast<std::size_t>(ed.width - 1) ? s.size() : ed.width - 1;
    std::memcpy(ed.text, s.data(), keep);
    ed.len = static_cast<int>(keep);
}

}  // namespace

float edit_price_field(FieldSpec& field, int& flag, int& key, PriceEntry entry) {
    const bool keep_decimals = entry == PriceEntry::decimals_kept || g_notation == PriceNotation::decimal;
    FieldEditor ed;
    ed.replace_at_start = true;
    ed.use_template = false;
    ed.rule = keep_decimals ? decimal_price_rule : price_rule;
    flag = 0;
    key = KEY_ESC;
    // The price field has no type of its own; "P" keeps the word moves off (Ctrl-Left
    // and Ctrl-Right act as Home and End).
    if (field_editor_open(ed, field, 'P', PRICE_FIELD_WIDTH, field.initial) != 0) return 0;
    float price = 0;
    for (;;) {
        flag = field_editor_run(ed, key);
        const bool decimals = keep_decimals && std::memchr(ed.text, '.', ed.len) != nullptr;
        if (!keep_decimals) convert_decimals(ed);
        price = 0;
        // Where decimals are kept, the field takes back a stored price as shown (whole
        // parts above 9999 too: the keys typed stay within four digits).
        const int64_t whole_max = keep_decimals ? STORED_WHOLE_MAX : TYPED_WHOLE_MAX;
        const int error = ed.len == 0 ? 0
                          : decimals  ? shown(parse_price_decimals(ed.text, price, whole_max))
                                      : shown(parse_fraction_text(ed.text, price, whole_max));
        if (error != 0) {
            // The message stays on row 24; the field starts again empty.
            beep();
            field_editor_clear(ed);
            continue;
        }
        break;
    }
    const ColourPair& pair = colour_scheme.field_display;
    set_cursor(field.row, field.column);
    put_cells(PRICE_FIELD_WIDTH - 1, ' ', pair.fg, pair.bg);
    write_at(field.row, field.column, pair.fg, pair.bg, ed.text);
    if (field.initial) {
        int size = field.width > 0 ? field.width : PRICE_FIELD_WIDTH;
        std::memset(field.initial, 0, size);
        std::memcpy(field.initial, ed.text, ed.len < size ? ed.len : size - 1);
    }
    field_editor_close(ed);
    clear_prompt_line();
    set_cursor_shape(1, is_monochrome_display() ? 12 : 6, is_monochrome_display() ? 13 : 7);
    return price;
}

// More lenient than parse_price_quiet: it reads decimals, takes denominators other than powers of
// two and skips characters it does not know. A null or empty text gives 0, and errors leave price
// at 0.
int parse_price_text(const char* text, double& price) {
    // States: 1 digits, 2 after the blank of a whole part, 3 after "/", 4 after ".",
    // 5 a text that cannot be read.
    double a = 0, w = 0, u = 0, f = 0, s = 1;
    int state = 1;
    for (const char* p = text; p && *p && state != 5; ++p) {
        const char c = *p;
        if (c == ' ') {
            if (state == 1) {
                state = 2;
                w = a;
                a = 0;
            }
        } else if (c == '.') {
            // A point is accepted only while the first number is being read, so "1 2.5" and
            // "1.2.3" both end in state 5.
            state = state == 1 ? 4 : 5;
        } else if (c == '/') {
            if (state == 4) {
                state = 5;
            } else {
                state = 3;
                u = a;
                a = 0;
            }
        } else if (c >= '0' && c <= '9') {
            if (state == 4) {
                s *= 10;
                // The scale grows with each digit: for "12.75" f becomes 7 / 10 and then gains 5 /
                // 100.
                f += (c - '0') / s;
            } else {
                a = a * 10 + (c - '0');
            }
        }
    }
    price = 0;
    switch (state) {
        case 1: price = a; return 0;
        // Digits after the blank are ignored if no slash follows, so "12 3" reads as 12.
        case 2: price = w; return 0;
        case 3: {
            // Also catches a slash with nothing after it, as in "3/".
            if (a == 0) return PRICE_TEXT_ZERO_DENOMINATOR;
            const double g = u / a;
            // Exactly one is still allowed, so "2 4/4" reads as 3, while "5/4" is refused.
            if (g > 1) return PRICE_TEXT_FRACTION_ABOVE_ONE;
            price = w + g;
            return 0;
        }
        case 4: price = a + f; return 0;
        default: return PRICE_TEXT_MISPLACED_POINT;
    }
}

}  // namespace tw
