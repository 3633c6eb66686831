// The colour scheme's built-in sets and the choice of the starting set.
#include <gtest/gtest.h>

#include "tui/colours.h"

namespace tw {
namespace {

TEST(Colours, ResetsGiveTheMainMenuColours) {
    reset_colours();
    EXPECT_EQ(colour_scheme.screen.fg, 1);
    EXPECT_EQ(colour_scheme.screen.bg, 7);
    EXPECT_EQ(colour_scheme.menu_text.fg, 15);
    EXPECT_EQ(colour_scheme.menu_text.bg, 7);
    EXPECT_EQ(colour_scheme.highlight.fg, 15);
    EXPECT_EQ(colour_scheme.highlight.bg, 4);
    reset_black_white();
    EXPECT_EQ(colour_scheme.screen.fg, 7);
    EXPECT_EQ(colour_scheme.screen.bg, 0);
    EXPECT_EQ(colour_scheme.menu_text.fg, 0);
    EXPECT_EQ(colour_scheme.menu_text.bg, 7);
}

// Setting i is the word at offset 150 + 2i of the parameters block; the members must sit
// at those places.
TEST(Colours, SettingIndexesMatchTheStoredOrder) {
    ColourScheme s{};
    for (int i = 0; i < COLOUR_SETTING_COUNT; ++i) set_colour_setting(s, i, static_cast<int16_t>(100 + i));
    EXPECT_EQ(s.screen.fg, 100);            // 150
    EXPECT_EQ(s.menu_title_fg, 108);        // 166
    EXPECT_EQ(s.field_edit.bg, 112);        // 174
    EXPECT_EQ(s.screen_box_title_fg, 115);  // 180
    EXPECT_EQ(s.message_border.bg, 121);    // 192
    EXPECT_EQ(s.plot_data, 122);            // 194
    EXPECT_EQ(s.plot_outside_bands, 129);   // 208
    for (int i = 0; i < COLOUR_SETTING_COUNT; ++i) EXPECT_EQ(colour_setting(s, i), 100 + i);
    EXPECT_EQ(colour_setting(s, 30), 0);
    set_colour_setting(s, -1, 5);  // ignored
}

TEST(Colours, StartingSetFollowsModeDisplayAndBoard) {
    const ColourScheme colour = colour_set();
    const ColourScheme bw = black_white_set();
    struct Case {
        int mode, colour_display, board;
        bool text_colour, plot_colour;
    };
    const Case cases[] = {
        {3, 1, 5, true, true},   {3, 1, 3, true, true},   {3, 1, 2, true, false},  {3, 0, 5, false, false},
        {2, 1, 2, false, false}, {7, 0, 1, false, false}, {2, 1, 5, false, false},
    };
    for (const Case& k : cases) {
        const ColourScheme s = starting_colours(k.mode, k.colour_display, k.board);
        for (int i = 0; i < COLOUR_SETTING_COUNT; ++i) {
            const bool want_colour = i < COLOUR_TEXT_SETTINGS ? k.text_colour : k.plot_colour;
            const ColourScheme& want = want_colour ? colour : bw;
            EXPECT_EQ(colour_setting(s, i), colour_setting(want, i))
                << "mode " << k.mode << " display " << k.colour_display << " board " << k.board << " setting "
                << i;
        }
    }
    // The two sets differ in the plot colours, so the cases above can tell them apart.
    EXPECT_NE(colour.plot_selection, bw.plot_selection);
}

}  // namespace
}  // namespace tw
