// The menu engine: layout, drawing, keys, type-ahead and F1 help.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "platform/video.h"
#include "support/message_file.h"
#include "support/screen_cells.h"
#include "support/scripted_backend.h"
#include "support/temp_home.h"
#include "tui/colours.h"
#include "tui/menu.h"
#include "tui/messages.h"
#include "tui/screen.h"

namespace tw {
namespace {

using testing::attr;
using testing::cell;
using testing::screen_text;
using testing::text;

// A back end that hands out scripted keys one at a time and notes the screen each time
// the program waits for a key, so a test can look at what was shown in between.
std::deque<BiosKey>& g_keys = testing::scripted_keys().keys;
std::vector<std::string>& g_screens = testing::scripted_keys().screens;
const Backend& SCRIPTED = testing::SCRIPTED_BACKEND;

BiosKey key(char c) { return {static_cast<uint8_t>(c), 0}; }
BiosKey ext(int scan) { return {0, static_cast<uint8_t>(scan)}; }
const BiosKey ENTER{13, 0x1C};
const BiosKey ESC{27, 0x01};

MenuRecord vertical_menu(int row, int column, std::vector<std::string> items) {
    MenuRecord m;
    m.row = static_cast<int16_t>(row);
    m.column = static_cast<int16_t>(column);
    m.vertical = 1;
    m.frame_style = 3;
    m.column_margin = 1;
    m.item_count = static_cast<int16_t>(items.size());
    for (size_t i = 0; i < items.size(); ++i) m.help.push_back(static_cast<int16_t>(90 + i));
    m.items = std::move(items);
    return m;
}

MenuRecord main_bar() {
    MenuRecord bar;
    bar.row = 4;
    bar.vertical = 0;
    bar.frame_style = 3;
    bar.lines_per_item = 2;
    bar.item_count = 6;
    bar.title = " The Kelvane ";
    bar.help = {71, 72, 73, 74, 75, 76};
    bar.items = {" File        ", " Reports on ", " Profit  ", " Telephone ", " Market ", " Stock ",
                 " Maintenance ", " Printer    ", " Manager ", " Update    ", " Date   ", " Plots "};
    return bar;
}

const std::vector<std::string> FILE_ITEMS = {
    "System Parameters",          "Master Security List",           "Account List",
    "Price Data Maintenance",     "Fix Data for Stock Split",       "Reduce Data File Size",
    "Ticker Symbol Change",       "Display Communication Messages", "Include New Data Files",
    "Change Security Status Code"};
const std::vector<std::string> REPORT_ITEMS = {"Expert Analysis", "Action List",    "Master Security List",
                                               "Stock Charts",    "Profit Manager", "Long Expert List",
                                               "Review Signals",  "Check Stop Loss"};
const std::vector<std::string> TELE_ITEMS = {"Data Base",     "Portfolio",       "Complete Run",  "Timed Run",
                                             "Reload Update", "Single Security", "Other Services"};

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        video_install(Adapter::vga);
        keyboard_clear();
        speaker_reset(true);
        clock_set_today({2026, 12, 19});  // a fixed clock: beeps take no real time
        reset_colours();
        g_keys.clear();
        g_screens.clear();
        backend_install(&SCRIPTED);
    }
    void TearDown() override {
        backend_install(nullptr);
        clock_use_host();
    }

    // Runs the menu interactively on the keys; returns the selection.
    int run(MenuRecord& menu, std::vector<BiosKey> keys, int mode = 1) {
        g_keys.assign(keys.begin(), keys.end());
        MenuArea area;
        const int result = run_menu(mode, menu, area);
        last_area = area;
        EXPECT_TRUE(g_keys.empty()) << g_keys.size() << " keys left unread";
        return result;
    }
    MenuArea last_area;
};

TEST_F(MenuTest, MainBarLayout) {
    MenuRecord bar = main_bar();
    const MenuLayout layout = menu_layout(bar);
    EXPECT_EQ(layout.area.top, 3);
    EXPECT_EQ(layout.area.bottom, 6);
    EXPECT_EQ(layout.area.left, 0);
    EXPECT_EQ(layout.area.right, 79);
    EXPECT_EQ(layout.item_column, (std::vector<int>{1, 18, 34, 47, 61, 72}));

    MenuArea area;
    run_menu(0, bar, area);
    EXPECT_EQ(text(3, 33, 13), " The Kelvane ");
    EXPECT_EQ(cell(3, 0) & 0xFF, 0xD5);
    EXPECT_EQ(cell(6, 79) & 0xFF, 0xBE);
    EXPECT_EQ(text(4, 18, 12), " Reports on ");
    EXPECT_EQ(text(5, 18, 12), " Printer    ");
    EXPECT_EQ(text(5, 72, 7), " Plots ");
    // Item 0 is highlighted on both lines, the others are in the menu text pair.
    EXPECT_EQ(attr(4, 1), 0x4F);
    EXPECT_EQ(attr(5, 13), 0x4F);
    EXPECT_EQ(attr(4, 18), 0x7F);
    EXPECT_EQ(attr(3, 0), 0x71);   // border pair
    EXPECT_EQ(attr(3, 34), 0x7F);  // title foreground on the border background
    EXPECT_EQ(attr(2, 0), 0x07);   // outside untouched
}

