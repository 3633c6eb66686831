// The stock split, file reduction, symbol change and status change screens.
#include "maintenance/bulk_change_screens.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>

#include "maintenance/maintenance_fixture.h"
#include "storage/price_rewrite.h"
#include "support/armed_fault.h"
#include "support/screen_cells.h"

namespace tw {
namespace {

using testing::day;
using testing::day_of;
using testing::text;

// Date text without its slashes, as typed into a date field.
std::string typed(const char* date) {
    // Picks the digits out by position, so the date must have the form MM/DD/YY with two digits in
    // each part: "06/11/88" gives "06" + "11" + "88" = "061188". A shorter text would be read past
    // its end.
    return std::string(date).substr(0, 2) + date[3] + date[4] + date[6] + date[7];
}

class StockSplitScreen : public testing::MaintenanceTest {};

TEST_F(StockSplitScreen, DaysBeforeTheEffectiveDateAreAdjusted) {
    struct Case {
        const char* factor;
        DayRecord before, after;
    };
    const Case cases[] = {
        {"2", day(50, 48, 49, 1200), day(25, 24, 24.5f, 2400)},
        {"1.5", day(30, 15, 27, 1001), day(20, 10, 18, 1501)},         // volume truncated
        {"2", day(8, 4, 6, 9000000), day(4, 2, 3, PRICE_VOLUME_MAX)},  // saturates, never wraps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        const SecurityRecord ibm = security("IBM", "06/01/88");
        price_file(
            ibm, {{"06/02/88", c.before}, {"06/08/88", c.before}, {"06/09/88", c.before}, {"06/10/88", c.before}});
        // The effective date 06/11/88 is a Saturday: it moves back to Friday 06/10.
        // A volume held at the largest a record takes is said in a message (a key closes it).
        const bool cut = c.after.volume == static_cast<int32_t>(PRICE_VOLUME_MAX);
        start("IBM<Enter>" + typed("06/11/88") + c.factor + "<Enter>Y" + (cut ? " " : "") + "<Esc>");
        fix_data_for_stock_split(data);
        EXPECT_EQ(platform_remaining_keys(), "");
        for (const char* adjusted : {"06/02/88", "06/08/88", "06/09/88"}) {
            const DayRecord d = stored_day("IBM", adjusted);
            EXPECT_EQ(d.high, c.after.high) << adjusted;
            EXPECT_EQ(d.low, c.after.low) << adjusted;
            EXPECT_EQ(d.close, c.after.close) << adjusted;
            EXPECT_EQ(d.volume, c.after.volume) << adjusted;
        }
        EXPECT_EQ(stored_day("IBM", "06/10/88").volume, c.before.volume);
        EXPECT_FALSE(data_exists(PRICE_WORK_FILE_NAME));
        dos_delete(data + "IBM.DAT");
    }
}

TEST_F(StockSplitScreen, EffectiveDayAndLaterAreLeftAlone) {
    const SecurityRecord ibm = security("IBM", "06/01/88");
    price_file(ibm, {{"06/02/88", day(50, 48, 49, 1200)},
                     {"06/09/88", day(50, 48, 49, 1200)},
                     {"06/10/88", day(50, 48, 49, 1200)}});
    const std::string header_before = data_file("IBM.DAT").substr(0, 512);
    start("IBM<Enter>" + typed("06/09/88") + "2<Enter>Y<Esc>");
    fix_data_for_stock_split(data);
    EXPECT_EQ(stored_day("IBM", "06/02/88").high, 25.0f);
    EXPECT_EQ(stored_day("IBM", "06/09/88").high, 50.0f);
    EXPECT_EQ(stored_day("IBM", "06/10/88").volume, 1200);
    EXPECT_EQ(data_file("IBM.DAT").substr(0, 512), header_before);
}

TEST_F(StockSplitScreen, RefusalsAndAnAnswerOtherThanYChangeNothing) {
    const SecurityRecord ibm = security("IBM", "06/01/88");
    price_file(ibm, {{"06/02/88", day(50, 48, 49, 1200)}, {"06/10/88", day(50, 48, 49, 1200)}});
    const std::string before = data_file("IBM.DAT");
    // An unknown ticker, a date after the last day, a factor of 0, then N.
    start("XYZ<Enter>IBM<Enter>" + typed("06/14/88") + typed("06/10/88") + "0<Enter>2<Enter>N<Esc>");
    fix_data_for_stock_split(data);
    // An empty key queue shows that each refused entry was asked for again. Were one of them
    // accepted, the later keys would land in the wrong fields.
    EXPECT_EQ(platform_remaining_keys(), "");
    EXPECT_EQ(data_file("IBM.DAT"), before);
    // Up from the date goes back to the ticker; Esc leaves from any field.
    start("IBM<Enter><Up>IBM<Enter>" + typed("06/10/88") + "<Esc>");
    fix_data_for_stock_split(data);
    EXPECT_EQ(platform_remaining_keys(), "");
    EXPECT_EQ(data_file("IBM.DAT"), before);
}

class ReduceScreen : public testing::MaintenanceTest {};

TEST_F(ReduceScreen, OneFileStartsAtTheNewFirstDate) {
    const SecurityRecord ibm = security("IBM", "01/02/80"), temp = security("TEMP", "01/02/80");
    list({ibm, temp});
    price_file(ibm, {{"01/02/80", day(5, 4, 4.5f, 10)},
                     {"01/05/81", day(7, 6, 6.5f, 20)},
                     {"01/06/81", day(8, 9, 1, 30)},
                     {"03/02/81", day(9, 8, 8.5f, 40)}});
    price_file(temp, {{"01/02/80", day(1, 1, 1, 1)}});
    const std::string temp_before = data_file("TEMP.DAT");
    start("NIBM<Enter>" + typed("01/05/81") + "Y<Esc>");
    reduce_data_file_size(data, market);

    const PriceHeader h = header("IBM");
    EXPECT_EQ(h.first_date, day_of("01/05/81"));
    EXPECT_EQ(h.last_date, day_of("03/02/81"));
    EXPECT_STREQ(h.first_date_text, "01/05/81");
    EXPECT_EQ(h.status, 'A');
    EXPECT_EQ(price_record_address(h.first_date, day_of("01/05/81")).record, 1);
    EXPECT_EQ(stored_day("IBM", "01/05/81").high, 7.0f);
    EXPECT_EQ(stored_day("IBM", "03/02/81").volume, 40);
    // A low above the high is exchanged and the close becomes their mean.
    EXPECT_EQ(stored_day("IBM", "01/06/81").high, 9.0f);
    EXPECT_EQ(stored_day("IBM", "01/06/81").close, 8.5f);
    // The ticker TEMP keeps its own file; no work file is left.
    EXPECT_EQ(data_file("TEMP.DAT"), temp_before);
    EXPECT_FALSE(data_exists(PRICE_WORK_FILE_NAME));

    // Byte for byte the file that a new price file with the days written into it in day
    // order gives.
    home.write_file("REF/.keep", "");
    const DayNumber first = day_of("01/05/81");
    int handle = create_price_file("C:\\REF\\", "IBM", ibm.name, first, 'S', "NY", "DJ", 'Y');
    ASSERT_GE(handle, 0);
    const std::pair<const char*, DayRecord> kept[] = {
        {"01/05/81", day(7, 6, 6.5f, 20)}, {"01/06/81", day(8, 9, 1, 30)}, {"03/02/81", day(9, 8, 8.5f, 40)}};
    for (DayNumber d = first; d <= day_of("03/02/81"); ++d) {
        if (!is_trading_day(d)) continue;
        DayRecord values;
        for (const auto& [date, v] : kept)
            if (day_of(date) == d) values = v;
        ASSERT_EQ(write_day_buffered(handle, first, d, values), 0);
    }
    ASSERT_EQ(flush_price_file(handle), 0);
    EXPECT_EQ(data_file("IBM.DAT"), home.read_file("REF/IBM.DAT"));
}

TEST_F(ReduceScreen, AllFilesTakesTheActiveSecuritiesThatHoldTheDate) {
    const SecurityRecord a = security("AAA", "01/02/80"), b = security("BBB", "01/02/80", 'I'),
                         c = security("CCC", "06/01/81");
    list({a, b, c});
    for (const SecurityRecord& r : {a, b, c})
        price_file(r, {{"01/02/80", day(1, 1, 1, 1)}, {"07/01/81", day(2, 2, 2, 2)}});
    const std::string b_before = data_file("BBB.DAT"), c_before = data_file("CCC.DAT");
    // A Saturday first date moves back to Friday 01/09/81.
    start("Y" + typed("01/10/81") + "Y<Esc>");
    reduce_data_file_size(data, market);
    EXPECT_EQ(header("AAA").first_date, day_of("01/09/81"));
    EXPECT_EQ(data_file("BBB.DAT"), b_before);  // inactive
    EXPECT_EQ(data_file("CCC.DAT"), c_before);  // starts after the new first date
}

// Esc typed during a walk over every security stops it after the security in hand.
TEST_F(ReduceScreen, EscStopsTheWalksOverEverySecurity) {
    const std::vector<SecurityRecord> records = {security("AAA", "01/02/80"), security("BBB", "01/02/80"),
                                                 security("CCC", "01/02/80")};
    struct Case {
        const char* name;
        std::string keys;
        std::function<void()> run;
        std::function<bool(const char*)> changed;
    };
    const Case cases[] = {
        {"reduction", "Y" + typed("01/05/81") + "Y<ahead><Esc><Esc>", [&] { reduce_data_file_size(data, market); },
         [&](const char* t) { return header(t).first_date == day_of("01/05/81"); }},
        {"status", "IY<ahead><Esc>", [&] { change_security_status_code(data); },
         [&](const char* t) { return header(t).status == 'I'; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list(records);
        for (const SecurityRecord& r : records)
            price_file(r, {{"01/02/80", day(1, 1, 1, 1)}, {"07/01/81", day(2, 2, 2, 2)}});
        start(c.keys);
        c.run();
        EXPECT_EQ(platform_remaining_keys(), "");
        EXPECT_TRUE(c.changed("AAA"));
        EXPECT_FALSE(c.changed("BBB"));
        EXPECT_FALSE(c.changed("CCC"));
    }
}

TEST_F(ReduceScreen, APriceFileLargerThanTheFreeSpaceIsLeftAsItWas) {
    const SecurityRecord ibm = security("IBM", "01/02/80");
    list({ibm});
    price_file(ibm, {{"01/02/80", day(5, 4, 4.5f, 10)}, {"03/02/81", day(9, 8, 8.5f, 40)}});
    // A sparse file larger than the disk's free space.
    const long long free = dos_free_space_of(data);
    ASSERT_GT(free, 0);
    std::error_code error;
    std::filesystem::resize_file(home.file("ORV/DATA/IBM.DAT"),
                                 2 * static_cast<std::uintmax_t>(free) + (1ULL << 30), error);
    if (error) GTEST_SKIP() << "no sparse file here: " << error.message();
    start("NIBM<Enter>" + typed("01/05/81") + "Y<Enter><Esc>");
    reduce_data_file_size(data, market);
    EXPECT_EQ(platform_remaining_keys(), "");  // message 114 took a key
    EXPECT_EQ(header("IBM").first_date, day_of("01/02/80"));
    EXPECT_FALSE(data_exists(PRICE_WORK_FILE_NAME));
}

TEST_F(ReduceScreen, WithoutASecurityListMessage22) {
    start("<Esc>");
    // No list was made beforehand. The single Esc answers the message, and the screen must then
    // return by itself without asking for anything more.
    reduce_data_file_size(data, market);
    EXPECT_EQ(platform_remaining_keys(), "");
}

TEST_F(ReduceScreen, UpAndRefusalsLeaveTheFileAlone) {
    const SecurityRecord ibm = security("IBM", "01/02/80");
    list({ibm});
    price_file(ibm, {{"01/02/80", day(5, 4, 4.5f, 10)}, {"03/02/81", day(9, 8, 8.5f, 40)}});
    const std::string before = data_file("IBM.DAT");
    // All files: Up from the first date goes straight back to the question; one ticker:
    // a date before its first day is refused, Up goes back to the ticker, then the
    // question, and Esc leaves.
    start("Y" + typed("01/05/81") + "<Up>NIBM<Enter>" + typed("12/31/79") + "<Up><Up><Esc>");
    reduce_data_file_size(data, market);
    EXPECT_EQ(platform_remaining_keys(), "");
    EXPECT_EQ(data_file("IBM.DAT"), before);
}

TEST_F(ReduceScreen, WithoutASecurityListSymbolAndStatusChangeShowMessage22) {
    // These two screens take just the data folder, so one loop can call both through a function
    // pointer. The reduction also needs the market record and has its own test above.
    for (void (*screen)(const std::string&) : {ticker_symbol_change, change_security_status_code}) {
        start("<Esc>");
        screen(data);
        EXPECT_EQ(platform_remaining_keys(), "");  // the message waited for its key
        // Opening a keyed list makes the files of a missing one. This check shows that the screens
        // look for the list first and do not leave an empty one behind.
        EXPECT_FALSE(data_exists("SECLIST.IDX"));
    }
}

class SymbolChangeScreen : public testing::MaintenanceTest {};

TEST_F(SymbolChangeScreen, UpGoesBackAStepAndBlanksWhatItShowed) {
    list({security("CON", "01/04/88")});
    // After CONS the screen stands on the name. The first Up returns to the new ticker, the second
    // to the old ticker, and Esc leaves from there.
    start("CON<Enter>CONS<Enter><Up><Up><Esc>");
    ticker_symbol_change(data);
    EXPECT_EQ(platform_remaining_keys(), "");
    EXPECT_EQ(text(5, 30, 15), std::string(15, ' '));  // the old name blanked
    EXPECT_EQ(listed_tickers(), std::vector<std::string>{"CON"});
}

TEST_F(SymbolChangeScreen, ReservedNameFileTakesTheNewName) {
    const SecurityRecord con = security("CON", "01/04/88");
    list({con, security("IBM", "01/04/88")});
    price_file(con, {{"01/05/88", day(10, 9, 9.5f, 100)}});
    // CON is a DOS device name and cannot be a file name, so its prices are in CONXX.DAT. The
    // bytes after the 512-byte header are kept to show that the days move over unchanged.
    const std::string days_before = data_file("CONXX.DAT").substr(512);
    start("CON<Enter>CONS<Enter><C-D>Consolidated<Enter>Y<Esc>");
    ticker_symbol_change(data);
    EXPECT_FALSE(data_exists("CONXX.DAT"));
    ASSERT_TRUE(data_exists("CONS.DAT"));
    EXPECT_EQ(data_file("CONS.DAT").substr(512), days_before);
    const PriceHeader h = header("CONS");
    EXPECT_STREQ(h.ticker, "CONS");
    EXPECT_STREQ(h.name, "Consolidated");
    // The screen asks for a ticker and a name only, so the market code must come through the
    // header rewrite as it was.
    EXPECT_EQ(h.market[0], 'N');
    // The extra parentheses are needed: the macro would otherwise split its arguments at the comma
    // between the braces.
    EXPECT_EQ(listed_tickers(), (std::vector<std::string>{"CONS", "IBM"}));
    SecurityRecord r;
    ASSERT_TRUE(listed("CONS", r));
    EXPECT_STREQ(r.name, "Consolidated");
    EXPECT_STREQ(r.first_date, "01/04/88");
}

TEST_F(SymbolChangeScreen, ATickerTakenInTheListOrOnDiskIsRefused) {
    const SecurityRecord con = security("CON", "01/04/88"), ibm = security("IBM", "01/04/88");
    list({con, ibm});
    price_file(con, {{"01/05/88", day(10, 9, 9.5f, 100)}});
    price_file(ibm, {});
    price_file(security("ORPH", "01/04/88"), {{"01/05/88", day(1, 1, 1, 1)}});  // a file not in the list
    const std::string con_before = data_file("CONXX.DAT"), orph_before = data_file("ORPH.DAT");
    // IBM is listed (message 113), ORPH has a price file (message 201): each is typed
    // again; Esc then leaves without a change.
    start("CON<Enter>IBM<Enter><Esc>ORPH<Enter><Esc><Esc>");
    // Each refused ticker costs two steps: an Esc answers the message, then the field waits for
    // another ticker. The last Esc is the one that leaves the screen.
    ticker_symbol_change(data);
    EXPECT_EQ(platform_remaining_keys(), "");
    EXPECT_EQ(listed_tickers(), (std::vector<std::string>{"CON", "IBM"}));
    EXPECT_EQ(data_file("CONXX.DAT"), con_before);
    // ORPH.DAT is the name the renamed file would have taken, so its own prices are checked as
    // well as those of CON.
    EXPECT_EQ(data_file("ORPH.DAT"), orph_before);
}

TEST_F(SymbolChangeScreen, AListThatCannotBeWrittenLeavesTheFileAsItWas) {
    const SecurityRecord con = security("CON", "01/04/88");
    list({con});
    price_file(con, {{"01/05/88", day(10, 9, 9.5f, 100)}});
    const std::string before = data_file("CONXX.DAT");
    // The empty Enter keeps the old name and Y confirms. Of the two Esc keys, one answers the
    // error message and the other leaves the screen.
    start("CON<Enter>CONS<Enter><Enter>Y<Esc><Esc>");
    const DosFault fault = list_write_fault();
    {
        // The fault is armed for the screen call alone. The checks after the block read the files
        // and the list without it.
        testing::ArmedFault armed(fault);
        ticker_symbol_change(data);
    }
    EXPECT_EQ(platform_remaining_keys(), "");  // message 200 took a key
    // List and price file have to agree on the ticker. As the list still says CON, the prices must
    // be under CONXX.DAT, with their header unchanged too.
    EXPECT_EQ(data_file("CONXX.DAT"), before);
    EXPECT_FALSE(data_exists("CONS.DAT"));
    EXPECT_EQ(listed_tickers(), std::vector<std::string>{"CON"});
}

class StatusChangeScreen : public testing::MaintenanceTest {};

TEST_F(StatusChangeScreen, EveryRecordAndHeaderTakesTheStatus) {
    const std::vector<SecurityRecord> records = {security("AAA", "01/04/88"), security("BBB", "01/04/88", 'I'),
                                                 security("CON", "01/04/88")};
    list(records);
    for (const SecurityRecord& r : records) price_file(r, {});
    // No Esc follows the Y, since the screen returns by itself once the walk over the list is
    // done.
    start("IY");
    change_security_status_code(data);
    for (const SecurityRecord& r : records) {
        SecurityRecord stored;
        ASSERT_TRUE(listed(r.ticker, stored));
        EXPECT_STREQ(stored.status, "I") << r.ticker;
        EXPECT_EQ(header(r.ticker).status, 'I') << r.ticker;
    }
    // Any answer but Y ends the screen without a change; Up on the question goes back to
    // the status.
    start("A<Up>AN");
    change_security_status_code(data);
    EXPECT_EQ(platform_remaining_keys(), "");
    EXPECT_EQ(header("AAA").status, 'I');
}

}  // namespace
}  // namespace tw
