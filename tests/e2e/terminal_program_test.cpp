// The program itself on the terminal back end, as a person meets it: build/trendwright
// runs in a pseudo-terminal of tmux on a prepared home; the test reads the drawn screen
// back from tmux and types keys through it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/host_run.h"
#include "support/required_tool.h"
#include "support/tmux_session.h"

namespace fs = std::filesystem;
using tw::testing::shell_quoted;
using tw::testing::TempDir;
using tw::testing::without_tw_settings;

namespace {

const std::string PROGRAM = std::string(TW_BUILD_DIR) + "/trendwright";
const char* const TODAY = "12/19/2026";
const char* const HELP_PROMPT = "Press any key to exit help message.";

// A home with its parameters (and this year's holidays), so the program starts on the
// main menu: the demo set-up run once on the headless back end.
bool prepare(const fs::path& home) {
    const std::string command = without_tw_settings(shell_quoted(PROGRAM) + " --demo --home " +
                                                    shell_quoted(home.string()) + " --backend headless --today " +
                                                    TODAY + " --keys '<Esc>' >/dev/null 2>&1");
    return std::system(command.c_str()) == 0 && fs::exists(home / "SYSPARMS.IDX");
}

// The SGR attributes in force at byte `at` of a capture with escapes ("1 7" for bold
// reverse), whatever order tmux wrote them in; default colours (39, 49) are left out.
std::string attributes_at(const std::string& capture, size_t at) {
    std::set<int> state;
    for (size_t i = 0; i + 1 < at && i + 1 < capture.size(); ++i) {
        if (capture[i] != '\x1b' || capture[i + 1] != '[') continue;
        const size_t end = capture.find('m', i);
        if (end == std::string::npos || end >= at) break;
        std::istringstream params(capture.substr(i + 2, end - i - 2));
        std::string p;
        bool any = false;
        while (std::getline(params, p, ';')) {
            any = true;
            const int n = std::atoi(p.c_str());
            if (n == 0) state.clear();
            else if (n != 39 && n != 49) state.insert(n);
        }
        if (!any) state.clear();
        i = end;
    }
    std::string out;
    for (int n : state) out += (out.empty() ? "" : " ") + std::to_string(n);
    return out;
}

std::string program_on_terminal(const fs::path& home) {
    return without_tw_settings(shell_quoted(PROGRAM) + " --home " + shell_quoted(home.string()) +
                               " --backend terminal --no-bell --today " + TODAY);
}

// The ASCII text of `count` cells from a column (other characters as '?').
std::string cells(const std::vector<std::u32string>& lines, size_t row, size_t column, size_t count) {
    std::string s;
    if (row >= lines.size()) return s;
    for (size_t i = column; i < column + count && i < lines[row].size(); ++i) {
        s += lines[row][i] < 128 ? static_cast<char>(lines[row][i]) : '?';
    }
    return s;
}
// tmux leaves out the blanks at the end of a line.
bool blank(const std::vector<std::u32string>& lines, size_t row) {
    return row < lines.size() && lines[row].find_first_not_of(U' ') == std::u32string::npos;
}
char32_t cell(const std::vector<std::u32string>& lines, size_t row, size_t column) {
    return row < lines.size() && column < lines[row].size() ? lines[row][column] : U'\0';
}

class TerminalProgram : public ::testing::Test {
protected:
    void SetUp() override {
        TW_REQUIRE_TOOL(tw::testing::have_tmux(), "tmux is not installed");
        // Homes get their message file from beside the program.
        ASSERT_TRUE(fs::exists(fs::path(TW_BUILD_DIR) / "KLV.MSG")) << "build the klv_msg target first";
        ASSERT_TRUE(prepare(home.path));
    }
    TempDir home{"twterm"};
};

TEST_F(TerminalProgram, DrawsTheMenuBarAndRoundTripsAHelpBox) {
    tw::testing::TmuxSession s(program_on_terminal(home.path));
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.wait_for("Maintenance")) << s.last();

