// The terminal back end as a person meets it: tw_screen_demo runs in a pseudo-terminal
// of tmux, which plays the terminal emulator; the test reads the drawn screen back from
// tmux and types keys through it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "support/host_run.h"
#include "support/required_tool.h"
#include "support/tmux_session.h"

namespace {

using tw::testing::have_tmux;

// The demo at 80 x 25 with the given arguments.
struct TmuxSession : tw::testing::TmuxSession {
    explicit TmuxSession(const std::string& arguments, const std::string& term = "tmux-256color")
        : tw::testing::TmuxSession(std::string(TW_BUILD_DIR) + "/tw_screen_demo " + arguments, term) {}
};

TEST(TerminalPty, DrawsBoxGlyphsAndColoursAndTranslatesKeys) {
    TW_REQUIRE_TOOL(have_tmux(), "tmux is not installed");
    TmuxSession s("");
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.wait_for("Press keys; Esc ends.")) << s.last();
    std::string screen = s.screen();
    EXPECT_NE(screen.find("          ╔══════"), std::string::npos) << screen;
    EXPECT_NE(screen.find("══╝"), std::string::npos);
    EXPECT_NE(screen.find("║         Terminal check"), std::string::npos);
    EXPECT_NE(screen.find("board 5 colour 1 mode 3"), std::string::npos);
    EXPECT_NE(screen.find("▒▒▒▒"), std::string::npos);
    // Title in bright yellow on blue: terminal colours 93 (bright yellow) and 44 (blue).
    ASSERT_TRUE(s.wait_for("Terminal check", true));
    std::string coloured = s.last();
    size_t title = coloured.find("Terminal check");
    size_t blue = coloured.rfind("44m", title);
    size_t yellow = coloured.rfind("93m", title);
    EXPECT_NE(blue, std::string::npos);
    EXPECT_NE(yellow, std::string::npos);

    struct Key {
        const char* tmux;
        const char* shown;
    } keys[] = {
        {"F1", "flag 1 code 59."},
        {"C-Left", "flag 1 code 115."},
        {"C-Right", "flag 1 code 116."},
        {"Home", "flag 1 code 71."},
        {"C-Home", "flag 1 code 119."},
        {"End", "flag 1 code 79."},
        {"C-End", "flag 1 code 117."},
        {"PgUp", "flag 1 code 73."},
        {"C-PgUp", "flag 1 code 132."},
        {"C-PgDn", "flag 1 code 118."},
        {"IC", "flag 1 code 82."},
        {"DC", "flag 1 code 83."},
        {"Up", "flag 1 code 72."},
        {"Down", "flag 1 code 80."},
        {"Enter", "flag 0 code 13."},
        {"C-j", "flag 0 code 10."},  // Ctrl-Enter
        // The pane's erase character is DEL: Backspace is DEL, Ctrl-H the other one.
        {"BSpace", "flag 0 code 8."},
        {"C-h", "flag 0 code 127."},
        {"M-BSpace", "flag 0 code 127."},
        {"C-c", "flag 1 code 3."},
        {"C-k", "flag 0 code 11."},
        {"x", "flag 0 code 120."},
    };
    std::string previous;
    for (const Key& k : keys) {
        SCOPED_TRACE(k.tmux);
        if (previous == k.shown) {
            s.keys("a");
            ASSERT_TRUE(s.wait_for("flag 0 code 97."));
        }
        s.keys(k.tmux);
        EXPECT_TRUE(s.wait_for(k.shown)) << s.last();
        previous = k.shown;
    }
    s.keys("Escape");
    EXPECT_EQ(s.wait_for_exit(), 0) << s.last();
}

TEST(TerminalPty, SmallTerminalGetsANoticeAndResizeRepaints) {
    TW_REQUIRE_TOOL(have_tmux(), "tmux is not installed");
    TmuxSession s("");
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.wait_for("Press keys; Esc ends."));
    s.resize(60, 20);
    EXPECT_TRUE(s.wait_for("(it is now 60 x 20).")) << s.last();
    EXPECT_TRUE(s.wait_for("Please enlarge the terminal"));
    // Keys typed behind the notice wait, and arrive once the screen shows.
    s.keys("F1");
    s.resize(80, 25);
    EXPECT_TRUE(s.wait_for("flag 1 code 59.")) << s.last();
    EXPECT_NE(s.last().find("Terminal check"), std::string::npos);
    EXPECT_EQ(s.last().find("enlarge"), std::string::npos);
    s.keys("Escape");
    EXPECT_EQ(s.wait_for_exit(), 0) << s.last();
}