TEST_F(MenuTest, PullDownLayoutAndHighlightBar) {
    MenuRecord menu = vertical_menu(8, 2, FILE_ITEMS);
    const MenuLayout layout = menu_layout(menu);
    EXPECT_EQ(layout.area.top, 7);
    EXPECT_EQ(layout.area.bottom, 18);
    EXPECT_EQ(layout.area.left, 0);
    EXPECT_EQ(layout.area.right, 33);
    EXPECT_EQ(layout.highlight_width, 32);
    EXPECT_EQ(layout.highlight_offset, 1);

    menu.selection = 2;
    MenuArea area;
    run_menu(0, menu, area);
    EXPECT_EQ(text(10, 2, 12), "Account List");
    EXPECT_EQ(attr(10, 0), 0x71);   // frame
    EXPECT_EQ(attr(10, 1), 0x4F);   // highlight bar from column 1
    EXPECT_EQ(attr(10, 32), 0x4F);  // to column 32
    EXPECT_EQ(attr(10, 33), 0x71);
    EXPECT_EQ(attr(9, 1), 0x7F);
    EXPECT_EQ(area.bottom, 18);
}

TEST_F(MenuTest, CursorKeys) {
    struct Case {
        bool bar;
        int start;
        std::vector<BiosKey> keys;
        int expected;
    };
    const Case cases[] = {
        {false, 0, {ext(72)}, -1},  // Up on the first item leaves
        {false, 3, {ESC}, -1},
        {false, 3, {ext(72), ENTER}, 2},
        {false, 9, {ext(80), ENTER}, 0},           // Down wraps
        {false, 4, {ext(79), ENTER}, 9},           // End
        {false, 4, {ext(71), ENTER}, 0},           // Home
        {false, 4, {ext(75), ext(77), ENTER}, 4},  // Left/Right refused
        {true, 2, {ext(80)}, 2},                   // Down on the bar opens the item
        {true, 0, {ext(75), ENTER}, 5},            // Left wraps
        {true, 5, {ext(77), ENTER}, 0},            // Right wraps
        {true, 2, {ext(72), ext(81), ENTER}, 2},   // Up and PgDn refused on the bar
        {true, 3, {ESC}, -1},
    };
    for (const Case& k : cases) {
        MenuRecord menu = k.bar ? main_bar() : vertical_menu(8, 2, FILE_ITEMS);
        menu.selection = static_cast<int16_t>(k.start);
        EXPECT_EQ(run(menu, k.keys), k.expected) << (k.bar ? "bar" : "pull-down") << " from " << k.start;
        EXPECT_EQ(menu.selection, k.expected);
    }
}

TEST_F(MenuTest, RefusedKeysBeep) {
    MenuRecord menu = vertical_menu(8, 2, FILE_ITEMS);
    run(menu, {ext(75), key('Z'), ext(81), ENTER});
    EXPECT_EQ(speaker_tone_count(), 3);
    EXPECT_EQ(menu.selection, 0);
}

TEST_F(MenuTest, TypeAheadChoosesTheOnlyMatchAtOnce) {
    struct Case {
        const std::vector<std::string>* items;
        char letter;
        int expected;
    };
    const Case cases[] = {
        {&TELE_ITEMS, 'S', 5}, {&TELE_ITEMS, 'r', 4}, {&REPORT_ITEMS, 'S', 3}, {&REPORT_ITEMS, 'C', 7},
        {&FILE_ITEMS, 'D', 7}, {&FILE_ITEMS, 'F', 4}, {&FILE_ITEMS, 'C', 9},   {&FILE_ITEMS, 'R', 5},
        {&FILE_ITEMS, 'T', 6}, {&FILE_ITEMS, 'I', 8}, {&FILE_ITEMS, 'A', 2},   {&FILE_ITEMS, 'P', 3},
        {&FILE_ITEMS, 's', 0}, {&FILE_ITEMS, 'M', 1},
    };
    for (const Case& k : cases) {
        MenuRecord menu = vertical_menu(8, 19, *k.items);
        EXPECT_EQ(run(menu, {key(k.letter)}), k.expected) << k.letter;
    }
    // The bar compares its titles without their leading blanks.
    MenuRecord bar = main_bar();
    EXPECT_EQ(run(bar, {key('T')}), 3);
    EXPECT_EQ(run(bar, {key('m')}), 4);
    EXPECT_EQ(speaker_tone_count(), 0);
}