    // The bar: frame rows 3 to 6, title centred on the top edge, the six two-line titles
    // at their columns, the first one highlighted.
    auto lines = tw::testing::screen_lines(s.last());
    ASSERT_GE(lines.size(), 25u) << s.last();
    EXPECT_EQ(cell(lines, 3, 0), U'\u2552');
    EXPECT_EQ(cell(lines, 3, 79), U'\u2555');
    EXPECT_EQ(cells(lines, 3, 33, 13), " The Kelvane ");
    EXPECT_EQ(cell(lines, 4, 0), U'\u2502');
    EXPECT_EQ(cell(lines, 5, 79), U'\u2502');
    EXPECT_EQ(cell(lines, 6, 0), U'\u2558');
    EXPECT_EQ(cell(lines, 6, 79), U'\u255b');
    const struct {
        size_t column;
        const char* first;
        const char* second;
    } titles[] = {{1, " File ", " Maintenance "}, {18, " Reports on ", " Printer "},
                  {34, " Profit ", " Manager "},  {47, " Telephone ", " Update "},
                  {61, " Market ", " Date "},     {72, " Stock ", " Plots "}};
    for (const auto& t : titles) {
        SCOPED_TRACE(t.column);
        EXPECT_EQ(cells(lines, 4, t.column, std::char_traits<char>::length(t.first)), t.first);
        EXPECT_EQ(cells(lines, 5, t.column, std::char_traits<char>::length(t.second)), t.second);
    }
    for (size_t row : {0u, 1u, 2u, 7u, 12u, 24u}) EXPECT_TRUE(blank(lines, row)) << row;
    // Colours: the frame blue on grey, the highlight bright white on red.
    ASSERT_TRUE(s.wait_for(" File ", true));
    const std::string coloured = s.last();
    const size_t file = coloured.find(" File ");
    EXPECT_NE(coloured.rfind("41m", file), std::string::npos) << coloured.substr(0, file);
    EXPECT_NE(coloured.find("34m"), std::string::npos);
    EXPECT_NE(coloured.find("47m"), std::string::npos);

    // F1 opens the help box of "File Maintenance" over the bar; any key closes it again.
    s.keys("F1");
    ASSERT_TRUE(s.wait_for(HELP_PROMPT)) << s.last();
    lines = tw::testing::screen_lines(s.last());
    EXPECT_EQ(cell(lines, 4, 9), U'\u2554');
    EXPECT_NE(cells(lines, 4, 10, 60).find("File Maintenance"), std::string::npos) << s.last();
    EXPECT_NE(cells(lines, 24, 0, 80).find(HELP_PROMPT), std::string::npos);
    s.keys("x");
    ASSERT_TRUE(s.wait_for_absence(HELP_PROMPT)) << s.last();
    lines = tw::testing::screen_lines(s.last());
    EXPECT_EQ(cells(lines, 4, 1, 6), " File ");
    EXPECT_EQ(cells(lines, 4, 10, 8), "        ");  // the box's cells are restored
    EXPECT_TRUE(blank(lines, 24));

    // A letter opens its pull-down under the bar; Esc closes it.
    s.keys("R");
    ASSERT_TRUE(s.wait_for("Check Stop Loss")) << s.last();
    lines = tw::testing::screen_lines(s.last());
    EXPECT_EQ(cells(lines, 8, 19, 15), "Expert Analysis");
    s.keys("Escape");
    ASSERT_TRUE(s.wait_for_absence("Check Stop Loss")) << s.last();

    // Esc on the bar ends the program with exit code 0 and gives the terminal back.
    s.keys("Escape");
    EXPECT_EQ(s.wait_for_exit(), 0) << s.last();
    EXPECT_EQ(s.last().find("Kelvane"), std::string::npos) << s.last();
}

