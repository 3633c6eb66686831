// The program shell: command line, menu tree, hand-over text and checks, and the main
// loop driven by scripted keys on the emulated screen.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "platform/video.h"
#include "shell/command_line.h"
#include "shell/demo_home.h"
#include "shell/dispatch.h"
#include "shell/handover.h"
#include "shell/menu_tree.h"
#include "shell/shell.h"
#include "storage/system_parameters.h"
#include "support/message_file.h"
#include "support/screen_cells.h"
#include "support/scripted_backend.h"
#include "support/temp_home.h"
#include "tui/colours.h"
#include "tui/screen.h"

namespace tw {
namespace {

TEST(CommandLine, NumbersReadLeadingDigitsOnly) {
    struct Case {
        const char* text;
        int value;
    };
    // Unlike atoi, neither a leading blank nor a plus sign is accepted; both give 0, as text
    // without digits does. Values too large stop at the limits of a signed 16-bit number instead
    // of wrapping round.
    const Case cases[] = {{"3", 3}, {"12abc", 12}, {"-5", -5}, {"-5x", -5}, {"x3", 0},        {"", 0},
                          {"-", 0}, {"+4", 0},     {" 4", 0},  {"007", 7},  {"99999", 32767}, {"-99999", -32768}};
    for (const Case& k : cases) EXPECT_EQ(argument_number(k.text), k.value) << '"' << k.text << '"';
}

TEST(CommandLine, ModesAndVideoModeArgument) {
    struct Case {
        std::vector<std::string> args;
        StartMode mode;
        // The two expected values differ where the argument is absent, since video_mode then
        // returns what it was passed, -1 or 2. An argument that is present but no number, such as
        // "x", gives 0 and not the absent value.
        int video_absent_m1;
        int video_absent_2;
    };
    // The place of the video mode depends on the start word: it is the argument right after LOGO
    // but the second one after TELE, so "TELE 5 7 1" gives 7. Any other first word leaves the
    // arguments unread.
    const Case cases[] = {
        {{}, START_NORMAL, -1, 2},
        {{"LOGO", "3"}, START_LOGO, 3, 3},
        {{"LOGO"}, START_LOGO, -1, 2},
        {{"LOGO", "x"}, START_LOGO, 0, 0},
        {{"logo", "3"}, START_NORMAL, -1, 2},  // compared exactly, in capitals
        {{"TELE", "5", "7", "1"}, START_TELE, 7, 7},
        {{"TELE", "5"}, START_TELE, -1, 2},
        {{"OTHER", "3", "3"}, START_NORMAL, -1, 2},
    };
    for (const Case& k : cases) {
        StartArguments a{k.args};
        EXPECT_EQ(a.mode(), k.mode);
        EXPECT_EQ(a.video_mode(-1), k.video_absent_m1);
        EXPECT_EQ(a.video_mode(2), k.video_absent_2);
    }
    // Positions count from 1 with the start word itself as 1, so 2 is the item and 4 the status.
    StartArguments tele{{"TELE", "2", "3", "0x"}};
    EXPECT_EQ(tele.number(2, -1), 2);
    EXPECT_EQ(tele.text(4), "0x");
    EXPECT_FALSE(tele.has(5));
    EXPECT_EQ(tele.number(5, -1), -1);
}

TEST(MenuTree, ItemsHelpAndOperationNumbers) {
    const MainMenus menus = main_menus();
    const MenuLayout bar = menu_layout(menus[MENU_BAR]);
    EXPECT_EQ(bar.area.top, 3);
    EXPECT_EQ(bar.area.bottom, 6);
    EXPECT_EQ(bar.item_column, (std::vector<int>{1, 18, 34, 47, 61, 72}));
    // The bar holds twelve strings for six titles: the upper lines in 0 to 5, the lower lines in 6
    // to 11.
    for (int i = 0; i < 6; ++i) {
        // Both lines of a title are equally long.
        EXPECT_EQ(menus[MENU_BAR].items[i].size(), menus[MENU_BAR].items[6 + i].size()) << i;
    }
    struct PullDown {
        int menu, column, count, first_help, last_help;
    };
    // Help numbers need not run on within a menu: the nine items of the second go from 86 to 130,
    // so a number cannot be worked out from the first one and the item.
    const PullDown pull_downs[] = {
        {1, 2, 10, 77, 45}, {2, 19, 9, 86, 130}, {3, 35, 4, 90, 93}, {4, 48, 7, 94, 102}};
    for (const PullDown& p : pull_downs) {
        const MenuRecord& m = menus[p.menu];
        EXPECT_EQ(m.row, 8);
        EXPECT_EQ(m.column, p.column);
        EXPECT_EQ(m.item_count, p.count);
        EXPECT_EQ(static_cast<int>(m.items.size()), p.count);
        // item_count is kept apart from the two lists, so all three have to be changed together
        // when an item is added. This check is an ASSERT because front() and back() need a list
        // that is not empty.
        ASSERT_EQ(static_cast<int>(m.help.size()), p.count);
        EXPECT_EQ(m.help.front(), p.first_help);
        EXPECT_EQ(m.help.back(), p.last_help);
    }
    EXPECT_EQ(menu_layout(menus[1]).area.right, 33);
    // The number is (menu - 1) * 10 + item: menu 2, item 7 gives 17, and menu 4, item 6 gives 36.
    // A pull-down can thus hold at most ten items before its numbers run into the next menu's.
    EXPECT_EQ(operation_number(2, 7), 17);
    EXPECT_EQ(operation_number(3, 0), 20);
    EXPECT_EQ(operation_number(4, 6), 36);
    EXPECT_EQ(menus[MENU_REPORTS].help[5], 103);
    EXPECT_EQ(menus[MENU_TELEPHONE].help[4], 115);
}

// Every field is filled, so a test that spoils one of them knows which one caused the result.
CommunicationSettings complete_settings() {
    CommunicationSettings s;
    s.phone_number = "555-1234";
    s.port_index = 1;
    s.baud_rate = 2400;
    s.data_path = "C:\\ORV\\DATA\\";
    s.network_code_index = 2;
    s.dow_jones_password = "DJPASS";
    s.hale_account = "USER01 SECRET 7A";
    return s;
}

TEST(HandOver, CommandText) {
    const CommunicationSettings s = complete_settings();
    // The credentials stay out of the text (every user can read a program's arguments).
    EXPECT_EQ(handover_command_text(TELE_COMPLETE_RUN, 3, s),
              "DS 2 3 C 555-1234 1 2400 C:\\ORV\\DATA\\ \"$TW_CREDENTIALS\"");
    EXPECT_EQ(handover_command_text(TELE_PORTFOLIO, 7, s),
              "DS 1 7 C 555-1234 1 2400 C:\\ORV\\DATA\\ \"$TW_CREDENTIALS\"");
    // The item decides which credentials go along: the portfolio takes the Dow Jones password, the
    // complete run the Hale account. The command text holds the same placeholder for both.
    EXPECT_EQ(handover_credentials(TELE_COMPLETE_RUN, s), "USER01 SECRET 7A");
    EXPECT_EQ(handover_credentials(TELE_PORTFOLIO, s), "DJPASS");
    // Fits the 86-character buffer of the hand-over with fields at their widths.
    CommunicationSettings widest = s;
    widest.phone_number = std::string(13, '9');
    widest.data_path = "C:\\ABCDEFGHIJK\\";
    widest.hale_account = "ABCDEF GHIJKL MN";
    // 85 characters and the terminating zero fill the 86 of the buffer.
    EXPECT_LE(handover_command_text(TELE_OTHER_SERVICES, 3, widest).size(), 85u);
}

TEST(HandOver, SettingsCheck) {
    struct Case {
        void (*change)(CommunicationSettings&);
        int item;
        bool complete;
    };
    // The cases fix which field each item needs: the portfolio asks for the Dow Jones password and
    // passes with a blank account, the data base the other way round. An account of blanks counts
    // as empty, while one other character is enough. A port index of -1 still passes; -2 does not.
    const Case cases[] = {
        {[](CommunicationSettings&) {}, TELE_DATA_BASE, true},
        {[](CommunicationSettings& s) { s.phone_number.clear(); }, TELE_DATA_BASE, false},
        {[](CommunicationSettings& s) { s.port_index = -1; }, TELE_DATA_BASE, true},
        {[](CommunicationSettings& s) { s.port_index = -2; }, TELE_DATA_BASE, false},
        {[](CommunicationSettings& s) { s.port_index = -49; }, TELE_DATA_BASE, false},  // empty port
        {[](CommunicationSettings& s) { s.baud_rate = 0; }, TELE_COMPLETE_RUN, false},
        {[](CommunicationSettings& s) { s.data_path.clear(); }, TELE_TIMED_RUN, false},
        {[](CommunicationSettings& s) { s.dow_jones_password.clear(); }, TELE_PORTFOLIO, false},
        {[](CommunicationSettings& s) { s.dow_jones_password.clear(); }, TELE_DATA_BASE, true},
        {[](CommunicationSettings& s) { s.hale_account = "  "; }, TELE_DATA_BASE, false},
        {[](CommunicationSettings& s) { s.hale_account = "  "; }, TELE_PORTFOLIO, true},
        {[](CommunicationSettings& s) { s.hale_account = " X "; }, TELE_SINGLE_SECURITY, true},
    };
    int index = 0;
    for (const Case& k : cases) {
        // Each case starts from a new complete copy, so changes do not add up from case to case.
        CommunicationSettings s = complete_settings();
        k.change(s);
        EXPECT_EQ(communication_settings_complete(s, k.item), k.complete) << "case " << index;
        ++index;
    }
}

// ---- the main loop on scripted keys ---------------------------------------------------

using testing::attr;
using testing::screen_text;

// These are references to the backend's own script, so filling g_keys here fills the queue that
// the shell reads from.
std::deque<BiosKey>& g_keys = testing::scripted_keys().keys;
// One screen is kept each time the program waits for a key, so g_screens[i] is what was showing
// when key i of the script was asked for. g_attr_row9 is filled at the same waits and shares the
// index.
std::vector<std::string>& g_screens = testing::scripted_keys().screens;
std::vector<int> g_attr_row9;  // attribute at (9, 20): item 1 of Reports on Printer
void note_attr_row9() { g_attr_row9.push_back(attr(9, 20)); }
const Backend& SCRIPTED = testing::SCRIPTED_BACKEND;

BiosKey key(char c) { return {static_cast<uint8_t>(c), 0}; }
const BiosKey ESC{27, 1};

std::vector<int> g_calls;
void operation_11() { g_calls.push_back(11); }
void unattended_expert() { g_calls.push_back(41); }
void unattended_action() { g_calls.push_back(42); }
void system_parameters_stand_in() { g_calls.push_back(0); }

class MainLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        video_install(Adapter::vga);
        keyboard_clear();
        speaker_reset(true);
        // Today is fixed on a Saturday, so that finding the market date takes a step back even
        // without holidays.
        clock_set_today({2026, 12, 19});
        g_keys.clear();
        g_screens.clear();
        g_attr_row9.clear();
        testing::scripted_keys().on_wait = note_attr_row9;
        g_calls.clear();
        home.write_file("KLV.MSG", testing::one_line_message_file(
                                       {{101, "No communications program."}, {105, "Settings incomplete."}}));
        dos_set_program_folder(home.path());  // no tele.exe there
        backend_install(&SCRIPTED);
        // The menu's own operations stay out of the way: the tests install what they need.
        for (int n = 0; n < OPERATION_TABLE_SIZE; ++n) {
            // The operation table outlives the test, so each entry is saved before it is cleared;
            // TearDown puts them back for tests that look at the program's own table.
            saved_operations[n] = menu_operation(n);
            set_menu_operation(n, nullptr);
        }
    }
    void TearDown() override {
        backend_install(nullptr);
        for (int n = 0; n < OPERATION_TABLE_SIZE; ++n) set_menu_operation(n, saved_operations[n]);
        clock_use_host();
    }
    MenuOperation saved_operations[OPERATION_TABLE_SIZE] = {};
    int run(std::vector<std::string> args, std::vector<BiosKey> keys) {
        g_keys.assign(keys.begin(), keys.end());
        const int code = run_shell(StartArguments{std::move(args)});
        // Keys left over mean that the shell ended sooner than the script expected, which the exit
        // code alone would not show.
        EXPECT_TRUE(g_keys.empty()) << g_keys.size() << " keys left unread";
        return code;
    }
    testing::TempHome home;
};

