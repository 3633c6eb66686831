// Where the terminal back end puts the PC screen, what it asks a small terminal for, and
// which terminal type gives it 24-bit colour.
#include <gtest/gtest.h>

#include "platform/backend/terminal/direct_colour.h"
#include "platform/backend/terminal/screen_placement.h"

namespace tw {
namespace {

TEST(TerminalPlacement, CentredWhenLargerAskedToGrowWhenSmaller) {
    const struct {
        int lines, cols;
        bool fits;
        int top, left;
        const char* request;
    } cases[] = {
        {25, 80, true, 0, 0, "\x1b[8;25;80t"},    {24, 80, false, 0, 0, "\x1b[8;25;80t"},
        {40, 120, true, 7, 20, "\x1b[8;40;120t"}, {26, 81, true, 0, 0, "\x1b[8;26;81t"},
        {30, 60, false, 0, 0, "\x1b[8;30;80t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.cols) + " x " + std::to_string(c.lines));
        const ScreenPlacement p = place_screen(c.lines, c.cols);
        EXPECT_EQ(p.fits, c.fits);
        EXPECT_EQ(p.top, c.top);
        EXPECT_EQ(p.left, c.left);
        EXPECT_EQ(grow_request(c.lines, c.cols), c.request);
    }
    // The notice fits whatever is left: pieces no wider than the terminal, no more lines.
    for (const auto& [lines, cols] : {std::pair{24, 80}, std::pair{5, 12}, std::pair{1, 1}}) {
        const auto notice = enlarge_notice_lines(lines, cols);
        EXPECT_LE(notice.size(), static_cast<size_t>(lines));
        for (const auto& line : notice) EXPECT_LE(line.size(), static_cast<size_t>(cols)) << line;
    }
    EXPECT_EQ(enlarge_notice_lines(24, 80)[2], "(it is now 80 x 24).");
}

TEST(TerminalPlacement, DirectColourTerminalTypes) {
    EXPECT_TRUE(offers_direct_colour("truecolor"));
    EXPECT_TRUE(offers_direct_colour("24bit"));
    EXPECT_FALSE(offers_direct_colour("yes"));
    EXPECT_FALSE(offers_direct_colour(nullptr));
    for (const auto& [term, direct] :
         {std::pair{"xterm-256color", "xterm-direct"}, std::pair{"tmux-256color", "tmux-direct"},
          std::pair{"xterm", "xterm-direct"}, std::pair{"xterm-direct", "xterm-direct"}, std::pair{"", ""}})
        EXPECT_EQ(direct_terminal_type(term), direct) << term;
    EXPECT_EQ(direct_colour_number(cga_colour(7)), 0xAAAAAA);
    EXPECT_EQ(direct_colour_number(cga_colour(6)), 0xAA5500);
}

}  // namespace
}  // namespace tw