TEST_F(TerminalProgram, OnATerminalWithoutColoursTheHighlightStillStandsOut) {
    tw::testing::TmuxSession s(program_on_terminal(home.path), "vt100");
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.wait_for("Maintenance")) << s.last();
    // The whole capture: tmux carries attributes over from one line to the next.
    std::string line = s.screen(true);
    for (const char* colour : {"[41m", ";41m", "[47m", ";47m"})
        EXPECT_EQ(line.find(colour), std::string::npos) << colour;
    const std::string highlighted = attributes_at(line, line.find(" File ")),
                      plain = attributes_at(line, line.find("Reports on"));
    EXPECT_NE(highlighted, plain) << line;
    // The highlight moves with the cursor key and looks the same on its new item.
    s.keys("Right");
    ASSERT_TRUE(tw::testing::TmuxSession::poll_until(
        [&] {
            line = s.screen(true);
            return attributes_at(line, line.find("Reports on")) == highlighted;
        },
        std::chrono::seconds(5)))
        << line;
    EXPECT_EQ(attributes_at(line, line.find(" File ")), plain) << line;
    s.keys("Escape");
    EXPECT_EQ(s.wait_for_exit(), 0) << s.last();
}

TEST_F(TerminalProgram, An80x24TerminalShowsTheNoticeAndKeepsKeysUntilTheScreenShows) {
    tw::testing::TmuxSession s(program_on_terminal(home.path), "tmux-256color", 80, 24);
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.wait_for("(it is now 80 x 24).")) << s.last();
    EXPECT_NE(s.last().find("to at least 80 x 25 characters"), std::string::npos) << s.last();
    EXPECT_NE(s.last().find("Drag a corner of the window,"), std::string::npos) << s.last();
    // Keys behind the notice do nothing that cannot be seen: Esc on the bar would leave
    // the program.
    s.keys("Escape");
    EXPECT_EQ(s.wait_for_exit(std::chrono::milliseconds(300)), -1) << s.last();
    s.keys("Escape");
    EXPECT_EQ(s.wait_for_exit(std::chrono::milliseconds(600)), -1) << s.last();
    EXPECT_NE(s.last().find("(it is now 80 x 24)."), std::string::npos) << s.last();
    // Once the screen shows they act: the program ends.
    s.resize(80, 25);
    EXPECT_EQ(s.wait_for_exit(), 0) << s.last();
}

TEST_F(TerminalProgram, ALargerTerminalShowsTheScreenCentred) {
    tw::testing::TmuxSession s("env -u COLORTERM " + program_on_terminal(home.path), "tmux-256color", 120, 40);
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.wait_for("Maintenance", true)) << s.last();
    // The border is in the screen's background: grey, as the main screen.
    const std::string capture = s.last();
    EXPECT_NE(attributes_at(capture, capture.find('\n')).find("47"), std::string::npos) << capture;
    ASSERT_TRUE(s.wait_for("Maintenance")) << s.last();
    const auto lines = tw::testing::screen_lines(s.last());
    // 40 - 25 = 15 rows: 7 above; 120 - 80 = 40 columns: 20 to the left.
    EXPECT_EQ(cell(lines, 3 + 7, 0 + 20), U'\u2552') << s.last();
    EXPECT_EQ(cell(lines, 3 + 7, 79 + 20), U'\u2555');
    EXPECT_EQ(cells(lines, 4 + 7, 1 + 20, 6), " File ");
    EXPECT_EQ(cells(lines, 3 + 7, 33 + 20, 13), " The Kelvane ");
    for (size_t row : {0u, 6u, 32u, 39u}) EXPECT_TRUE(blank(lines, row)) << row;
    s.keys("F1");
    ASSERT_TRUE(s.wait_for(HELP_PROMPT)) << s.last();
    EXPECT_NE(cells(tw::testing::screen_lines(s.last()), 24 + 7, 20, 80).find(HELP_PROMPT), std::string::npos);
    s.keys("x");
    s.keys("Escape");
    EXPECT_EQ(s.wait_for_exit(), 0) << s.last();
}