TEST_F(MainLoopTest, MarketDateStartsOnTheLastTradingDay) {
    EXPECT_EQ(run({}, {ESC}), 0);
    EXPECT_STREQ(format_date_text(market_date), "12/18/26");  // 12/19/26 is a Saturday
    EXPECT_EQ(startup_video_mode, 3);
}

TEST_F(MainLoopTest, MarketDateStepsBackOverTheHolidaysOfTheParametersFile) {
    SystemParameters p = default_system_parameters();
    p.holidays[0] = parse_date_text("01/01/26");
    p.holidays[7] = parse_date_text("12/25/26");
    // Slot 8 is one of the last two, which exchange_holidays leaves at 0, so an extra closing day
    // fits there without displacing a regular holiday.
    p.holidays[8] = parse_date_text("12/18/26");  // the Friday before today's Saturday
    ASSERT_EQ(save_system_parameters(p), 0);
    EXPECT_EQ(run({}, {ESC}), 0);
    EXPECT_STREQ(format_date_text(market_date), "12/17/26");
}

TEST_F(MainLoopTest, AMonochromeDisplayRunsAColourHomeInBlackAndWhiteAndKeepsItsColours) {
    SystemParameters p = default_system_parameters();
    const ColourScheme colour = starting_colours(3, 1, BOARD_VGA);
    for (int i = 0; i < SYSPARMS_COLOURS; ++i) p.colours[i] = colour_setting(colour, i);
    p.holidays[0] = parse_date_text("01/01/26");
    p.holidays[7] = parse_date_text("12/25/26");
    // The file is saved once, before the loop, so each adapter's run starts from what the run
    // before it stored; colours lost on one display would show up in the next rounds as well.
    ASSERT_EQ(save_system_parameters(p), 0);
    ASSERT_EQ(dos_make_directory("C:\\ORV"), 0);
    ASSERT_EQ(dos_make_directory("C:\\ORV\\DATA"), 0);  // the data path the screen checks
    for (const Adapter adapter : {Adapter::mda, Adapter::hercules, Adapter::vga_mono}) {
        video_install(adapter);
        // System Parameters opened and left (it saves), then the bar left.
        set_menu_operation(0, saved_operations[0]);
        // F opens the first pull-down and Enter takes its first item, System Parameters. The three
        // Escs leave the screen, the pull-down and the bar in turn.
        EXPECT_EQ(run({}, {key('F'), key('\r'), ESC, ESC, ESC}), 0);
        const ColourScheme black_white = starting_colours(7, 0, 0);
        for (int i = 0; i < COLOUR_SETTING_COUNT; ++i)
            EXPECT_EQ(colour_setting(colour_scheme, i), colour_setting(black_white, i)) << i;
        SystemParameters stored;
        ASSERT_EQ(read_system_parameters(stored), 0);
        // The scheme in use is black and white, yet the file must still hold the colours: saving
        // from a monochrome display may not write the substitute scheme over them.
        for (int i = 0; i < SYSPARMS_COLOURS; ++i) EXPECT_EQ(stored.colours[i], colour_setting(colour, i)) << i;
    }
}

