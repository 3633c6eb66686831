#pragma once
// A data folder in a temporary home: the data path C:\ORV\DATA\, securities in the
// security list, price files of a few days, and reads of what ended up stored. The
// storage tests use it as it is; the maintenance screens' fixture adds the screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_faults.h"
#include "storage/block_file.h"
#include "storage/calendar.h"
#include "storage/keyed_file.h"
#include "storage/price_file.h"
#include "storage/records.h"
#include "storage/security_list.h"
#include "support/temp_home.h"

namespace tw::testing {

inline DayNumber day_of(const char* text) { return parse_date_text(text); }

struct TestDay {
    const char* date;
    DayRecord values;
};

inline DayRecord day(float high, float low, float close, int32_t volume) {
    return DayRecord{high, low, close, volume};
}

class DataFolderTest : public ::testing::Test {
protected:
    const std::string data = "C:\\ORV\\DATA\\";
    const DayNumber market = day_of("06/15/88");
    TempHome home;

    void SetUp() override {
        home.write_file("ORV/DATA/.keep", "");
        holiday_table = {};
    }

    static SecurityRecord security(const char* ticker, const char* first_date, char status = 'A',
                                   const char* name = nullptr) {
        SecurityRecord r;
        std::snprintf(r.ticker, sizeof r.ticker, "%s", ticker);
        std::snprintf(r.name, sizeof r.name, "%s", name ? name : (std::string(ticker) + " Corporation").c_str());
        r.type[0] = 'S';
        std::snprintf(r.market, sizeof r.market, "NY");
        std::snprintf(r.group, sizeof r.group, "DJ");
        r.options[0] = 'Y';
        r.status[0] = status;
        std::snprintf(r.first_date, sizeof r.first_date, "%s", first_date);
        return r;
    }
    // Stores records in the security list (made when missing).
    void list(const std::vector<SecurityRecord>& records) {
        ASSERT_TRUE(open_keyed_list(security_list_base_name(data)));
        for (SecurityRecord r : records) {
            char key[16];
            std::snprintf(key, sizeof key, "%s", r.ticker);
            ASSERT_GE(security_list_command('S', key, sizeof key, r), 0);
        }
        close_keyed_list();
    }
    // A price file for the record with the given days (its last date the latest of them).
    void price_file(const SecurityRecord& r, const std::vector<TestDay>& days) {
        const DayNumber first = day_of(r.first_date);
        int handle = create_price_file(data, r.ticker, r.name, first, r.type[0], r.market, r.group, r.options[0]);
        ASSERT_GE(handle, 0);
        for (const TestDay& d : days) ASSERT_EQ(write_day_buffered(handle, first, day_of(d.date), d.values), 0);
        ASSERT_EQ(flush_price_file(handle), 0);
    }
    // The stored record of a ticker; false when it is not in the list.
    bool listed(const char* ticker, SecurityRecord& r) {
        if (!open_existing_security_list(data)) return false;
        const bool found = find_security(ticker, r);
        close_keyed_list();
        return found;
    }
    std::vector<std::string> listed_tickers() {
        std::vector<std::string> out;
        if (!open_existing_security_list(data)) return out;
        SecurityRecord r;
        for (bool more = walk_security_list('F', r); more; more = walk_security_list('N', r))
            out.push_back(r.ticker);
        close_keyed_list();
        return out;
    }
    PriceHeader header(const char* ticker) {
        PriceHeader h;
        const int handle = open_price_file(data + ticker, &h);
        EXPECT_GE(handle, 0) << ticker;
        if (handle >= 0) dos_close(handle);
        return h;
    }
    DayRecord stored_day(const char* ticker, const char* date) {
        PriceHeader h;
        DayRecord d;
        const int handle = open_price_file(data + ticker, &h);
        EXPECT_GE(handle, 0) << ticker;
        if (handle < 0) return d;
        read_day_record(true, handle, h.first_date, day_of(date), d);
        dos_close(handle);
        reset_price_cache();
        return d;
    }
    // A write fault on the security list that lets the writes of opening it through, so
    // the first store or delete of a screen fails.
    DosFault list_write_fault() {
        DosFault fault;
        fault.kind = DosFaultKind::write_fault;
        fault.path_contains = "SECLIST";
        fault.after = 1L << 30;
        dos_arm_fault(fault);
        EXPECT_TRUE(open_keyed_list(security_list_base_name(data)));
        close_keyed_list();
        fault.after = dos_fault_calls_seen();
        dos_disarm_fault();
        return fault;
    }
    std::string data_file(const std::string& name) const { return home.read_file("ORV/DATA/" + name); }
    bool data_exists(const std::string& name) const { return home.exists("ORV/DATA/" + name); }
};

}  // namespace tw::testing
