// The terminal back end's pictures: the protocol detection, the names of the forms,
// and where the 4:3 picture goes in a terminal.
#include <gtest/gtest.h>

#include "platform/backend/terminal/frame_picture.h"

namespace tw {
namespace {

TEST(FramePicture, DetectionPicksTheTerminalsBestProtocol) {
    struct Case {
        std::map<std::string, std::string> environment;
        const char* attributes;
        GraphicsProtocol expected;
        bool asks;  // the environment alone does not decide
    };
    const Case cases[] = {
        {{{"TERM", "xterm-kitty"}}, "", GraphicsProtocol::kitty, false},
        {{{"TERM", "xterm-256color"}, {"KITTY_WINDOW_ID", "1"}}, "", GraphicsProtocol::kitty, false},
        {{{"TERM", "xterm-256color"}, {"TERM_PROGRAM", "iTerm.app"}}, "", GraphicsProtocol::iterm, false},
        // A multiplexer or the Linux console: symbols, whatever else is said.
        {{{"TERM", "xterm-kitty"}, {"TMUX", "/tmp/tmux-0/default,1,0"}}, "", GraphicsProtocol::symbols, false},
        {{{"TERM", "screen.xterm-256color"}}, "\x1b[?62;4c", GraphicsProtocol::symbols, false},
        {{{"TERM", "tmux-256color"}}, "", GraphicsProtocol::symbols, false},
        {{{"TERM", "linux"}}, "", GraphicsProtocol::symbols, false},
        // Otherwise the device attributes: 4 lists sixels (and 14 or 24 do not).
        {{{"TERM", "xterm-256color"}}, "\x1b[?62;4;22c", GraphicsProtocol::sixel, true},
        {{{"TERM", "xterm-256color"}}, "\x1b[?4c", GraphicsProtocol::sixel, true},
        {{{"TERM", "xterm-256color"}}, "\x1b[?64;1;2;14;24c", GraphicsProtocol::symbols, true},
        {{{"TERM", "xterm-256color"}}, "", GraphicsProtocol::symbols, true},
        {{}, "garbage;4;c", GraphicsProtocol::symbols, true},
    };
    for (const Case& c : cases) {
        TerminalFacts facts{c.environment, c.attributes};
        SCOPED_TRACE(c.attributes);
        EXPECT_EQ(detect_graphics_protocol(facts), c.expected);
        EXPECT_EQ(graphics_detection_needs_query(facts), c.asks);
    }
}

TEST(FramePicture, FormsByName) {
    GraphicsProtocol p{};
    bool automatic = false;
    for (const char* name : {"kitty", "sixel", "iterm", "symbols"}) {
        ASSERT_TRUE(graphics_protocol_from_name(name, p, automatic)) << name;
        EXPECT_FALSE(automatic);
        EXPECT_STREQ(graphics_protocol_name(p), name);
    }
    for (const char* name : {"", "auto"}) {
        ASSERT_TRUE(graphics_protocol_from_name(name, p, automatic));
        EXPECT_TRUE(automatic);
    }
    EXPECT_FALSE(graphics_protocol_from_name("Kitty", p, automatic));
    EXPECT_FALSE(graphics_protocol_from_name("ascii-art", p, automatic));
}

TEST(FramePicture, PictureKeepsTheScreenShapeAndIsCentred) {
    struct Case {
        int columns, lines, cell_width, cell_height;
        PictureArea area;  // left, top, columns, rows
    };
    const Case cases[] = {
        {80, 25, 10, 20, {6, 0, 67, 25}},     // height limits: 670 x 500 pixels
        {200, 50, 8, 16, {33, 0, 133, 50}},
        {100, 100, 10, 20, {0, 31, 100, 38}},  // width limits: 1000 x 760
        {80, 24, 1, 1, {24, 0, 32, 24}},       // square cells
        {0, 25, 10, 20, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.lines));
        const PictureArea a = fit_picture(c.columns, c.lines, c.cell_width, c.cell_height);
        EXPECT_EQ(a, c.area) << a.left << " " << a.top << " " << a.columns << " " << a.rows;
    }
}

}  // namespace
}  // namespace tw