TEST_F(MainLoopTest, OperationReturnsToTheSamePullDownAndEscClearsIt) {
    set_menu_operation(11, operation_11);
    // R opens Reports on Printer, A runs Action List, Esc leaves the pull-down, Esc the bar.
    EXPECT_EQ(run({}, {key('R'), key('A'), ESC, ESC}), 0);
    EXPECT_EQ(g_calls, (std::vector<int>{11}));
    // Four keys give four screens: the bar, the opened pull-down, the pull-down after the
    // operation, and the bar after the first Esc.
    ASSERT_EQ(g_screens.size(), 4u);
    // After the operation the pull-down is open again with Action List highlighted.
    EXPECT_NE(g_screens[2].find("Expert Analysis"), std::string::npos);
    EXPECT_EQ(g_attr_row9[2], 0x4F);
    // After Esc in the pull-down its rectangle is cleared and the bar takes keys.
    EXPECT_EQ(g_screens[3].find("Expert Analysis"), std::string::npos);
    EXPECT_NE(g_screens[3].find("Reports on"), std::string::npos);
    EXPECT_EQ(g_attr_row9[3], 0x71);  // screen pair: blue on grey
    // Shut-down leaves a grey screen.
    std::string grey;
    // screen_text gives 25 rows of 80 cells, each closed by a line end.
    for (int r = 0; r < 25; ++r) grey += std::string(80, ' ') + "\n";
    EXPECT_EQ(screen_text(), grey);
    EXPECT_EQ(attr(12, 40), 0x07);
}

