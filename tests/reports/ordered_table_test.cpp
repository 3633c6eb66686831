#include "reports/ordered_table.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tw {
namespace {

// Keys alike in their low bytes, as packed tickers are.
uint64_t key_of(int n) { return 0x4100000000000000ull | static_cast<uint64_t>(n) << 8 | 0x41; }

void expect_found(OrderedTable<int>& table, int n) {
    const int* v = table.find(key_of(n));
    ASSERT_NE(v, nullptr) << n;
    EXPECT_EQ(*v, n);
}

TEST(OrderedTable, FindsEveryKeyInAnyOrderAcrossGrowth) {
    OrderedTable<int> table;
    EXPECT_EQ(table.find(key_of(1)), nullptr);
    constexpr int COUNT = 3000;
    for (int n = 0; n < COUNT; ++n) table.insert(key_of(n), n);

    // In the order stored, from the start; then away from it (the index is made), and a
    // run that goes on in order after a jump.
    table.rewind();
    for (int n = 0; n < COUNT; ++n) expect_found(table, n);
    for (int n = COUNT - 1; n >= 0; n -= 3) expect_found(table, n);
    for (int n : {1500, 1501, 1502, 7, 8, 2999}) expect_found(table, n);
    EXPECT_EQ(table.find(key_of(COUNT)), nullptr);
    EXPECT_EQ(table.find(0), nullptr);

    // Keys stored once the index exists go into it, through its growth.
    for (int n = COUNT; n < 3 * COUNT; ++n) table.insert(key_of(n), n);
    ASSERT_EQ(table.size(), static_cast<size_t>(3 * COUNT));
    for (int n = 3 * COUNT - 1; n >= 0; n -= 7) expect_found(table, n);
    EXPECT_EQ(table.find(key_of(3 * COUNT)), nullptr);

    table.clear();
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.find(key_of(5)), nullptr);
    table.insert(key_of(5), 50);
    table.insert(key_of(9), 90);
    EXPECT_EQ(*table.find(key_of(9)), 90);  // out of order in a fresh table
    EXPECT_EQ(*table.find(key_of(5)), 50);
}

}  // namespace
}  // namespace tw