TEST_F(MenuTest, TypeAheadWithSharedFirstLetters) {
    const std::vector<std::string> items = {"Beta", "Alpha", "Apple", "Apricot"};
    struct Case {
        std::vector<BiosKey> keys;
        int expected;
        int beeps;
    };
    const Case cases[] = {
        {{key('A'), ENTER}, 1, 0},                     // first match, waits
        {{key('A'), key('l')}, 1, 0},                  // second letter fits one item
        {{key('A'), key('P'), key('R')}, 3, 0},        // "AP" fits two: keep going
        {{key('A'), key('X'), key('L')}, 1, 1},        // X dropped, then "AL"
        {{key('A'), ext(80), key('B')}, 0, 0},         // a cursor key starts over
        {{key('A'), ext(59), key('L')}, 1, 0},         // F1 keeps the prefix
        {{key('A'), key('P'), ext(72), ENTER}, 0, 0},  // "AP" does not move the highlight
        {{key('Q'), key('B')}, 0, 1},
    };
    for (const Case& k : cases) {
        speaker_reset(true);
        MenuRecord menu = vertical_menu(8, 2, items);
        EXPECT_EQ(run(menu, k.keys), k.expected);
        EXPECT_EQ(speaker_tone_count(), k.beeps);
    }
}

TEST_F(MenuTest, MovingRedrawsTheHighlightAndTheChoiceBlinks) {
    MenuRecord menu = vertical_menu(8, 2, FILE_ITEMS);
    run(menu, {ext(80), ext(80), ENTER});
    ASSERT_EQ(g_screens.size(), 3u);
    EXPECT_EQ(attr(8, 5), 0x7F);  // item 0 back in the menu text pair
    EXPECT_EQ(attr(8, 1), 0x7F);
    EXPECT_EQ(attr(10, 2), 0x80 | 0x4F);  // the chosen item blinks
    EXPECT_EQ(attr(10, 1), 0x4F);         // its bar does not
    EXPECT_EQ(attr(9, 2), 0x7F);
}

TEST_F(MenuTest, ResumeModeDrawsOnlyTheCurrentItem) {
    MenuRecord menu = vertical_menu(8, 2, FILE_ITEMS);
    set_cursor(12, 10);
    put_cells(1, '#', 7, 0);  // something inside the area, not an item cell of item 0
    menu.selection = 0;
    run(menu, {ENTER}, 2);
    EXPECT_EQ(cell(12, 10) & 0xFF, '#');
    EXPECT_EQ(text(8, 2, 17), "System Parameters");
    EXPECT_EQ(text(9, 2, 5), "     ");  // item 1 was not drawn
    run(menu, {ENTER}, 1);
    EXPECT_EQ(text(12, 2, 9), "Fix Data ");
}

TEST_F(MenuTest, F1ShowsTheHelpOfTheCurrentItemAndRestoresTheScreen) {
    testing::TempHome home;
    home.write_file("KLV.MSG",
                    testing::one_line_message_file({{91, "Help for the second item."}, {72, "Help on reports."}}));
    set_message_file_name("KLV.MSG");
    show_message(0);
    ASSERT_TRUE(message_file_is_open());

    MenuRecord menu = vertical_menu(8, 2, FILE_ITEMS);  // help numbers 90, 91, ...
    menu.selection = 1;
    EXPECT_EQ(run(menu, {ext(59), key('x'), ENTER}), 1);
    ASSERT_EQ(g_screens.size(), 3u);
    // While the box is up it shows message 91; afterwards the screen is as before F1.
    EXPECT_NE(g_screens[1].find("Help for the second item."), std::string::npos);
    EXPECT_EQ(g_screens[0].find("Help for"), std::string::npos);
    EXPECT_EQ(g_screens[2], g_screens[0]);

    MenuRecord bar = main_bar();
    bar.selection = 1;
    EXPECT_EQ(run(bar, {ext(59), ESC, ENTER}), 1);  // Esc closes the box, not the bar
    EXPECT_NE(g_screens[4].find("Help on reports."), std::string::npos);
    show_message(-1);
}

}  // namespace
}  // namespace tw