TEST(TerminalPty, AsciiGlyphsAndMonochromeAdapter) {
    TW_REQUIRE_TOOL(have_tmux(), "tmux is not installed");
    TmuxSession s("--ascii --adapter mda");
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.wait_for("Press keys; Esc ends.")) << s.last();
    EXPECT_NE(s.last().find("          +======"), std::string::npos) << s.last();
    EXPECT_NE(s.last().find("|         Terminal check"), std::string::npos);
    EXPECT_NE(s.last().find("board 0 colour 0 mode 7"), std::string::npos);
    EXPECT_NE(s.last().find("::::"), std::string::npos);
    s.keys("Escape");
    EXPECT_EQ(s.wait_for_exit(), 0) << s.last();
}

TEST(TerminalPty, BlinkBitBlinksOrBrightensTheBackground) {
    TW_REQUIRE_TOOL(have_tmux(), "tmux is not installed");
    // Attribute 94 (red on blue with bit 7): blinking red on blue by default; with
    // blinking switched off on the adapter, red on bright blue (104) without blinking.
    for (const bool blink : {true, false}) {
        SCOPED_TRACE(blink ? "blink" : "bright background");
        TmuxSession s(blink ? "" : "--no-blink");
        ASSERT_TRUE(s.started());
        ASSERT_TRUE(s.wait_for("Blinking red", true)) << s.last();
        const std::string& screen = s.last();
        const size_t text = screen.find("Blinking red");
        const size_t line = screen.rfind('\n', text);
        const std::string before = screen.substr(line + 1, text - line - 1);
        EXPECT_EQ(before.find("[5m") != std::string::npos, blink) << before;
        EXPECT_NE(before.find("31m"), std::string::npos) << before;
        EXPECT_NE(before.find(blink ? "[44m" : "[104m"), std::string::npos) << before;
        s.keys("Escape");
        EXPECT_EQ(s.wait_for_exit(), 0) << s.last();
    }
}

TEST(TerminalPty, LocaleWithoutUtf8GetsAsciiGlyphs) {
    TW_REQUIRE_TOOL(have_tmux(), "tmux is not installed");
    // The program's locale says its terminal is not UTF-8: box lines and shades come out
    // as ASCII, not as UTF-8 bytes that terminal would show as garbage.
    tw::testing::TmuxSession s(std::string("env LC_ALL=C ") + TW_BUILD_DIR + "/tw_screen_demo", "tmux-256color");
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.wait_for("Press keys; Esc ends.")) << s.last();
    EXPECT_NE(s.last().find("          +======"), std::string::npos) << s.last();
    EXPECT_NE(s.last().find("::::"), std::string::npos);
    EXPECT_EQ(s.last().find("═"), std::string::npos);
    s.keys("Escape");
    EXPECT_EQ(s.wait_for_exit(), 0) << s.last();
}

}  // namespace

namespace {

TEST(TerminalPty, TerminalWithoutColoursGetsTheBlackAndWhiteSet) {
    TW_REQUIRE_TOOL(have_tmux(), "tmux is not installed");
    TmuxSession s("", "vt100");
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.wait_for("Press keys; Esc ends.", true)) << s.last();
    const std::string& screen = s.last();
    EXPECT_NE(screen.find("Terminal check"), std::string::npos);
    EXPECT_NE(screen.find("board 5 colour 1 mode 3"), std::string::npos);
    // No colour sequences at all; the bright title stands out in bold.
    for (const char* colour : {"[44m", ";44m", "[34m", ";34m", "[93m"})
        EXPECT_EQ(screen.find(colour), std::string::npos) << colour;
    size_t title = screen.find("Terminal check");
    EXPECT_NE(screen.rfind("[1m", title), std::string::npos);
    s.keys("F1");
    EXPECT_TRUE(s.wait_for("flag 1 code 59.")) << s.last();
    s.keys("Escape");
    EXPECT_EQ(s.wait_for_exit(), 0) << s.last();
}

}  // namespace

