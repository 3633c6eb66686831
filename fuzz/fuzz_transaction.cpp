// fuzz-libs: tw_portfolio tw_reports tw_tui tw_storage tw_platform
// fuzz-max-len: 256
// Transaction records from untrusted bytes: the input is cut into 64-byte records (the
// first three bytes also give percent texts of an account); each record is decoded, its
// stop loss, value and returns worked out and made into the texts of a list row, and
// encoded again; the input as text goes through the money parsers. Nothing may crash,
// divide by zero or run past a buffer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "portfolio/transaction_texts.h"
#include "portfolio/transactions.h"

extern "C" size_t tw_fuzz_seed(int index, std::vector<uint8_t>* out) {
    if (index > 0) return 0;
    tw::TransactionRecord r;
    r.trade_date = 3000;
    r.side = 'B';
    r.open_close = 'O';
    std::strcpy(r.ticker, "XYZ");
    r.quantity = 100;
    r.entry_price = 12.375f;
    r.amount = 123750;
    r.fees = 2550;
    r.total = 126300;
    r.status = 'A';
    r.current_price = 15;
    r.highest_price = 16;
    r.lowest_price = 11;
    r.price_date = 3050;
    uint8_t bytes[tw::TRANSACTION_RECORD_LENGTH] = {};
    tw::encode_transaction(r, bytes);
    out->assign(bytes, bytes + sizeof bytes);
    r.side = 'S';
    tw::encode_transaction(r, bytes);
    out->insert(out->end(), bytes, bytes + sizeof bytes);
    return out->size();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char percent[3][4] = {};
    for (size_t i = 0; i < 3 && i < size; ++i) std::snprintf(percent[i], sizeof percent[i], "%u", data[i] % 100u);
    tw::ProtectSettings settings;
    settings.principal_protect = tw::protect_fraction(percent[0]);
    settings.profit_protect = tw::protect_fraction(percent[1]);
    settings.protect_trigger = tw::protect_fraction(percent[2]);
    for (size_t at = 0; at + tw::TRANSACTION_RECORD_LENGTH <= size; at += tw::TRANSACTION_RECORD_LENGTH) {
        uint8_t bytes[tw::TRANSACTION_RECORD_LENGTH];
        std::memcpy(bytes, data + at, sizeof bytes);
        tw::TransactionRecord r;
        tw::decode_transaction(bytes, r);
        const tw::DayNumber market = static_cast<tw::DayNumber>(r.price_date);
        const tw::TransactionTexts t = tw::transaction_texts(r, settings, market);
        if (std::strlen(t.roi) > 6 || std::strlen(t.aroi) > 6 || std::strlen(t.total) > 10) std::abort();
        tw::encode_transaction(r, bytes);
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int32_t hundredths = tw::parse_hundredths(text.c_str());
    if (hundredths < 0) std::abort();
    const tw::EntryAmounts a = tw::compute_amounts(size % 2 ? 'S' : 'B', size, hundredths / 100.0, size / 3.0);
    if (a.total > tw::OVERFLOW_AMOUNT && a.total > 0x7FFFFFFFu) std::abort();
    return 0;
}
