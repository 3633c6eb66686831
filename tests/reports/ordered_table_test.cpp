#include "reports/ordered_table.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tw {
namespace {

// Keys alike in their low bytes, as packed tickers are, spread over several index sizes.
uint64_t key_of(int n) { return 0x4100000000000000ull | static_cast<uint64_t>(n) << 8 | 0x41; }

TEST(OrderedTable, FindsEveryKeyInAnyOrderAcrossGrowth) {
    OrderedTable<int> table;
    EXPECT_EQ(table.find(key_of(1)), nullptr);  // nothing stored, no index yet
    constexpr int COUNT = 3000;                 // the index grows from 1,024 slots twice
    for (int n = 0; n < COUNT; ++n) table.insert(key_of(n), n);
    ASSERT_EQ(table.size(), static_cast<size_t>(COUNT));

    // In the order stored, from the start.
    table.rewind();
    for (int n = 0; n < COUNT; ++n) {
        const int* v = table.find(key_of(n));
        ASSERT_NE(v, nullptr) << n;
        EXPECT_EQ(*v, n);
    }
    // Backwards, every other one, and a run that resumes in order after a jump.
    for (int n = COUNT - 1; n >= 0; n -= 2) {
        const int* v = table.find(key_of(n));
        ASSERT_NE(v, nullptr) << n;
        EXPECT_EQ(*v, n);
    }
    for (int n : {1500, 1501, 1502, 7, 8, 2999}) {
        const int* v = table.find(key_of(n));
        ASSERT_NE(v, nullptr) << n;
        EXPECT_EQ(*v, n);
    }
    EXPECT_EQ(table.find(key_of(COUNT)), nullptr);
    EXPECT_EQ(table.find(0), nullptr);

    // A key stored again keeps its first value.
    table.insert(key_of(5), -1);
    EXPECT_EQ(table.size(), static_cast<size_t>(COUNT));
    EXPECT_EQ(*table.find(key_of(5)), 5);

    table.clear();
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.find(key_of(5)), nullptr);
    table.insert(key_of(5), 50);
    EXPECT_EQ(*table.find(key_of(5)), 50);
}

}  // namespace
}  // namespace tw
