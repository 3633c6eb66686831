#pragma once
// Prices as a user writes them and the two 16-bit fields a day record must hold for each
// (integer part, ten-thousandths): the cases the codec, the import and the screens share.
#include <vector>

namespace tw::testing {

struct ExactPriceCase {
    const char* text;
    int whole, fraction;
};

inline const std::vector<ExactPriceCase>& exact_price_cases() {
    static const std::vector<ExactPriceCase> cases = {
        {"12.7", 12, 7000},      {"5.2", 5, 2000},          {"0.4673", 0, 4673}, {"113.84", 113, 8400},
        {"4273.89", 4273, 8900}, {"9999.9999", 9999, 9999}, {"0.335", 0, 3350},  {"12.375", 12, 3750},
        {"0.00005", 0, 1},       {"2048.0001", 2048, 1},
    };
    return cases;
}

}  // namespace tw::testing
