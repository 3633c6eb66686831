// The terminal back end's pictures: the protocol detection, the names of the forms,
// and where the 4:3 picture goes in a terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/terminal/frame_picture.h"

namespace tw {
namespace {

TEST(FramePicture, DetectionPicksTheTerminalsBestProtocol) {
    struct Case {
        std::map<std::string, std::string> environment;
        const char* attributes;
        GraphicsProtocol expected;
        bool asks;  // the environment alone does not decide
        TmuxFacts tmux = {};
    };
    const std::map<std::string, std::string> in_tmux = {{"TERM", "tmux-256color"},
                                                        {"TMUX", "/tmp/tmux-0/default,1,0"}};
    // answered, client term, its features, passthrough
    const TmuxFacts kitty_outside{true, "xterm-kitty", "", true};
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
        // Inside tmux with passthrough on: the form of the terminal tmux runs in.
        {in_tmux, "", GraphicsProtocol::kitty, false, kitty_outside},
        {in_tmux, "", GraphicsProtocol::sixel, false, {true, "mlterm", "bpaste,focus", true}},
        {in_tmux, "", GraphicsProtocol::sixel, false, {true, "xterm-256color", "256,RGB,sixel,title", true}},
        {in_tmux, "", GraphicsProtocol::iterm, false, {true, "wezterm", "", true}},
        {in_tmux, "", GraphicsProtocol::symbols, false, {true, "xterm-256color", "256,sixels", true}},
        // Without passthrough, or when tmux gave no answer (no client attached), symbols.
        {in_tmux, "", GraphicsProtocol::symbols, false, {true, "xterm-kitty", "", false}},
        {in_tmux, "", GraphicsProtocol::symbols, false, {true, "", "", true}},
        {in_tmux, "", GraphicsProtocol::symbols, false, {false, "xterm-kitty", "", true}},
        // tmux's facts count only inside tmux (TMUX set).
        {{{"TERM", "screen"}}, "", GraphicsProtocol::symbols, false, kitty_outside},
    };
    for (const Case& c : cases) {
        TerminalFacts facts{c.environment, c.attributes, c.tmux};
        SCOPED_TRACE(c.attributes);
        EXPECT_EQ(detect_graphics_protocol(facts), c.expected);
        EXPECT_EQ(graphics_detection_needs_query(facts), c.asks);
    }
}

TEST(TmuxPassthrough, TmuxsAnswerGivesTheOuterTerminalAndThePanesPlace) {
    struct Case {
        const char* reply;
        bool ok;
        TmuxFacts facts;  // answered, client term, features, passthrough, pane top, pane left
    };
    const Case cases[] = {
        {"tw1|xterm-kitty|RGB,sixel|1|0|40|on|bottom\n", true, {true, "xterm-kitty", "RGB,sixel", true, 0, 40}},
        {"tw1|mlterm||on|5|0|on|top\n", true, {true, "mlterm", "", true, 6, 0}},
        {"tw1|foot||all|2|3|3|top", true, {true, "foot", "", true, 5, 3}},
        {"tw1|xterm||0|0|0|off|top\n", true, {true, "xterm", "", false, 0, 0}},
        {"tw1|||off|0|0|on|bottom\n", true, {true, "", "", false, 0, 0}},
        // Not the line asked for: an old tmux, an error text, a field that is no number.
        {"", false, {}},
        {"no server running on /tmp/tmux-0/default\n", false, {}},
        {"tw1|xterm|1|0|0|on|top\n", false, {}},
        {"tw1|xterm||1|-1|0|on|top\n", false, {}},
        {"tw1|xterm||1|99999999|0|on|top\n", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        TmuxFacts f;
        ASSERT_EQ(parse_tmux_reply(c.reply, f), c.ok);
        EXPECT_EQ(f.answered, c.facts.answered);
        EXPECT_EQ(f.client_term, c.facts.client_term);
        EXPECT_EQ(f.client_features, c.facts.client_features);
        EXPECT_EQ(f.passthrough, c.facts.passthrough);
        EXPECT_EQ(f.pane_top, c.facts.pane_top);
        EXPECT_EQ(f.pane_left, c.facts.pane_left);
    }
}

TEST(TmuxPassthrough, PicturesGoOutWrappedWithTheirOwnPlaceInTheOuterTerminal) {
    EXPECT_EQ(tmux_wrapped("\x1b_Ga=d\x1b\\"), "\x1bPtmux;\x1b\x1b_Ga=d\x1b\x1b\\\x1b\\");
    DisplayFrame frame;
    frame.graphics = true;
    frame.width = 640;
    frame.height = 350;
    frame.pixels.assign(640 * 350, 0);
    frame.pixels[1000] = 15;
    frame.colours[15] = {255, 255, 255};
    const PictureArea area{6, 0, 67, 24};
    for (GraphicsProtocol p : {GraphicsProtocol::kitty, GraphicsProtocol::sixel, GraphicsProtocol::iterm}) {
        SCOPED_TRACE(graphics_protocol_name(p));
        FramePicture picture(p, TerminalColours::direct, SymbolSet::unicode);
        const std::string plain = picture.draw(frame, area, 10, 20);
        picture.set_tmux_passthrough(true, 3, 40);
        const std::string wrapped = picture.draw(frame, area, 10, 20);
        // The pane's cursor moves as before; the outer terminal's move (pane top 3 and
        // left 40 added) is passed through, and no ESC of the picture is left bare.
        ASSERT_EQ(wrapped.rfind("\x1b[1;7H\x1bPtmux;\x1b\x1b[4;47H\x1b\\\x1bPtmux;", 0), 0u)
            << wrapped.substr(0, 40);
        std::string rest = wrapped.substr(std::string("\x1b[1;7H").size());
        size_t sequences = 0;
        while (!rest.empty()) {
            ASSERT_EQ(rest.rfind("\x1bPtmux;", 0), 0u);
            size_t end = 7;
            while (end < rest.size() && !(rest[end] == '\x1b' && rest[end + 1] == '\\'))
                end += rest[end] == '\x1b' ? 2 : 1;
            ASSERT_LT(end, rest.size()) << "an unended passthrough";
            rest.erase(0, end + 2);
            ++sequences;
        }
        EXPECT_GE(sequences, 2u);
        EXPECT_EQ(plain.find("tmux;"), std::string::npos);
        if (p == GraphicsProtocol::kitty) {
            EXPECT_EQ(picture.clear(), tmux_wrapped("\x1b_Ga=d,d=A\x1b\\"));
        }
    }
    // Symbols are text, which tmux shows itself.
    FramePicture symbols(GraphicsProtocol::symbols, TerminalColours::direct, SymbolSet::unicode);
    symbols.set_tmux_passthrough(true, 3, 40);
    EXPECT_EQ(symbols.draw(frame, area, 10, 20).find("tmux;"), std::string::npos);
}

TEST(FramePicture, SymbolsShowTheGraphicsTextAsCharactersInTheirColours) {
    DisplayFrame frame;
    frame.graphics = true;
    frame.width = 640;
    frame.height = 350;
    frame.pixels.assign(640 * 350, 1);
    for (int i = 0; i < 16; ++i) frame.colours[i] = cga_colour(i);
    frame.text.assign(GRAPHICS_TEXT_COLUMNS * GRAPHICS_TEXT_ROWS, GraphicsTextCell{});
    auto put = [&](int row, int column, const std::string& text, uint8_t fg, uint8_t bg) {
        for (size_t i = 0; i < text.size(); ++i)
            frame.text[static_cast<size_t>(row * GRAPHICS_TEXT_COLUMNS + column) + i] = {
                static_cast<uint8_t>(text[i]), fg, bg};
    };
    put(0, 0, "ALDN", 15, 1);
    put(3, 69, "Up Limit", 7, 0);
    put(3, 77, "\x18", 14, 0);  // an arrow of code page 437, another colour in the run
    struct Case {
        TerminalColours colours;
        SymbolSet symbols;
        PictureArea area;
        std::vector<std::string> expected;  // pieces the bytes hold
    };
    const Case cases[] = {
        {TerminalColours::direct,
         SymbolSet::unicode,
         {0, 0, 80, 25},
         {"\x1b[1;1H\x1b[38;2;255;255;255;48;2;0;0;170mALDN",
          "\x1b[4;70H\x1b[38;2;170;170;170;48;2;0;0;0mUp Limit\x1b[38;2;255;255;85;48;2;0;0;0m\u2191"}},
        {TerminalColours::sixteen,
         SymbolSet::unicode,
         {3, 2, 80, 25},
         {"\x1b[3;4H\x1b[97;44mALDN", "\x1b[6;73H\x1b[37;40mUp Limit"}},
        {TerminalColours::eight, SymbolSet::console, {0, 0, 80, 25}, {"\x1b[37;44mALDN"}},
        {TerminalColours::indexed_256,
         SymbolSet::ascii,
         {0, 0, 80, 25},
         {"\x1b[38;5;231;48;5;19mALDN", "Up Limit\x1b[38;5;227;48;5;16m^"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.colours));
        FramePicture picture(GraphicsProtocol::symbols, c.colours, c.symbols);
        const std::string out = picture.draw(frame, c.area, 8, 16);
        for (const std::string& piece : c.expected) EXPECT_NE(out.find(piece), std::string::npos) << piece;
    }
    // A picture that does not take the text grid's cells one for one shows no text.
    FramePicture picture(GraphicsProtocol::symbols, TerminalColours::direct, SymbolSet::unicode);
    EXPECT_EQ(picture.draw(frame, {6, 0, 67, 25}, 10, 20).find("ALDN"), std::string::npos);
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
        {80, 25, 10, 20, {6, 0, 67, 25}},  // height limits: 670 x 500 pixels
        {200, 50, 8, 16, {33, 0, 133, 50}}, {100, 100, 10, 20, {0, 31, 100, 38}},  // width limits: 1000 x 760
        {80, 24, 1, 1, {24, 0, 32, 24}},                                           // square cells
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