// What the demo writes to the terminal from a picture (key "g") to the return to text
// (key "t"), with the given arguments and environment.
struct PictureRun {
    std::string picture;       // the bytes of the first picture
    std::string after_key;     // what a key that changes nothing drew afterwards
    std::string after_change;  // what a change of the pixels drew then
    std::string leaving;       // the bytes of the return to text
};

PictureRun run_picture(const std::string& environment, const std::string& arguments) {
    PictureRun run;
    const std::string file = ::testing::TempDir() + "/tw_picture_" + std::to_string(getpid()) + ".out";
    std::remove(file.c_str());
    tw::testing::TmuxSession s(environment + " " + std::string(TW_BUILD_DIR) + "/tw_screen_demo " + arguments,
                               "xterm-256color", 100, 30);
    EXPECT_TRUE(s.started());
    EXPECT_TRUE(s.wait_for("Press keys; Esc ends.")) << s.last();
    s.record_output(file);
    auto recorded = [&] { return tw::testing::read_host_file(file); };
    // Waits until the program has written for a while and then nothing for 300 ms.
    auto settled = [&] {
        size_t size = recorded().size();
        auto quiet_since = std::chrono::steady_clock::now();
        tw::testing::TmuxSession::poll_until(
            [&] {
                const size_t now = recorded().size();
                if (now != size) {
                    size = now;
                    quiet_since = std::chrono::steady_clock::now();
                }
                return std::chrono::steady_clock::now() - quiet_since > std::chrono::milliseconds(300);
            },
            std::chrono::seconds(10));
        return recorded();
    };
    s.keys("g");
    tw::testing::TmuxSession::poll_until([&] { return recorded().size() > 1000; }, std::chrono::seconds(5));
    run.picture = settled();
    s.keys("x");  // writes to the text page, which a graphics mode does not show
    run.after_key = settled().substr(run.picture.size());
    s.keys("b");
    tw::testing::TmuxSession::poll_until(
        [&] { return recorded().size() > run.picture.size() + run.after_key.size() + 1000; },
        std::chrono::seconds(5));
    run.after_change = settled().substr(run.picture.size() + run.after_key.size());
    const size_t before_leaving = recorded().size();
    s.keys("t");
    EXPECT_TRUE(s.wait_for("text again")) << s.last();
    run.leaving = recorded().substr(before_leaving);
    s.keys("Escape");
    EXPECT_EQ(s.wait_for_exit(), 0) << s.last();
    std::remove(file.c_str());
    return run;
}

// The bytes as the terminal tmux runs in receives them: each ESC P tmux; ... ESC \ gives
// its content with the doubled ESCs made single.
static std::string unwrapped(const std::string& bytes) {
    static const std::string START = "\x1bPtmux;";
    std::string out;
    size_t at = 0;
    for (;;) {
        const size_t start = bytes.find(START, at);
        if (start == std::string::npos) break;
        out.append(bytes, at, start - at);
        size_t i = start + START.size();
        for (; i + 1 < bytes.size(); ++i) {
            if (bytes[i] == '\x1b' && bytes[i + 1] == '\x1b') {
                out += '\x1b';
                ++i;
            } else if (bytes[i] == '\x1b' && bytes[i + 1] == '\\') {
                break;
            } else {
                out += bytes[i];
            }
        }
        at = i + 2;
    }
    if (at < bytes.size()) out.append(bytes, at, std::string::npos);
    return out;
}

