// Transaction records, numbers and money rules.
#include "portfolio/transactions.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "storage/block_file.h"
#include "storage/numbers.h"

namespace tw {

// Converts 64-byte transaction records to TransactionRecord values and back, and works out their
// numbers, amounts and returns. Decoding and encoding use the same byte offsets, so a change to
// one must be made in the other and in this table. Float prices are limited to the storable range
// and then written in the unit form, where the marker rule is applied. The doubled 0 in the table
// gives field 0 no bytes, so fields count from 1: field 4 covers bytes 4 to 11.
const int TRANSACTION_LAYOUT[TRANSACTION_FIELD_COUNT + 2] = {0,  0,  2,  3,  4,  12, 14, 18, 22, 26,
                                                             30, 32, 33, 37, 41, 45, 47, 49, 64};

void decode_transaction(const uint8_t bytes[TRANSACTION_RECORD_LENGTH], TransactionRecord& r) {
    // get_fixed4 clears the marker bytes as it reads: work on a copy.
    uint8_t b[TRANSACTION_RECORD_LENGTH];
    std::memcpy(b, bytes, sizeof b);
    r.trade_date = get_s16(b, 0);
    r.side = static_cast<char>(b[2]);
    r.open_close = static_cast<char>(b[3]);
    get_string_field(b, 4, 8, r.ticker);
    r.quantity = get_u16(b, 12);
    r.entry_price = get_fixed4(b, TRANSACTION_ENTRY_PRICE_OFFSET);
    r.amount = get_u32(b, 18);
    r.fees = get_u32(b, 22);
    r.total = get_u32(b, 26);
    r.link = get_u16(b, 30);
    r.status = static_cast<char>(b[32]);
    r.current_price = get_fixed4(b, TRANSACTION_CURRENT_PRICE_OFFSET);
    r.highest_price = get_fixed4(b, TRANSACTION_HIGHEST_PRICE_OFFSET);
    r.lowest_price = get_fixed4(b, TRANSACTION_LOWEST_PRICE_OFFSET);
    r.price_date = get_s16(b, TRANSACTION_PRICE_DATE_OFFSET);
}

namespace {

// Prices go into the marked fixed point only within its range (whole part 0 to 32767).
constexpr FixedUnits STORABLE_UNITS_MAX = 32767 * FIXED_UNITS_PER_ONE;

float storable_price(float price) {
    // The finite test comes first, so an infinite price becomes 0 like a NaN, while a finite 40000
    // becomes the limit 32767.
    if (!std::isfinite(price) || price < 0) return 0;
    return price > 32767.0f ? 32767.0f : price;
}

}  // namespace

void put_transaction_price(uint8_t bytes[TRANSACTION_RECORD_LENGTH], int offset, float price) {
    put_transaction_price_units(bytes, offset, fixed_units_of(storable_price(price)));
}

void put_transaction_price_units(uint8_t bytes[TRANSACTION_RECORD_LENGTH], int offset, FixedUnits units) {
    if (units < 0) units = 0;
    if (units > STORABLE_UNITS_MAX) units = STORABLE_UNITS_MAX;
    put_fixed4_units(bytes, offset, units);
    // 512 ten-thousandths lie here as low byte 0 and high byte 2, and become 1 and 2, which is
    // 513. A whole price has both bytes 0 and must stay so, hence the second test.
    if (bytes[offset + 2] == 0 && bytes[offset + 3] != 0) bytes[offset + 2] = 1;
}

FixedUnits transaction_price_units(const uint8_t bytes[TRANSACTION_RECORD_LENGTH], int offset) {
    return get_fixed4_units(bytes, offset);
}

void encode_transaction(const TransactionRecord& r, uint8_t bytes[TRANSACTION_RECORD_LENGTH]) {
    put_s16(bytes, 0, r.trade_date);
    bytes[2] = static_cast<uint8_t>(r.side);
    bytes[3] = static_cast<uint8_t>(r.open_close);
    char ticker[9] = {};
    std::snprintf(ticker, sizeof ticker, "%s", r.ticker);
    put_string_field(bytes, 4, ticker, 8);
    put_s16(bytes, 12, r.quantity & 0x7FFF);
    put_transaction_price(bytes, TRANSACTION_ENTRY_PRICE_OFFSET, r.entry_price);
    put_u32(bytes, 18, r.amount);
    put_u32(bytes, 22, r.fees);
    put_u32(bytes, 26, r.total);
    put_s16(bytes, 30, r.link & 0x7FFF);
    bytes[32] = static_cast<uint8_t>(r.status);
    put_transaction_price(bytes, TRANSACTION_CURRENT_PRICE_OFFSET, r.current_price);
    put_transaction_price(bytes, TRANSACTION_HIGHEST_PRICE_OFFSET, r.highest_price);
    put_transaction_price(bytes, TRANSACTION_LOWEST_PRICE_OFFSET, r.lowest_price);
    put_s16(bytes, TRANSACTION_PRICE_DATE_OFFSET, r.price_date);
}

int transaction_number_of(const std::string& key) {
    if (key.size() != 4) return 0;
    int n = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n >= FIRST_TRANSACTION_NUMBER ? n : 0;
}

std::string transaction_key(int number) { return std::to_string(number); }

int next_transaction_number(int last, const std::function<bool(int number)>& in_use) {
    // The range tests come before in_use, so a last number of 9999 or one below 999 goes straight
    // to the scan; 999, an account without transactions, tries 1000 first.
    if (last >= NO_TRANSACTION_NUMBER && last < LAST_TRANSACTION_NUMBER && !in_use(last + 1)) return last + 1;
    for (int n = FIRST_TRANSACTION_NUMBER; n <= LAST_TRANSACTION_NUMBER; ++n)
        if (!in_use(n)) return n;
    return 0;
}

float protect_fraction(const char* percent_text) {
    int n = 0;
    // Stops at the first non-digit or once n reaches 100000, so n cannot overflow: "12.5" gives
    // 0.12 and an empty text 0.
    for (const char* p = percent_text; *p >= '0' && *p <= '9' && n < 100000; ++p) n = n * 10 + (*p - '0');
    return static_cast<float>(n / 100.0);
}

int32_t parse_hundredths(const char* text) {
    int64_t n = 0;
    // The scale the digits still lack: "12.5" ends with n = 125 and m = 10, giving 1250; "7" ends
    // with 7 and 100, giving 700.
    int64_t m = 100;
    bool point = false;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        if (c == '.') {
            point = true;
        } else if (c >= '0' && c <= '9') {
            if (point) {
                if (m == 1) continue;  // digits after the second decimal
                m /= 10;
            }
            // Further digits are dropped once n reaches 10^11. That keeps n * m within 64 bits,
            // and the result is already past the 32-bit limit even with m = 1.
            if (n < 100000000000LL) n = n * 10 + (c - '0');
        }
    }
    const int64_t h = n * m;
    return h > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(h);
}

