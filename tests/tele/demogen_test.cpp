// The demo database generator: reproducible, plausible days and a complete list.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "demo/demogen.h"
#include "platform/dos.h"
#include "portfolio/accounts.h"
#include "portfolio/stop_loss.h"
#include "portfolio/transaction_file.h"
#include "storage/keyed_file.h"
#include "storage/price_file.h"
#include "storage/records.h"
#include "support/temp_home.h"

namespace tw {
namespace {

// Arguments 5 and 6 stand for two seeds here: the same one must repeat the series, another must
// change it. Day 300 is compared as a sample, not the whole series.
TEST(DemoGenerator, SeriesAreReproducibleAndMakeDays) {
    holiday_table = {};
    const DayNumber first = parse_date_text("01/02/25"), last = parse_date_text("12/31/26");
    const auto a = demo_series("ALDN", 5, first, last, 40, 1e6);
    const auto b = demo_series("ALDN", 5, first, last, 40, 1e6);
    const auto c = demo_series("ALDN", 6, first, last, 40, 1e6);
    // Stops the test before a[300] is read from a short series. The two dates span 521 weekdays,
    // so more than 500 days leaves a little slack.
    ASSERT_GT(a.size(), 500u);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(a[300].close, b[300].close);
    EXPECT_NE(a[300].close, c[300].close);
    int gaps = 0, ups = 0, downs = 0;
    double big_volume = 0, small_volume = 0;
    int big = 0, small = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const DemoDay& d = a[i];
        EXPECT_TRUE(is_trading_day(d.day));
        EXPECT_LE(d.low, d.close);
        EXPECT_LE(d.close, d.high);
        EXPECT_LE(d.low, d.open);
        EXPECT_LE(d.open, d.high);
        EXPECT_GT(d.low, 0);
        if (i == 0) continue;
        const double prev = a[i - 1].close;
        // A gap means the two days' ranges do not overlap at all; a low equal to the previous high
        // does not count.
        if (d.low > a[i - 1].high || d.high < a[i - 1].low) ++gaps;
        const double move = std::abs(std::log(d.close / prev));
        // The comma keeps both updates under the one if. Moves between 0.005 and 0.03 go into
        // neither group, so the volume averages compare clearly different days.
        if (move > 0.03) big_volume += d.volume, ++big;
        if (move < 0.005) small_volume += d.volume, ++small;
        // A 20-day trend either way.
        if (i >= 20) {
            // A log ratio of 0.08 is a rise of about 8.3% over 20 days, -0.08 a fall of about
            // 7.7%. The windows overlap, so one long trend is counted on many days.
            const double r = std::log(d.close / a[i - 20].close);
            if (r > 0.08) ++ups;
            if (r < -0.08) ++downs;
        }
    }
    EXPECT_GT(gaps, 3);
    EXPECT_GT(ups, 10);
    EXPECT_GT(downs, 10);
    // Both counts divide in the volume check below, so an empty group has to end the test first.
    ASSERT_GT(big, 0);
    ASSERT_GT(small, 0);
    EXPECT_GT(big_volume / big, 1.3 * small_volume / small);  // volume follows the moves
}

TEST(DemoGenerator, WritesTheListAndThePriceFiles) {
    testing::TempHome home;
    holiday_table = {};
    dos_make_directory("C:\\DATA");
    const DayNumber last = parse_date_text("12/18/26");
    const auto list = demo_securities();
    ASSERT_EQ(generate_demo_data("C:\\DATA\\", last, 520, 1987), static_cast<int>(list.size()));
    EXPECT_GE(list.size(), 45u);
    int indexes = 0, inactive = 0, dj = 0, sp = 0, options = 0;
    char key[64];
    SecurityRecord r;
    // The same buffer serves every call: it carries the path for 'O', is emptied before 'F', and
    // goes back unchanged with each 'N'. Nothing in the loop may write to it.
    std::snprintf(key, sizeof key, "C:\\DATA\\SECLIST");
    ASSERT_GE(security_list_command('O', key, sizeof key, r), 0);
    key[0] = '\0';
    int records = 0;
    for (int n = security_list_command('F', key, sizeof key, r); n > 0;
         n = security_list_command('N', key, sizeof key, r)) {
        ++records;
        indexes += r.type[0] == 'P';
        inactive += r.status[0] == 'I';
        dj += std::string(r.group) == "DJ";
        sp += std::string(r.group) == "SP";
        options += r.options[0] == 'Y';
    }
    security_list_command('C', key, sizeof key, r);
    // The loop ends on any result that is not positive, an error included, so this count is what
    // shows that the walk reached the whole list.
    EXPECT_EQ(records, static_cast<int>(list.size()));
    EXPECT_GE(indexes, 3);
    EXPECT_GE(inactive, 2);
    EXPECT_GE(dj, 10);
    EXPECT_GE(sp, 5);
    EXPECT_GE(options, 10);

    PriceHeader h;
    const int handle = open_price_file("C:\\DATA\\ALDN", &h);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(h.last_date, last);
    // Both ends belong to the series: 520 days lie 519 trading steps apart.
    EXPECT_EQ(trading_index(h.last_date) - trading_index(h.first_date), 519);
    DayRecord d;
    reset_price_cache();
    ASSERT_EQ(read_day_record(true, handle, h.first_date, last, d), 1);
    EXPECT_GT(d.close, 0);
    EXPECT_GT(d.volume, 0);
    dos_close(handle);
    PriceHeader pike;
    const int p = open_price_file("C:\\DATA\\PIKE", &pike);
    ASSERT_GE(p, 0);
    EXPECT_EQ(pike.status, 'I');
    // An inactive security's prices end before the market date, unlike those of ALDN, which run
    // right up to it.
    EXPECT_LT(pike.last_date, last);
    dos_close(p);
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

// The demo accounts: two accounts with different protect percentages holding a dozen
// long and short positions, some of which call for action, whatever the market date.
TEST(DemoGenerator, WritesTwoAccountsWithADozenPositions) {
    // Each date gets a fresh home, so no files carry over from one pass to the next. All three are
    // weekdays.
    for (const char* market : {"12/18/26", "06/14/24", "03/03/31"}) {
        testing::TempHome home;
        holiday_table = {};
        dos_make_directory("C:\\DATA");
        const DayNumber last = parse_date_text(market);
        ASSERT_GT(generate_demo_data("C:\\DATA\\", last, 260, 1987), 0);
        ASSERT_EQ(generate_demo_portfolio("C:\\DATA\\", last), 12) << market;
        int longs = 0, shorts = 0, acting = 0, holding = 0, accounts = 0;
        // Equal percentages would collapse into one entry, so a size of 2 proves that the accounts
        // differ.
        std::set<float> principals;
        AccountRecord account;
        std::string previous;
        while (next_account("C:\\DATA\\", previous, account)) {
            // Moves the walk on: the lookup starts from the empty code and then from the last one
            // found. Without this line it would ask for the same account again.
            previous = account.code;
            ++accounts;
            const ProtectSettings settings = protect_settings_of(account);
            principals.insert(settings.principal_protect);
            TransactionFile file;
            ASSERT_TRUE(file.open_existing("C:\\DATA\\", account.code));
            // The lambda returns a bool, so only EXPECT checks fit inside; an ASSERT needs a void
            // function and would not compile.
            file.for_each([&](const std::string&, uint8_t* bytes) {
                TransactionRecord r;
                decode_transaction(bytes, r);
                EXPECT_TRUE(is_trading_day(r.trade_date));
                EXPECT_LE(r.trade_date, last);
                EXPECT_EQ(r.price_date, last);
                EXPECT_LE(r.lowest_price, r.current_price);
                EXPECT_GE(r.highest_price, r.current_price);
                longs += r.side == 'B';
                shorts += r.side == 'S';
                (stop_loss(r, settings).act ? acting : holding) += 1;
                return true;
            });
        }
        EXPECT_EQ(accounts, 2);
        EXPECT_EQ(principals.size(), 2u);
        EXPECT_GE(longs, 4) << market;
        EXPECT_GE(shorts, 2) << market;
        // Each position lands in exactly one of acting and holding, so these two minimums fix 6 of
        // the 12 and leave the rest free to vary with the date.
        EXPECT_GE(acting, 2) << market;
        EXPECT_GE(holding, 4) << market;
    }
}

}  // namespace
}  // namespace tw
