#pragma once
// The transaction files of the portfolio manager: one keyed file pair per account of the
// account list ("<data path>PFT<code>.IDX" and ".DAT"), keyed by the transaction number
// as four-digit text ("1000" to "9999", so text order is number order), and the money
// rules of a transaction: amounts, the value of a position and its returns.
//
// Data record (64 bytes; the keyed file's fields 1 to 17):
//   offset size  field           encoding
//        0    2  trade_date      put_s16 / get_s16 (DayNumber, a trading day)
//        2    1  side            "B" buy (long) or "S" sell short
//        3    1  open_close      "O" open or "C" close (entries store "O")
//        4    8  ticker          text, NUL-filled
//       12    2  quantity        put_s16, read as unsigned 16-bit (1 to 32767)
//       14    4  entry_price     marked fixed point (put_fixed4 / get_fixed4); typed prices
//                                 go in as the exact ten-thousandths of their text
//       18    4  amount          u32 hundredths: quantity x entry_price
//       22    4  fees            u32 hundredths
//       26    4  total           u32 hundredths: amount + fees ("B"), amount - fees ("S")
//       30    2  link            put_s16, read as unsigned 16-bit (entries store 0)
//       32    1  status          "A" active
//       33    4  current_price   marked fixed point: latest close found by the update (its
//                                 stored ten-thousandths, as are those of 37 and 41)
//       37    4  highest_price   marked fixed point: highest close since the entry
//       41    4  lowest_price    marked fixed point: lowest close since the entry
//       45    2  price_date      put_s16 / get_s16 (DayNumber of current_price)
//       47    2  reserved        zero
//       49   15  reserved        zero
//
// Records are outside bytes: nothing decoded here is trusted to be in range, and every
// figure worked out from them avoids a division by zero and an overflow.
#include <cstdint>
#include <functional>
#include <string>

#include "storage/block_file.h"
#include "storage/calendar.h"
#include "storage/records.h"  // is_valid_account_code: the only codes that become file names

namespace tw {

constexpr int TRANSACTION_FIELD_COUNT = 17;
constexpr int TRANSACTION_RECORD_LENGTH = 64;
// The field offset table of the keyed file: field i occupies bytes off[i] to off[i+1]-1.
extern const int TRANSACTION_LAYOUT[TRANSACTION_FIELD_COUNT + 2];

constexpr int FIRST_TRANSACTION_NUMBER = 1000;
constexpr int LAST_TRANSACTION_NUMBER = 9999;
// The last number in use of an account without transactions.
constexpr int NO_TRANSACTION_NUMBER = FIRST_TRANSACTION_NUMBER - 1;
// Stands for an amount in hundredths too large to represent.
constexpr uint32_t OVERFLOW_AMOUNT = 999999999;

constexpr int TRANSACTION_PRICE_SIZE = 4;
constexpr int TRANSACTION_ENTRY_PRICE_OFFSET = 14;
// Byte offsets of the fields the portfolio update rewrites.
constexpr int TRANSACTION_CURRENT_PRICE_OFFSET = 33;
constexpr int TRANSACTION_HIGHEST_PRICE_OFFSET = 37;
constexpr int TRANSACTION_LOWEST_PRICE_OFFSET = 41;
constexpr int TRANSACTION_PRICE_DATE_OFFSET = 45;

struct TransactionRecord {
    DayNumber trade_date = 0;
    char side = 0;
    char open_close = 0;
    char ticker[9] = {};
    int quantity = 0;
    float entry_price = 0;
    uint32_t amount = 0;
    uint32_t fees = 0;
    uint32_t total = 0;
    int link = 0;
    char status = 0;
    float current_price = 0;
    float highest_price = 0;
    float lowest_price = 0;
    DayNumber price_date = 0;
};

// A price into a record image in the marked fixed point. Its reader takes a fraction
// whose low byte is zero (a multiple of 256 ten-thousandths, such as .0512) as no
// fraction at all, so such a fraction is written one ten-thousandth higher and reads
// back within 0.0001 of the price. Prices outside 0 to 32767 are stored as the nearest
// of those limits.
void put_transaction_price(uint8_t bytes[TRANSACTION_RECORD_LENGTH], int offset, float price);
// The same for a price given as a count of ten-thousandths (a typed text's or a price
// file's exact value), which a float above 2,048 could not carry: 4273.89 stays 4273
// and 8900.
void put_transaction_price_units(uint8_t bytes[TRANSACTION_RECORD_LENGTH], int offset, FixedUnits units);
// A price field as the count of ten-thousandths it holds (its float is what
// decode_transaction gives).
FixedUnits transaction_price_units(const uint8_t bytes[TRANSACTION_RECORD_LENGTH], int offset);

void decode_transaction(const uint8_t bytes[TRANSACTION_RECORD_LENGTH], TransactionRecord& record);
// Writes fields 1 to 15 into the record image; the reserved bytes 47 to 63 are left as
// they are (zero for a new record).
void encode_transaction(const TransactionRecord& record, uint8_t bytes[TRANSACTION_RECORD_LENGTH]);

// The transaction number a key text stands for: four digits 1000 to 9999, else 0.
int transaction_number_of(const std::string& key);
std::string transaction_key(int number);

// The number for a new transaction after `last` (the last number in use): last + 1 when
// that is a number and free, otherwise the lowest free number from 1000 on (a number
// after 9999 starts again there, and a transaction still stored is never replaced). 0
// when all 9000 numbers are in use.
int next_transaction_number(int last, const std::function<bool(int number)>& in_use);

// The stop-loss settings of the account chosen last, as fractions ("90" gives 0.9).
struct ProtectSettings {
    float principal_protect = 0;
    float profit_protect = 0;
    float protect_trigger = 0;
};
// A percent text of the account list as a fraction: its leading digits / 100.
float protect_fraction(const char* percent_text);

// Hundredths in a typed money text: digits count, "." marks the decimals (two at most
// are taken), anything else is skipped ("1,234.56" gives 123456). Saturates at the
// signed 32-bit range.
int32_t parse_hundredths(const char* text);

// Amount and total of an entry in hundredths: amount = quantity x price rounded, total
// amount + fees for a buy ('B'), amount - fees for a short sale (0 when the fees are
// larger); values beyond the signed 32-bit range are OVERFLOW_AMOUNT.
struct EntryAmounts {
    uint32_t amount = 0;
    uint32_t total = 0;
};
EntryAmounts compute_amounts(char side, double quantity, double price, double fees);

// Profit and returns of a position on the market date. roi is the return in percent, aroi
// the return per 360 days (truncated); both 0 where they cannot be worked out.
struct PositionValue {
    float profit = 0;
    double roi = 0;
    int aroi = 0;
};
PositionValue position_value(const TransactionRecord& record, DayNumber market_date);
// A return as shown: rounded half away from zero, a leading blank when not negative, a
// zero after the first character between -10 and 10 (" 05", "-05"), at most 6
// characters. `out` holds at least 8 bytes.
void format_return(double value, char* out);

}  // namespace tw