EntryAmounts compute_amounts(char side, double quantity, double price, double fees) {
    constexpr double LIMIT = 2147483647.0;
    EntryAmounts a;
    const double amount = std::trunc(quantity * price * 100 + 0.5);
    // Written as a negated comparison so that a NaN product is caught too.
    if (!(amount <= LIMIT) || amount < 0) {
        a.amount = a.total = OVERFLOW_AMOUNT;
        return a;
    }
    a.amount = static_cast<uint32_t>(amount);
    double f100 = std::trunc(fees * 100 + 0.5);
    if (!std::isfinite(f100) || f100 < 0) f100 = 0;
    // 100 at 12.50 with fees of 9.95 gives amount 125000 and fees 995: a buy totals 125995, a
    // short sale 124005.
    double total = side == 'S' ? (f100 > amount ? 0 : amount - f100) : amount + f100;
    a.total = total > LIMIT ? OVERFLOW_AMOUNT : static_cast<uint32_t>(total);
    return a;
}

PositionValue position_value(const TransactionRecord& r, DayNumber market_date) {
    PositionValue v;
    const double q = r.quantity;
    const double e = r.entry_price;
    const double p = r.current_price;
    // The division is done on integers, so cents are dropped: fees of 1995 hundredths count as 19.
    const double f = static_cast<double>(r.fees / 100);
    const double t = static_cast<double>(r.total / 100);
    double roi = 0;
    if (r.side == 'B') {
        const double value = q * p - f;
        v.profit = static_cast<float>(value - t);
        if (t > 0) roi = (value / t - 1) * 100;
    } else if (r.side == 'S') {
        const double proceeds = q * e;
        // Sold 100 at 10, now at 9, fees 10: 990 - 910 = 80. The base is the fees plus half the
        // proceeds, 510, so roi is about 15.7.
        const double profit = (proceeds - f) - (f + q * p);
        v.profit = static_cast<float>(profit);
        const double base = f + proceeds / 2;
        if (base > 0) roi = profit / base * 100;
    } else {
        return v;
    }
    v.roi = std::isfinite(roi) ? roi : 0;
    // Both end days count, so a position opened on the market date has 1 day. A roi of 10 over 40
    // days gives an aroi of 90; a trade date after the market date leaves it 0.
    const int days = market_date - r.trade_date + 1;
    if (days > 0) v.aroi = truncate_int(std::trunc(v.roi / days * 360));
    return v;
}

void format_return(double value, char* out) {
    const double rounded = std::isfinite(value) ? std::round(value) : 0;
    // Huge values are replaced before the cast, which is undefined outside the range of long long.
    const long long r = rounded >= 1e15 ? 999999LL : rounded <= -1e15 ? -99999LL : static_cast<long long>(rounded);
    std::string s = r >= 0 ? " " + std::to_string(r) : std::to_string(r);
    if (r > -10 && r < 10) s.insert(1, "0");
    if (s.size() > 6) s.resize(6);
    std::snprintf(out, 8, "%s", s.c_str());
}

}  // namespace tw