TEST(TerminalPty, EachGraphicsFormDrawsThePictureWithItsEscapes) {
    TW_REQUIRE_TOOL(have_tmux(), "tmux is not installed");
    struct Case {
        const char* arguments;
        const char* environment;
        const char* shows;                 // the sequence that starts a picture of this form
        const char* leaving;               // what the return to text must send ("" = nothing special)
        std::vector<const char*> colours;  // symbols: the frame's colours as the terminal's
        bool console_font = false;         // only the half and full blocks of the Linux console
    };
    const Case cases[] = {
        {"--graphics kitty", "", "\x1b_Ga=T,f=100", "\x1b_Ga=d", {}},
        {"--graphics sixel", "", "\x1bP0;1;0q", "", {}},
        {"--graphics iterm", "", "\x1b]1337;File=inline=1", "", {}},
        // Block elements (U+2580 to U+259F) in blue (256-colour 19) and yellow (227).
        {"--graphics symbols", "", "\xe2\x96", "", {"5;19", "5;227"}},
        // Inside tmux (TMUX is set in the pane) detection chooses symbols; so it does
        // for the Linux console, in its eight colours.
        {"--graphics auto", "", "\xe2\x96", "", {"5;19", "5;227"}},
        {"", "TERM=linux", "\xe2\x96", "", {"44m"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.arguments) + " " + c.environment);
        PictureRun run = run_picture(c.environment[0] ? std::string("env ") + c.environment : "", c.arguments);
        const bool symbols = std::string(c.shows) == "\xe2\x96";
        // The pane is tmux's: pictures of pixels come wrapped for its passthrough, and are
        // looked at as the terminal behind tmux gets them.
        if (!symbols) {
            EXPECT_EQ(run.picture.find("\x1bPtmux;\x1b\x1b"), run.picture.find("\x1bPtmux;")) << "not wrapped";
            EXPECT_NE(run.picture.find("\x1bPtmux;"), std::string::npos) << "not wrapped";
            for (std::string* part : {&run.picture, &run.after_key, &run.after_change, &run.leaving})
                *part = unwrapped(*part);
        } else {
            EXPECT_EQ(run.picture.find("\x1bPtmux;"), std::string::npos);
        }
        EXPECT_NE(run.picture.find(c.shows), std::string::npos) << run.picture.substr(0, 200);
        for (const char* other : {"\x1b_G", "\x1bP", "\x1b]1337"}) {
            if (symbols || std::string(c.shows).rfind(other, 0) != 0) {
                EXPECT_EQ(run.picture.find(other), std::string::npos) << other;
            }
        }
        for (const char* colour : c.colours) EXPECT_NE(run.picture.find(colour), std::string::npos) << colour;
        if (c.console_font) {
            // Block elements are E2 96 80 to E2 96 9F: only 80 (upper half), 84 (lower
            // half), 88 (full), 8C (left half) and 90 (right half) are in its font.
            for (size_t at = run.picture.find("\xe2\x96"); at != std::string::npos && at + 2 < run.picture.size();
                 at = run.picture.find("\xe2\x96", at + 3)) {
                const unsigned char last = static_cast<unsigned char>(run.picture[at + 2]);
                EXPECT_TRUE(last == 0x80 || last == 0x84 || last == 0x88 || last == 0x8C || last == 0x90)
                    << int(last);
            }
        }
        // Nothing the screen shows changed: nothing is drawn again; new pixels are.
        EXPECT_EQ(run.after_key.find(c.shows), std::string::npos);
        EXPECT_NE(run.after_change.find(c.shows), std::string::npos);
        if (*c.leaving) {
            EXPECT_NE(run.leaving.find(c.leaving), std::string::npos);
        }
    }
}

TEST(TerminalPty, PictureIsDrawnAgainForANewTerminalSize) {
    TW_REQUIRE_TOOL(have_tmux(), "tmux is not installed");
    const std::string file = ::testing::TempDir() + "/tw_resize_" + std::to_string(getpid()) + ".out";
    std::remove(file.c_str());
    tw::testing::TmuxSession s(std::string(TW_BUILD_DIR) + "/tw_screen_demo --graphics symbols", "xterm-256color",
                               100, 30);
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.wait_for("Press keys; Esc ends.")) << s.last();
    s.keys("g");
    // The picture fills the height: its rows run from the first line to the last.
    ASSERT_TRUE(s.wait_for("\xe2\x96")) << s.last();
    s.record_output(file);
    s.resize(140, 40);
    // Drawn again, now reaching row 40 of the larger terminal.
    EXPECT_TRUE(tw::testing::TmuxSession::poll_until(
        [&] { return tw::testing::read_host_file(file).find("\x1b[40;") != std::string::npos; },
        std::chrono::seconds(5)))
        << tw::testing::read_host_file(file).substr(0, 300);
    s.keys("Escape");
    EXPECT_EQ(s.wait_for_exit(), 0) << s.last();
    std::remove(file.c_str());
}

TEST(TerminalPty, UnknownGraphicsFormIsRefusedBeforeTheTerminalIsTaken) {
    TW_REQUIRE_TOOL(have_tmux(), "tmux is not installed");
    TmuxSession s("--graphics ascii-art");
    ASSERT_TRUE(s.started());
    EXPECT_EQ(s.wait_for_exit(), 1) << s.last();
    EXPECT_NE(s.screen().find("unknown terminal graphics \"ascii-art\""), std::string::npos) << s.screen();
}