TEST_F(MainLoopTest, MissingParametersOpenTheSystemParametersScreenFirst) {
    set_menu_operation(0, system_parameters_stand_in);
    EXPECT_EQ(run({}, {ESC}), 0);
    EXPECT_EQ(g_calls, (std::vector<int>{0}));
    EXPECT_TRUE(home.exists("SYSPARMS.IDX"));
    g_calls.clear();
    EXPECT_EQ(run({}, {ESC}), 0);  // now the file is there
    EXPECT_TRUE(g_calls.empty());
}

// This test does not use the fixture, whose SetUp empties the table, so it sees the operations the
// program really wires.
TEST(Dispatch, WiredOperations) {
    EXPECT_NE(menu_operation(0), nullptr);   // System Parameters
    EXPECT_NE(menu_operation(12), nullptr);  // Master Security List report
    EXPECT_NE(menu_operation(18), nullptr);  // Expert Track Record, the last report
    EXPECT_EQ(menu_operation(19), nullptr);  // numbers that do not occur
    // Numbers outside the table on either side give no operation instead of reading past its ends.
    EXPECT_EQ(menu_operation(-1), nullptr);
    EXPECT_EQ(menu_operation(OPERATION_TABLE_SIZE), nullptr);
    EXPECT_FALSE(run_menu_operation(19));
}