TEST_F(TerminalProgram, CtrlZGivesTheShellTheTerminalAndFgRestoresTheScreen) {
    // A shell with job control runs the program, then waits for a line, then fg.
    const std::string script = "set -m; " + program_on_terminal(home.path) +
                               "; echo SHELL-HAS-THE-TERMINAL; read line; fg";
    tw::testing::TmuxSession s("bash -c " + shell_quoted(script));
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.wait_for("Maintenance")) << s.last();
    s.keys("R");
    ASSERT_TRUE(s.wait_for("Check Stop Loss")) << s.last();
    s.keys("C-z");
    ASSERT_TRUE(s.wait_for("SHELL-HAS-THE-TERMINAL")) << s.last();
    EXPECT_EQ(s.last().find("Check Stop Loss"), std::string::npos) << s.last();
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for("Check Stop Loss")) << s.last();
    const auto lines = tw::testing::screen_lines(s.last());
    EXPECT_EQ(cells(lines, 8, 19, 15), "Expert Analysis") << s.last();
    EXPECT_EQ(s.last().find("SHELL-HAS-THE-TERMINAL"), std::string::npos) << s.last();
    s.keys("Escape");
    s.keys("Escape");
    EXPECT_EQ(s.wait_for_exit(), 0) << s.last();
}

TEST_F(TerminalProgram, TwentyFourBitColourGivesThePcsOwnColours) {
    for (const bool direct : {true, false}) {
        SCOPED_TRACE(direct);
        tw::testing::TmuxSession s((direct ? "env COLORTERM=truecolor " : "env -u COLORTERM ") +
                                   program_on_terminal(home.path));
        ASSERT_TRUE(s.started());
        ASSERT_TRUE(s.wait_for(" File ", true)) << s.last();
        const std::string capture = s.last();
        // The bar: grey 170,170,170 behind it, bright white 255,255,255 on red 170,0,0.
        for (const char* sequence : {"48;2;170;170;170", "38;2;255;255;255", "48;2;170;0;0"})
            EXPECT_EQ(capture.find(sequence) != std::string::npos, direct) << sequence << capture;
        EXPECT_EQ(capture.find("47m") != std::string::npos, !direct) << capture;
        s.keys("Escape");
        EXPECT_EQ(s.wait_for_exit(), 0) << s.last();
    }
}

// Sixty keys through the maintenance, portfolio and menu screens: each as tmux names it
// and as a terminal sends it. The menus and fields empty the type-ahead when they open,
// so keys that come in one write must still reach them one at a time.
struct TypedKey {
    const char* name;
    const char* bytes;
};
std::vector<TypedKey> sixty_keys() {
    std::vector<TypedKey> keys;
    // A letter is its own name and its own byte.
    static char letters_store[128][2] = {};
    const auto text = [&](const char* letters) {
        for (const char* c = letters; *c; ++c) {
            char* one = letters_store[static_cast<unsigned char>(*c) & 0x7F];
            one[0] = *c;
            keys.push_back({one, one});
        }
    };
    const TypedKey enter{"Enter", "\r"}, esc{"Escape", "\x1b"}, down{"Down", "\x1b[B"}, up{"Up", "\x1b[A"},
        right{"Right", "\x1b[C"}, pgdn{"NPage", "\x1b[6~"}, f1{"F1", "\x1bOP"};
    text("FM");
    keys.insert(keys.end(), {pgdn, down, down, down, up, esc});
    text("PALDN");
    keys.push_back(enter);
    text("121826");
    keys.insert(keys.end(), {enter, esc, esc, esc, right, down, down, down, right, down, esc});
    text("PC");
    keys.push_back(f1);
    text("xGROW");
    keys.insert(keys.end(), {enter, down, down, up, esc});
    text("IRA");
    keys.insert(keys.end(), {enter, esc, esc});
    text("PSGROW");
    keys.insert(keys.end(), {enter, down, down, up});
    return keys;
}

