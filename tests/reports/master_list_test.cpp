// The master security list printout, byte for byte, on a security list made by the test.
#include "reports/master_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/printer_port.h"
#include "printing/printer.h"
#include "storage/keyed_file.h"
#include "storage/records.h"
#include "storage/system_parameters.h"
#include "support/temp_home.h"

namespace tw {
namespace {

// One printed line: the texts at their columns in 79 blanks, then CR LF.
std::string line(std::initializer_list<std::pair<int, std::string>> fields = {}) {
    // Replacing as many characters as the text has keeps the line at 79 columns, as long as column
    // plus length stays within 79; a longer text would stretch the line, and a column past the end
    // makes replace throw. An empty text leaves its blanks as they are.
    std::string s(79, ' ');
    for (const auto& [column, text] : fields) s.replace(column, text.size(), text);
    return s + "\r\n";
}

// Builds the six lines that open a page. The page number starts at column 76, so up to three
// digits fit in the 79 columns. The date is fixed text and must agree with the day set in SetUp.
std::string heading(int page) {
    return line({{32, "ORV Trendwright"}}) +
           line({{30, "Master Security List"}, {71, "Page "}, {76, std::to_string(page)}}) +
           line({{36, "12/22/26"}}) + line() + line({{7, "symbol   name"}, {54, "tp mk gp op sc  1st date"}}) +
           line();
}

// Filled by position in make_list, and all members are strings, so reordering them would still
// compile but put values in the wrong columns.
struct Security {
    std::string ticker, name, type, market, group, options, status, first_date;
};

// The columns must follow the titles in heading: "symbol   name" starts at 7, which puts the name
// at 7 + 9 = 16, and "tp mk gp op sc" starts at 54 with steps of three.
std::string record_line(const Security& s) {
    return line({{7, s.ticker},
                 {16, s.name},
                 {54, s.type},
                 {57, s.market},
                 {60, s.group},
                 {63, s.options},
                 {66, s.status},
                 {70, s.first_date}});
}

class MasterList : public ::testing::Test {
protected:
    // As a member it is built before SetUp and destroyed after TearDown, so the folder outlasts
    // the platform that works in it.
    testing::TempHome home;

    void SetUp() override {
        PlatformOptions options;
        options.backend = "headless";
        // A failure here ends SetUp and the test body is skipped, but TearDown still runs.
        ASSERT_EQ(platform_start(options), 0);
        clock_set_today({2026, 12, 22});
        system_settings.data_path = "C:\\ORV\\DATA\\";
        printer_use_memory_sink();
        std::memset(report_line, 0, sizeof report_line);
        keyboard_clear();
    }
    void TearDown() override {
        printer_use_memory_sink();
        // The fixed day is not part of the fixture and would otherwise carry over into later tests
        // of the same process.
        clock_use_host();
        platform_stop();
    }