TEST_F(MainLoopTest, ItemsWithoutAnOperationReturnToThePullDown) {
    EXPECT_EQ(run({}, {key('F'), key('S'), ESC, ESC}), 0);
    ASSERT_EQ(g_screens.size(), 4u);
    EXPECT_NE(g_screens[2].find("System Parameters"), std::string::npos);
}

TEST_F(MainLoopTest, IncompleteSettingsShowMessage105) {
    // The message takes a key of its own: the first Esc closes it, the second leaves the
    // pull-down, the third the bar.
    EXPECT_EQ(run({}, {key('T'), key('D'), ESC, ESC, ESC}), 0);
    ASSERT_EQ(g_screens.size(), 5u);
    EXPECT_NE(g_screens[2].find("Settings incomplete."), std::string::npos);
    EXPECT_NE(g_screens[3].find("Other Services"), std::string::npos);  // back in the pull-down
    EXPECT_EQ(g_screens[3].find("Settings incomplete."), std::string::npos);
}

TEST_F(MainLoopTest, OtherServicesWithoutTeleExeShowsMessage101AndGoesOn) {
    // The settings are as incomplete as in the test before, yet message 101 appears and not 105:
    // this item goes on to look for the program without being stopped by them.
    EXPECT_EQ(run({}, {key('T'), key('O'), ESC, ESC, ESC}), 0);
    ASSERT_EQ(g_screens.size(), 5u);
    EXPECT_NE(g_screens[2].find("No communications program."), std::string::npos);
    EXPECT_NE(g_screens[3].find("Other Services"), std::string::npos);
}

