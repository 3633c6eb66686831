// Days entered by hand count like imported ones: a security made in the Master Security
// List with a few days typed in Price Data Maintenance is loaded by the analysis (the
// loader of Stock Plots, the reports and twdump), dumped by twdump, and the split takes
// their dates; a day typed on a new market date is the last day the analysis reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "analysis/history.h"
#include "maintenance/bulk_change_screens.h"
#include "maintenance/list_screens.h"
#include "maintenance/maintenance_fixture.h"
#include "maintenance/price_data_screen.h"
#include "storage/system_parameters.h"
#include "twdump/twdump.h"

namespace tw {
namespace {

using testing::day_of;

class HandEnteredDays : public testing::MaintenanceTest {
protected:
    void SetUp() override {
        MaintenanceTest::SetUp();
        system_settings.data_path = data;
        list({});
        // A new security, first date Monday 06/06/88, then three days typed in.
        start("NEWCO<Enter>New Company<Enter>SNYDJYA060688<Esc>");
        master_security_list(data, market);
        ASSERT_EQ(header("NEWCO").first_date, day_of("06/06/88"));
        ASSERT_EQ(header("NEWCO").last_date, day_of("06/06/88"));
        start(
            "NEWCO<Enter>"
            "060788"
            "0.35<Enter>0.3<Enter>0.3125<Enter>100<Enter>"
            "060888"
            "0.36<Enter>0.31<Enter>0.34<Enter>120<Enter>"
            "060988"
            "0.34<Enter>0.32<Enter>0.335<Enter>90<Enter><Esc><Esc>");
        price_data_maintenance(data, market);
    }
    // The History the analysis of a test loads into.
    std::unique_ptr<History> history = std::make_unique<History>();

    void TearDown() override {
        system_settings.data_path.clear();
        MaintenanceTest::TearDown();
    }
};

TEST_F(HandEnteredDays, TheAnalysisTwdumpAndTheSplitSeeThem) {
    EXPECT_EQ(header("NEWCO").last_date, day_of("06/09/88"));
    const DayNumber market_day = day_of("06/09/88");
    DayNumber first = 0, last = 0;
    char name[40] = {};
    ASSERT_EQ(load_history(*history, system_settings.data_path, "NEWCO", market_day, first, last, name), LOAD_OK);
    EXPECT_STREQ(name, "New Company");
    EXPECT_EQ(last, market_day);
    EXPECT_EQ(history->day[ANALYSIS_DAYS - 1], market_day);
    EXPECT_EQ(history->close[ANALYSIS_DAYS - 1], 0.335f);
    EXPECT_EQ(history->close[ANALYSIS_DAYS - 3], 0.3125f);

    // twdump writes the 166 positions, the newest with the close typed.
    const std::string path = home.file("newco.csv");
    std::FILE* out = std::fopen(path.c_str(), "w");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(write_twdump(out, *history, "NEWCO", market_day), 0);
    std::fclose(out);
    const std::string csv = home.read_file("newco.csv");
    // Position 165: the day, its high, low and close as the floats they are, its volume.
    EXPECT_NE(csv.find("\n165,3083,06/09/1988,0.340000004,0.319999993,0.335000008,90,"), std::string::npos);

    // The split takes 06/09/88 (the last date) and halves the two days before it.
    start(
        "NEWCO<Enter>060988"
        "2<Enter>Y<Esc>");
    fix_data_for_stock_split(data);
    EXPECT_EQ(get_fixed_units(stored_day("NEWCO", "06/07/88").stored[2], 0), 1563);  // 0.15625 rounded
    EXPECT_EQ(get_fixed_units(stored_day("NEWCO", "06/08/88").stored[2], 0), 1700);
    EXPECT_EQ(stored_day("NEWCO", "06/08/88").volume, 240);
    EXPECT_EQ(get_fixed_units(stored_day("NEWCO", "06/09/88").stored[2], 0), 3350);
}

TEST_F(HandEnteredDays, ADayOnANewMarketDateIsTheLastDayRead) {
    const DayNumber next = day_of("06/10/88");
    start(
        "NEWCO<Enter>061088"
        "0.4<Enter>0.33<Enter>0.3875<Enter>300<Enter><Esc><Esc>");
    price_data_maintenance(data, next);
    EXPECT_EQ(header("NEWCO").last_date, next);
    DayNumber first = 0, last = 0;
    ASSERT_EQ(load_history(*history, system_settings.data_path, "NEWCO", next, first, last, nullptr), LOAD_OK);
    EXPECT_EQ(last, next);
    EXPECT_EQ(history->day[ANALYSIS_DAYS - 1], next);
    EXPECT_EQ(history->close[ANALYSIS_DAYS - 1], 0.3875f);
    EXPECT_EQ(history->close[ANALYSIS_DAYS - 2], 0.335f);
}

}  // namespace
}  // namespace tw
