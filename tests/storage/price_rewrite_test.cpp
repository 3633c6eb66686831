// Whole-file changes of price files interrupted at every disk change they make: each day
// stored before the change is afterwards either all in its old form or all in its new
// form, and a failed write leaves the file as it was.
#include "storage/price_rewrite.h"

#include <gtest/gtest.h>

#include <functional>

#include "storage/data_folder_fixture.h"
#include "support/armed_fault.h"

namespace tw {
namespace {

using testing::day;
using testing::day_of;

class PriceRewriteInterrupted : public testing::DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        // About three blocks of days, so the change spans several block writes.
        std::vector<testing::TestDay> days;
        static std::vector<std::string> dates;
        dates.clear();
        for (DayNumber d = day_of("01/02/80"); d <= day_of("06/30/80"); ++d)
            if (is_trading_day(d)) dates.push_back(format_date_text(d));
        for (size_t i = 0; i < dates.size(); ++i)
            days.push_back({dates[i].c_str(), day(50 + i % 7, 48, 49, static_cast<int32_t>(1000 + i))});
        price_file(security("IBM", "01/02/80"), days);
        old_bytes = data_file("IBM.DAT");
    }
    static DosFault fault(DosFaultKind kind, long after) {
        DosFault f;
        f.kind = kind;
        f.calls = DosFaultCalls::changes;
        f.after = after;
        f.partial_bytes = 100;
        return f;
    }
    void restore() { home.write_file("ORV/DATA/IBM.DAT", old_bytes); }

    // Runs the change interrupted after each of its disk changes in turn, and with each
    // write failing, checking the file after every run.
    void check(const std::function<PriceRewrite()>& change) {
        restore();
        long calls = 0;
        {
            testing::ArmedFault dry(fault(DosFaultKind::stop, 1L << 30));
            ASSERT_EQ(change(), PriceRewrite::done);
            calls = dos_fault_calls_seen();
        }
        const std::string new_bytes = data_file("IBM.DAT");
        ASSERT_NE(new_bytes, old_bytes);
        ASSERT_GT(calls, 2);
        for (long k = 0; k < calls; ++k) {
            SCOPED_TRACE(k);
            restore();
            {
                testing::ArmedFault stop(fault(DosFaultKind::stop, k));
                (void)change();
            }
            const std::string now = data_file("IBM.DAT");
            // Every change before the last one (the file put in place) leaves the old file.
            EXPECT_EQ(now, old_bytes) << "a half-changed file after change " << k;
            // The next run after the interruption completes the change.
            EXPECT_EQ(change(), PriceRewrite::done);
            EXPECT_EQ(data_file("IBM.DAT"), new_bytes);
        }
        // A failed write or a full disk: reported, and the file is as it was; the work
        // file does not stay behind.
        for (DosFaultKind kind : {DosFaultKind::write_fault, DosFaultKind::disk_full}) {
            for (long k = 0; k < 3; ++k) {
                restore();
                {
                    DosFault once = fault(kind, k);
                    once.persistent = false;  // the clean-up after the failure gets through
                    testing::ArmedFault failing(once);
                    EXPECT_EQ(change(), PriceRewrite::failed) << k;
                }
                EXPECT_EQ(data_file("IBM.DAT"), old_bytes) << k;
                EXPECT_FALSE(data_exists(PRICE_WORK_FILE_NAME)) << k;
            }
        }
        EXPECT_EQ(change(), PriceRewrite::done);
    }
    std::string old_bytes;
};

TEST_F(PriceRewriteInterrupted, Split) {
    check([&] { return split_price_file(data, "IBM", day_of("06/02/80"), 2, nullptr); });
    restore();
    ASSERT_EQ(split_price_file(data, "IBM", day_of("06/02/80"), 2, nullptr), PriceRewrite::done);
    EXPECT_EQ(stored_day("IBM", "01/02/80").volume, 2000);
    EXPECT_EQ(stored_day("IBM", "06/02/80").low, 48.0f);
}

TEST_F(PriceRewriteInterrupted, Reduction) {
    PriceHeader h = header("IBM");
    check([&] { return reduce_price_file_days(data, h, day_of("03/03/80"), nullptr); });
    EXPECT_EQ(header("IBM").first_date, day_of("03/03/80"));
    EXPECT_EQ(stored_day("IBM", "06/30/80").low, 48.0f);
}

TEST_F(PriceRewriteInterrupted, MissingFile) {
    EXPECT_EQ(split_price_file(data, "XYZ", day_of("06/02/80"), 2, nullptr), PriceRewrite::not_found);
    PriceHeader h;
    std::snprintf(h.ticker, sizeof h.ticker, "XYZ");
    EXPECT_EQ(reduce_price_file_days(data, h, day_of("03/03/80"), nullptr), PriceRewrite::not_found);
}

}  // namespace
}  // namespace tw