TEST_F(MainLoopTest, TeleStartOpensTheTelephonePullDownOnTheItem) {
    set_menu_operation(41, unattended_expert);
    set_menu_operation(42, unattended_action);
    // The 5 is the item to preset. The last argument, the status, is 1, so the two reports must
    // not run although both are installed.
    EXPECT_EQ(run({"TELE", "5", "3", "1"}, {ESC, ESC}), 0);
    EXPECT_TRUE(g_calls.empty());
    ASSERT_EQ(g_screens.size(), 2u);
    // The first key is asked for in the Telephone Update pull-down on Single Security.
    EXPECT_NE(g_screens[0].find("Single Security"), std::string::npos);
    // A row takes 81 characters with its line end. Item 0 of a pull-down stands in row 8, so item
    // 5 is in row 13, from column 48 on.
    const size_t row13 = 13 * 81;
    EXPECT_EQ(g_screens[0].substr(row13 + 48, 15), "Single Security");
    // The preset is used once: after Esc the pull-down's selection is 0 again.
    EXPECT_EQ(shell_menus()[MENU_TELEPHONE].selection, 0);
}

TEST_F(MainLoopTest, TeleStartAfterACompleteRunPrintsBothReportsFirst) {
    set_menu_operation(41, unattended_expert);
    set_menu_operation(42, unattended_action);
    struct Case {
        std::vector<std::string> args;
        std::vector<int> calls;
    };
    // Both reports need item 2 or 3 together with a status of 0. A status left out does not count
    // as 0, and an item that is no number reads as 0, which is neither of the two. Every case
    // still opens the Telephone pull-down, hence two Escs.
    const Case cases[] = {
        {{"TELE", "2", "3", "0"}, {41, 42}},
        {{"TELE", "3", "3", "0"}, {41, 42}},
        {{"TELE", "2", "3", "1"}, {}},
        {{"TELE", "4", "3", "0"}, {}},
        {{"TELE", "2", "3"}, {}},
        {{"TELE", "x", "3", "0"}, {}},
    };
    for (const Case& k : cases) {
        g_calls.clear();
        EXPECT_EQ(run(k.args, {ESC, ESC}), 0);
        EXPECT_EQ(g_calls, k.calls) << k.args[1] << " " << (k.args.size() > 3 ? k.args[3] : "-");
    }
}

