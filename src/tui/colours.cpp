// The colour scheme and its two built-in sets.
#include "tui/colours.h"

namespace tw {

// Holds the running colour scheme and gives its members a second, numbered form, so that a scheme
// can be handled as a row of words in stored order. One function, setting_slot, knows which member
// has which number, and reading, writing and building a set from a table go through it. The resets
// replace the whole global scheme, while starting_colours and the two set functions return a new
// one and leave the global untouched.
ColourScheme colour_scheme = {};

namespace {

// Settings in their stored order, as pointers into a scheme.
int16_t* setting_slot(ColourScheme& s, int index) {
    // The order must agree with both value tables below; moving one line here would give their
    // entries to the wrong members.
    int16_t* slots[COLOUR_SETTING_COUNT] = {
        &s.screen.fg,
        &s.screen.bg,
        &s.menu_text.fg,
        &s.menu_text.bg,
        &s.highlight.fg,
        &s.highlight.bg,
        &s.menu_border.fg,
        &s.menu_border.bg,
        &s.menu_title_fg,
        &s.field_display.fg,
        &s.field_display.bg,
        &s.field_edit.fg,
        &s.field_edit.bg,
        &s.screen_box_border.fg,
        &s.screen_box_border.bg,
        &s.screen_box_title_fg,
        &s.message_text.fg,
        &s.message_text.bg,
        &s.message_prompt.fg,
        &s.message_prompt.bg,
        &s.message_border.fg,
        &s.message_border.bg,
        &s.plot_data,
        &s.plot_selection,
        &s.plot_price_data,
        &s.plot_closing_price,
        &s.plot_trading_ranges,
        &s.plot_indicator_bands,
        &s.plot_within_bands,
        &s.plot_outside_bands,
    };
    if (index < 0 || index >= COLOUR_SETTING_COUNT) return nullptr;
    return slots[index];
}

// Entries are matched by position: 0 and 1 make the screen pair 1 on 7, while entry 8 is the lone
// menu title foreground, 15.
constexpr int16_t COLOUR_SET[COLOUR_SETTING_COUNT] = {
    1, 7, 15, 7, 15, 4, 1, 7, 15, 15, 7, 15, 4, 1, 7, 15, 15, 0, 15, 4, 7, 4, 15, 4, 1, 14, 4, 1, 4, 14,
};
constexpr int16_t BLACK_WHITE_SET[COLOUR_SETTING_COUNT] = {
    7, 0, 0, 7, 7, 0, 7, 0, 15, 7, 0, 0, 7, 7, 0, 15, 7, 0, 0, 7, 7, 7, 15, 15, 7, 15, 7, 7, 7, 15,
};

ColourScheme scheme_of(const int16_t (&values)[COLOUR_SETTING_COUNT]) {
    ColourScheme s;
    for (int i = 0; i < COLOUR_SETTING_COUNT; ++i) set_colour_setting(s, i, values[i]);
    return s;
}

}  // namespace

int16_t colour_setting(const ColourScheme& scheme, int index) {
    int16_t* slot = setting_slot(const_cast<ColourScheme&>(scheme), index);
    return slot ? *slot : 0;
}

void set_colour_setting(ColourScheme& scheme, int index, int16_t value) {
    if (int16_t* slot = setting_slot(scheme, index)) *slot = value;
}

ColourScheme colour_set() { return scheme_of(COLOUR_SET); }
ColourScheme black_white_set() { return scheme_of(BLACK_WHITE_SET); }

void reset_colours() { colour_scheme = colour_set(); }
void reset_black_white() { colour_scheme = black_white_set(); }

ColourScheme starting_colours(int video_mode, int colour_display, int board_code) {
    const bool colour_text = video_mode == 3 && colour_display == 1;
    const bool colour_plots = colour_text && (board_code == 3 || board_code == 5);
    ColourScheme s;
    for (int i = 0; i < COLOUR_SETTING_COUNT; ++i) {
        // With mode 3, a colour display and board 1, setting 21 takes 4 from the colour set, but
        // setting 23 takes 15 from the black/white set.
        const bool colour = i < COLOUR_TEXT_SETTINGS ? colour_text : colour_plots;
        set_colour_setting(s, i, colour ? COLOUR_SET[i] : BLACK_WHITE_SET[i]);
    }
    return s;
}

}  // namespace tw
