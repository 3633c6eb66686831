// The loads' price decode (a multiplication on the whole count of ten-thousandths)
// against get_fixed_plain (integer part plus fraction / 10000.0), bit for bit.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "storage/block_file.h"
#include "storage/price_file.h"

namespace tw {
namespace {

uint32_t bits(float x) {
    uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// The field bytes of an integer part and a fraction, as a day record holds them.
void put_field(uint8_t* field, int whole, int part) {
    field[0] = static_cast<uint8_t>(whole & 0xFF);
    field[1] = static_cast<uint8_t>((whole >> 8) & 0xFF);
    field[2] = static_cast<uint8_t>(part & 0xFF);
    field[3] = static_cast<uint8_t>((part >> 8) & 0xFF);
}

// Pairs of fields over which the two decodes differ, for integer parts from `whole_from`
// to `whole_to` (16-bit patterns) and every fraction.
long differing_pairs(int whole_from, int whole_to, int whole_step) {
    long differ = 0;
    uint8_t field[4];
    for (int whole = whole_from; whole <= whole_to; whole += whole_step)
        for (int part = 0; part < 65536; ++part) {
            put_field(field, whole, part);
            if (bits(price_of_units(get_fixed_units(field, 0))) != bits(get_fixed_plain(field, 0))) ++differ;
        }
    return differ;
}

// Every fraction (signs both ways, beyond +-9999 too) with a grid of integer parts that
// takes the ends of the range, both signs, zero and the values where the float's step
// changes, where a rounding difference would show first.
TEST(PriceDecode, EveryFractionOverAGridOfIntegerParts) {
    std::vector<int> wholes = {0,    1,    2,    3,    7,    12,   99,   255,   256,   1023,  1024, 2047,
                               2048, 4095, 4096, 8191, 8192, 8224, 9999, 16383, 16384, 32766, 32767};
    const size_t positives = wholes.size();
    for (size_t i = 0; i < positives; ++i) wholes.push_back(-wholes[i] - 1);  // down to -32768
    for (int w = 0; w < 65536; w += 1021) wholes.push_back(w);                // a spread over all patterns
    long differ = 0;
    for (int whole : wholes) differ += differing_pairs(whole & 0xFFFF, whole & 0xFFFF, 1);
    EXPECT_EQ(differ, 0);
}

// All 2^32 pairs, run by hand (a few seconds on all cores of an optimised build):
//   build/tests/test_storage --gtest_also_run_disabled_tests --gtest_filter='*EveryPairOfFields*'
TEST(PriceDecode, DISABLED_EveryPairOfFields) {
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::atomic<int> next{0};
    std::atomic<long> differ{0};
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (int whole; (whole = next.fetch_add(256)) < 65536;)
                differ += differing_pairs(whole, whole + 255, 1);
        });
    for (auto& t : pool) t.join();
    EXPECT_EQ(differ.load(), 0);
}

}  // namespace
}  // namespace tw