// A key typed while the reports of a "TELE" start print (or while the update's summary
// showed) is dropped before the restarted menu reads keys: an Enter a moment too late
// would otherwise start the update again. The key script's own keys stay. The typed key
// is held as a terminal's key feed holds it: given when the program next waits.
int g_typed_held = 0;
void typed_during_the_reports() {
    g_calls.push_back(42);
    // The Enter goes in front of the script's keys, where it would be the first key the menu reads
    // if nothing dropped it.
    g_keys.push_front(BiosKey{13, 0x1C});
    ++g_typed_held;
}
void drop_typed_keys() {
    // The -1 marks the moment of the drop among the operation numbers, so the test can check that
    // it comes after the reports.
    g_calls.push_back(-1);
    // Only as many keys are taken as were typed; clearing the whole queue would also remove the
    // script's Escs and leave the menu without a key to end on.
    for (; g_typed_held > 0; --g_typed_held) g_keys.pop_front();
    keyboard_clear();
}
TEST_F(MainLoopTest, ATeleRestartDropsKeysTypedBeforeItsMenuShows) {
    Backend dropping = SCRIPTED;
    dropping.drop_typed = drop_typed_keys;
    backend_install(&dropping);
    set_menu_operation(41, unattended_expert);
    set_menu_operation(42, typed_during_the_reports);
    // With status 1 no report runs and no key is typed, but the drop must still take place once.
    for (const char* status : {"0", "1"}) {
        SCOPED_TRACE(status);
        g_calls.clear();
        g_screens.clear();
        g_typed_held = 0;
        EXPECT_EQ(run({"TELE", "2", "3", status}, {ESC, ESC}), 0);
        const std::vector<int> calls = status[0] == '0' ? std::vector<int>{41, 42, -1} : std::vector<int>{-1};
        EXPECT_EQ(g_calls, calls);
        // The menu's first key is the script's Esc: no hand-over was tried for an Enter.
        ASSERT_EQ(g_screens.size(), 2u);
        EXPECT_EQ(g_screens[1].find("No communications program."), std::string::npos);
    }
    // The copy is local to this test, so the installed backend must not go on pointing to it after
    // the test returns.
    backend_install(&SCRIPTED);
}

TEST_F(MainLoopTest, GraphicsModeAtStartIsSwitchedToText) {
    set_bios_mode(6);
    EXPECT_EQ(run({}, {ESC}), 0);
    EXPECT_EQ(startup_video_mode, 2);
    // The first run left a text mode behind, so graphics mode has to be set again for the second
    // one. There the mode given after LOGO decides, 3 instead of 2.
    set_bios_mode(6);
    EXPECT_EQ(run({"LOGO", "3"}, {ESC}), 0);
    EXPECT_EQ(startup_video_mode, 3);
    EXPECT_EQ(get_video_mode(), 3);
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

TEST(DemoHome, ExchangeHolidaysOfAYear) {
    struct Case {
        int year;
        const char* dates[8];
    };
    // The years cover the weekend rules. Independence Day moves from Saturday to Friday in 2026
    // and from Sunday to Monday in 2021, and Christmas does the same in 2021 and 2022. New Year
    // moves from Sunday to Monday in 2023 but stays on its Saturday in 2022, as the Friday before
    // belongs to the old year.
    const Case cases[] = {
        {2026, {"01/01/26", "02/16/26", "04/03/26", "05/25/26", "07/03/26", "09/07/26", "11/26/26", "12/25/26"}},
        {2022, {"01/01/22", "02/21/22", "04/15/22", "05/30/22", "07/04/22", "09/05/22", "11/24/22", "12/26/22"}},
        {2021, {"01/01/21", "02/15/21", "04/02/21", "05/31/21", "07/05/21", "09/06/21", "11/25/21", "12/24/21"}},
        {2023, {"01/02/23", "02/20/23", "04/07/23", "05/29/23", "07/04/23", "09/04/23", "11/23/23", "12/25/23"}},
        {1989, {"01/02/89", "02/20/89", "03/24/89", "05/29/89", "07/04/89", "09/04/89", "11/23/89", "12/25/89"}},
    };
    for (const Case& k : cases) {
        // The array is not initialised, so exchange_holidays has to write the unused slots 8 and 9
        // as well; the checks for 0 below rely on it.
        DayNumber slots[HOLIDAY_SLOTS];
        exchange_holidays(k.year, slots);
        for (int i = 0; i < 8; ++i)
            EXPECT_STREQ(format_date_text(slots[i]), k.dates[i]) << k.year << " slot " << i;
        EXPECT_EQ(slots[8], 0);
        EXPECT_EQ(slots[9], 0);
    }
}

}  // namespace
}  // namespace tw
