#pragma once
// The colour scheme: 30 colour numbers (foreground 0 to 15, 16 to 31 blinking;
// background 0 to 7) that every text screen draws in, stored as 16-bit words at offsets
// 150 to 208 of the system parameters block, in the order of the members below.
#include <cstdint>

namespace tw {

struct ColourPair {
    int16_t fg = 7;
    int16_t bg = 0;
};

struct ColourScheme {
    ColourPair screen;                 // 150/152 main screen, clears, row 24 at rest
    ColourPair menu_text;              // 154/156 menu items, Market Date box texts
    ColourPair highlight;              // 158/160 the selected menu item
    ColourPair menu_border;            // 162/164 menu frames
    int16_t menu_title_fg = 15;        // 166 menu titles, on the menu border background
    ColourPair field_display;          // 168/170 form fields not being edited
    ColourPair field_edit;             // 172/174 the field being edited and its prompt
    ColourPair screen_box_border;      // 176/178 frames of the data screens
    int16_t screen_box_title_fg = 15;  // 180 their titles
    ColourPair message_text;           // 182/184 help and message box text
    ColourPair message_prompt;         // 186/188 row 24 while a message box is up
    ColourPair message_border;         // 190/192 message box frames
    int16_t plot_data = 15;            // 194
    int16_t plot_selection = 15;       // 196 selection indicator
    int16_t plot_price_data = 7;       // 198
    int16_t plot_closing_price = 15;   // 200
    int16_t plot_trading_ranges = 7;   // 202
    int16_t plot_indicator_bands = 7;  // 204
    int16_t plot_within_bands = 7;     // 206
    int16_t plot_outside_bands = 15;   // 208
};

constexpr int COLOUR_SETTING_COUNT = 30;
// Offset of the first colour word in the system parameters block.
constexpr int COLOUR_SETTINGS_OFFSET = 150;
// Settings 0 to 21 (offsets 150 to 192) are the text screens, 22 to 29 the plots.
constexpr int COLOUR_TEXT_SETTINGS = 22;

// The one scheme of the run.
extern ColourScheme colour_scheme;

// Setting i (0 to 29, offset 150 + 2i) of a scheme; out-of-range indexes read 0 and are
// not written.
int16_t colour_setting(const ColourScheme& scheme, int index);
void set_colour_setting(ColourScheme& scheme, int index, int16_t value);

// The two built-in sets.
ColourScheme colour_set();
ColourScheme black_white_set();
// Set all 30 settings of colour_scheme to the colour or the black/white set.
void reset_colours();
void reset_black_white();
// The set a new system parameters file starts with: text settings from the colour set
// when the text mode is 3 and the display is colour, else black/white; plot settings from
// the colour set only when, in addition, the board is EGA (3) or VGA (5).
ColourScheme starting_colours(int video_mode, int colour_display, int board_code);

}  // namespace tw