TEST_F(TerminalProgram, KeysPastedInOneWriteActAsKeysTypedOneByOne) {
    const std::vector<TypedKey> keys = sixty_keys();
    ASSERT_EQ(keys.size(), 60u);
    std::string bytes;
    for (const TypedKey& k : keys) bytes += k.bytes;

    // Typed one at a time, each after the screen has settled from the one before.
    std::string typed;
    {
        TempDir copy("twtyped");
        fs::copy(home.path, copy.path, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        tw::testing::TmuxSession s(program_on_terminal(copy.path));
        ASSERT_TRUE(s.started());
        ASSERT_TRUE(s.wait_for("Maintenance")) << s.last();
        for (const TypedKey& k : keys) {
            s.keys(tw::testing::shell_quoted(k.name));
            ASSERT_TRUE(s.wait_until_still()) << k.name;
        }
        typed = s.last();
    }
    ASSERT_NE(typed.find("Stop Loss Analysis"), std::string::npos) << typed;
    ASSERT_NE(typed.find("1006 11/10/26 B NRTH"), std::string::npos) << typed;

    // The same keys in one write: a plain burst, and a bracketed paste.
    for (const bool bracketed : {false, true}) {
        SCOPED_TRACE(bracketed ? "bracketed paste" : "one write");
        TempDir copy("twpasted");
        fs::copy(home.path, copy.path, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        tw::testing::TmuxSession s(program_on_terminal(copy.path));
        ASSERT_TRUE(s.started());
        ASSERT_TRUE(s.wait_for("Maintenance")) << s.last();
        ASSERT_TRUE(s.wait_until_still());
        s.paste(bytes, bracketed);
        ASSERT_TRUE(s.wait_for("1006 11/10/26 B NRTH")) << s.last();
        ASSERT_TRUE(s.wait_until_still());
        EXPECT_EQ(s.last(), typed);
    }
}

TEST_F(TerminalProgram, StockPlotsGiveBackTheMenuIntact) {
    tw::testing::TmuxSession s(program_on_terminal(home.path));
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.wait_for("Maintenance")) << s.last();
    const std::string menu = s.screen();
    // S opens the plots; a ticker, a cursor step, a panel change, then Esc. The screen
    // drops keys typed ahead of the cursor loop, so each waits for the drawing before it.
    s.keys("S");
    ASSERT_TRUE(s.wait_for_absence("Maintenance")) << s.last();
    const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(400)); };
    for (const char* key : {"A", "L", "D", "N", "Enter"}) s.keys(key);
    pause();
    s.keys("Left");
    pause();
    s.keys("Up");
    pause();
    s.keys("Escape");
    ASSERT_TRUE(s.wait_for("Maintenance")) << s.last();
    EXPECT_TRUE(tw::testing::TmuxSession::poll_until([&] { return s.screen() == menu; }, std::chrono::seconds(5)))
        << s.screen();
    s.keys("Escape");
    EXPECT_EQ(s.wait_for_exit(), 0) << s.last();
}

TEST_F(TerminalProgram, EntersTypedAsTheUpdateSummaryGoesBackStartNoSecondUpdate) {
    // Complete Run, then Enter to leave its summary and three more Enters a moment later,
    // as a user does who presses it again because the summary seemed not to go: the
    // restarted menu, on Complete Run, must not act on them.
    tw::testing::TmuxSession s(program_on_terminal(home.path));
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.wait_for("Maintenance")) << s.last();
    ASSERT_TRUE(s.wait_until_still());
    s.keys("T");
    ASSERT_TRUE(s.wait_for("Complete Run")) << s.last();
    s.keys("C");
    ASSERT_TRUE(s.wait_for("press any key to return now", false, std::chrono::seconds(20))) << s.last();
    for (int i = 0; i < 4; ++i) {
        s.keys("Enter");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    ASSERT_TRUE(s.wait_for("Other Services", false, std::chrono::seconds(20))) << s.last();
    ASSERT_TRUE(s.wait_until_still(std::chrono::milliseconds(1500), std::chrono::seconds(20))) << s.last();
    EXPECT_NE(s.last().find("Other Services"), std::string::npos) << s.last();

    size_t jobs = 0;
    for (const auto& e : fs::directory_iterator(home.path / "PRINT")) jobs += e.path().extension() == ".prn";
    EXPECT_EQ(jobs, 1u) << "one update, one unattended printout";
    const std::string log = tw::testing::read_host_file(home.path / "COMM.ER");
    size_t runs = 0;
    for (size_t at = log.find("--- "); at != std::string::npos; at = log.find("\n--- ", at + 1)) ++runs;
    EXPECT_EQ(runs, 1u) << log;
    s.keys("Escape");
    s.keys("Escape");
    EXPECT_EQ(s.wait_for_exit(), 0) << s.last();
}

}  // namespace
