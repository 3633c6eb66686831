#pragma once
// Character cells, cursor, video mode, keyboard, speaker and display detection: the
// lowest layer of the text interface. Everything above draws and reads keys only here.
// The operations work on the virtual PC's video BIOS, video memory and key queue.
#include <cstdint>

namespace tw {

// Key codes: read_key returns the extended flag (0 or 1) and the code.
enum KeyCode : int {
    // flag 0
    KEY_CTRL_D = 4,
    KEY_BACKSPACE = 8,
    KEY_CTRL_ENTER = 10,
    KEY_CTRL_K = 11,
    KEY_ENTER = 13,
    KEY_ESC = 27,
    KEY_CTRL_BACKSPACE = 127,
    // flag 1 (scan codes)
    KEY_CTRL_C = 3,
    KEY_F1 = 59,
    KEY_HOME = 71,
    KEY_UP = 72,
    KEY_PGUP = 73,
    KEY_LEFT = 75,
    KEY_RIGHT = 77,
    KEY_END = 79,
    KEY_DOWN = 80,
    KEY_PGDN = 81,
    KEY_INS = 82,
    KEY_DEL = 83,
    KEY_CTRL_LEFT = 115,
    KEY_CTRL_RIGHT = 116,
    KEY_CTRL_END = 117,
    KEY_CTRL_PGDN = 118,
    KEY_CTRL_HOME = 119,
    KEY_CTRL_PGUP = 132,
};

// Board codes found by detect_display.
enum BoardCode : int16_t {
    BOARD_NONE = -1,
    BOARD_MDA = 0,
    BOARD_HERCULES = 1,
    BOARD_CGA = 2,
    BOARD_EGA = 3,
    BOARD_VGA = 5,
};

// The video mode last set through set_bios_mode or the graphics layer; 0 until then.
extern int16_t current_video_mode;
// The adapter found at start-up and whether it drives a colour display.
extern int16_t board_code;
extern int16_t colour_display;

// Attribute byte for a colour pair: fg 0-15, 16-31 blinking; bg 0-7 (masked).
uint8_t cell_attribute(int fg, int bg);

// Screen output; none moves the cursor unless it says so.
void put_cells(int count, int character, int fg, int bg);  // cursor stays
void put_text(const char* text, int fg, int bg);           // cursor moves right per char
void put_char_only(int count, int character);              // keeps each cell's attribute
void set_cursor(int row, int column);
void get_cursor(int& row, int& column);
void cursor_right();
int cursor_left();  // -1 (no move) in column 0, else 0
void read_video_state(int& mode, int& columns, int& page);
// -1 when a line is outside 0..13; hidden switches the cursor off.
int set_cursor_shape(int hidden, int first_line, int last_line);
bool is_monochrome_display();
// Copies count character-and-attribute pairs (low byte character, high byte attribute)
// between video memory at a cell offset of the active page and a buffer.
void read_screen_cells(int count, int cell_offset, uint16_t* buffer);
void write_screen_cells(int count, int cell_offset, const uint16_t* buffer);

// Keyboard.
int key_waiting();
int read_key(int& code);
void flush_keys();

// Adapter detection at start-up: in/out video mode.
void detect_display(int& video_mode, int16_t& board, int16_t& colour);

// Video mode and speaker.
int get_video_mode();
int set_bios_mode(int mode);
void play_tone(int frequency, int ticks);
void beep();

}  // namespace tw