    // n securities, stored in an order other than their key order; every seventh is
    // inactive.
    std::vector<Security> make_list(int n) {
        std::vector<Security> list;
        for (int i = 0; i < n; ++i) {
            char ticker[16], name[40];
            // Two digits with a leading zero make text order equal number order, so the returned
            // list is already in key order; from 100 on, "T100" would sort before "T11".
            std::snprintf(ticker, sizeof ticker, "T%02d", i);
            std::snprintf(name, sizeof name, "Security number %d of the list", i);
            // For i = 3 this gives type S, market NY, an empty group, options Y and status I, so
            // blank and inactive cases both occur early in the list.
            list.push_back({ticker, name, i % 5 == 0 ? "P" : "S", i % 2 ? "NY" : "OT", i % 3 ? "DJ" : "",
                            i % 2 ? "Y" : "N", i % 7 == 3 ? "I" : "A", "01/02/90"});
        }
        dos_make_directory("C:\\ORV");
        dos_make_directory("C:\\ORV\\DATA");
        char base[KEYED_MAX_KEY + 1];
        std::snprintf(base, sizeof base, "%s", security_list_base_name(system_settings.data_path).c_str());
        EXPECT_GE(keyed_file_command('O', base, sizeof base, 0, nullptr, nullptr, keyed_field_map, 0), 0);
        for (int k = 0; k < n; ++k) {
            // The count must share no factor with 17, or some securities are stored twice and
            // others not at all. For 10 the order is 0, 7, 4, 1, 8, 5, 2, 9, 6, 3.
            const Security& s = list[(k * 17) % n];  // 17 is prime to 50: every one once
            SecurityRecord r;
            // Text too long for a field is cut here, while the expected lines are built from the
            // uncut strings, so the samples have to fit.
            std::snprintf(r.ticker, sizeof r.ticker, "%s", s.ticker.c_str());
            std::snprintf(r.name, sizeof r.name, "%s", s.name.c_str());
            std::snprintf(r.type, sizeof r.type, "%s", s.type.c_str());
            std::snprintf(r.market, sizeof r.market, "%s", s.market.c_str());
            std::snprintf(r.group, sizeof r.group, "%s", s.group.c_str());
            std::snprintf(r.options, sizeof r.options, "%s", s.options.c_str());
            std::snprintf(r.status, sizeof r.status, "%s", s.status.c_str());
            std::snprintf(r.first_date, sizeof r.first_date, "%s", s.first_date.c_str());
            char key[KEYED_MAX_KEY + 1];
            std::snprintf(key, sizeof key, "%s", s.ticker.c_str());
            EXPECT_EQ(security_list_command('S', key, sizeof key, r), 0) << s.ticker;
        }
        char none[2] = {};
        keyed_file_command('C', none, sizeof none, 0, nullptr, nullptr, keyed_field_map, 0);
        return list;
    }
};

TEST_F(MasterList, FiftySecuritiesEndWithAnEmptySecondPage) {
    std::vector<Security> list = make_list(50);
    // Counted after make_list, so that the comparison covers the printing run alone.
    int open_before = dos_open_handle_count();
    EXPECT_EQ(print_security_list(system_settings.data_path), 50);
    EXPECT_EQ(dos_open_handle_count(), open_before);

    std::string expected = "\x1b@" + heading(1);
    for (const Security& s : list) expected += record_line(s);  // made in key order
    // The 50th line fills page 1, and the next heading is printed although no security is left to
    // go under it.
    expected += "\f" + heading(2) + "\f";
    EXPECT_EQ(printer_memory_bytes(), expected);
    // The inactive ones are on the list like the others.
    EXPECT_NE(expected.find(record_line(list[3])), std::string::npos);
    // Makes sure the line searched for above really belongs to an inactive security (3 % 7 == 3).
    EXPECT_EQ(list[3].status, "I");
}

TEST_F(MasterList, FiftyFiveSecuritiesFillTheSecondPageWithFive) {
    std::vector<Security> list = make_list(55);
    EXPECT_EQ(print_security_list(system_settings.data_path), 55);
    std::string expected = "\x1b@" + heading(1);
    for (int i = 0; i < 50; ++i) expected += record_line(list[i]);
    expected += "\f" + heading(2);
    for (int i = 50; i < 55; ++i) expected += record_line(list[i]);
    expected += "\f";
    EXPECT_EQ(printer_memory_bytes(), expected);
}

TEST_F(MasterList, MissingListPrintsTheFirstHeadingOnlyAndCreatesNothing) {
    EXPECT_EQ(print_security_list(system_settings.data_path), 0);
    EXPECT_EQ(printer_memory_bytes(), "\x1b@" + heading(1) + "\f");
    // make_list is not called in this test, so an index file found here could only come from the
    // printing run.
    EXPECT_FALSE(home.exists("ORV/DATA/SECLIST.IDX"));
    EXPECT_FALSE(home.exists("ORV/DATA/SECLIST.DAT"));
    // The box tells the user what is happening.
    std::string screen = platform_screen_text();
    EXPECT_NE(screen.find("Master Security List Report"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Printing...."), std::string::npos) << screen;
}

TEST_F(MasterList, EscStopsAfterTheCurrentLineAndStillEndsThePage) {
    std::vector<Security> list = make_list(10);
    // Both keys are queued before the run. One is taken after each printed line: x after T00, Esc
    // after T01, which gives two lines and a result of 2.
    keyboard_push({'x', 0x2d});  // an ordinary key is read and ignored
    keyboard_push({27, 0x01});
    EXPECT_EQ(print_security_list(system_settings.data_path), 2);
    EXPECT_EQ(printer_memory_bytes(), "\x1b@" + heading(1) + record_line(list[0]) + record_line(list[1]) + "\f");
}

}  // namespace
}  // namespace tw
