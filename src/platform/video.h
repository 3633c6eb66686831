#pragma once
// The virtual PC's display hardware and video BIOS: text video memory at the colour
// (B800) and monochrome (B000) segments, the I/O ports the system reads (display status,
// Hercules configuration), the BIOS data area words, and the video BIOS services
// (int 10h) the text layer uses. One emulated adapter is installed at a time; memory and
// ports answer as that card would, so adapter detection finds what a real PC reports.
#include <cstdint>
#include <string>

namespace tw {

enum class Adapter { vga, vga_mono, ega, ega_mono, cga, cga_bw, hercules, mda };

// "vga", "vga-mono", ... ; false for an unknown name.
bool adapter_from_name(const std::string& name, Adapter& adapter);
const char* adapter_name(Adapter adapter);

// Installs the adapter and "boots" the machine: clears video memory, fills the BIOS
// data area and sets the adapter's start-up text mode (7 on monochrome cards, 2 on
// cga-bw, else 3). `blink`: attribute bit 7 blinks (true) or brightens the background.
void video_install(Adapter adapter, bool blink = true);
Adapter video_adapter();
bool video_blink_enabled();

// ---- memory and ports ----------------------------------------------------------
// A byte of the real-mode address space at segment:offset. Only display memory is
// modelled: addresses where the installed card has no memory read FF and ignore writes.
uint8_t mem_read(uint16_t segment, uint16_t offset);
void mem_write(uint16_t segment, uint16_t offset, uint8_t value);
// The same for `bytes` consecutive bytes (the offset wraps at 64 KB as a string move's
// would): one copy per contiguous stretch of card memory instead of a call per byte.
void mem_read_block(uint16_t segment, uint16_t offset, uint8_t* out, uint32_t bytes);
void mem_write_block(uint16_t segment, uint16_t offset, const uint8_t* in, uint32_t bytes);
// True when the card has memory at that address (what a write/read-back probe sees).
bool mem_present(uint16_t segment, uint16_t offset);
// I/O ports: 3BA/3DA display status (retrace bits toggle as they are read), 3BF
// Hercules configuration, 42/43/61 timer channel 2 and speaker gate (see speaker.h).
// Other ports read FF.
uint8_t port_in(uint16_t port);
void port_out(uint16_t port, uint8_t value);

// ---- BIOS data area (segment 40) -----------------------------------------------
uint16_t bda_equipment_word();  // 40:10, bits 4-5 = initial video mode (11 = 80x25 mono)
uint8_t bda_video_mode();       // 40:49
uint16_t bda_columns();         // 40:4A
uint8_t bda_active_page();      // 40:62
uint16_t bda_crt_port();        // 40:63, 3D4 colour or 3B4 monochrome
uint8_t bda_ega_info();         // 40:87, 0 without an EGA/VGA; bit 3 clear = EGA active
uint16_t bda_page_size();       // 40:4C, bytes per text page

// ---- video BIOS (int 10h) --------------------------------------------------------
// AH=00: sets a mode the card supports (clears the screen, page 0, cursor at 0,0 with
// the normal shape); an unsupported mode is ignored, as the BIOS of that card would.
void bios_set_mode(int mode);
// AH=01: CH = start line (bit 5 = cursor off), CL = end line.
void bios_set_cursor_shape(uint8_t start, uint8_t end);
void bios_get_cursor_shape(uint8_t& start, uint8_t& end);
// AH=02/03: cursor position of a page.
void bios_set_cursor(int page, int row, int column);
void bios_get_cursor(int page, int& row, int& column);
// AH=05: selects the active display page.
void bios_set_active_page(int page);
// AH=06: scrolls the window up by `lines` (0 = clear it), filling with blanks of `attr`.
void bios_scroll_up(int lines, uint8_t attr, int top, int left, int bottom, int right);
// AH=07: scrolls the window down.
void bios_scroll_down(int lines, uint8_t attr, int top, int left, int bottom, int right);
// AH=08: character and attribute at the cursor of a page.
void bios_read_char_attr(int page, uint8_t& character, uint8_t& attr);
// AH=09: writes `count` cells of character and attribute from the cursor on (the
// cursor stays); AH=0A: the same keeping each cell's attribute. Cells run on into the
// following rows and stop at the end of the page.
void bios_write_char_attr(int page, uint8_t character, uint8_t attr, int count);
void bios_write_char(int page, uint8_t character, int count);
// The text layer's string writer (AH=13 AL=1 without its control characters): each
// byte of `text` becomes a cell of `attr` at the cursor, which moves one column on after
// each, as AH=09 then AH=02 per character would leave it.
void bios_write_string(int page, const char* text, uint8_t attr);
// AH=0F: mode, number of columns, active page.
void bios_read_state(int& mode, int& columns, int& page);
// AX=1003: BL = 1 blink, 0 bright backgrounds (EGA/VGA; on CGA/MDA the mode control
// register does the same, so every adapter accepts it).
void bios_set_blink(bool blink);
// AX=1A00 display combination: returns AL (1A when the BIOS supports the call, VGA
// only) and the active/alternate display codes (7 VGA mono, 8 VGA colour).
int bios_display_combination(int& active, int& alternate);
// AH=12 BL=10 EGA information: BL in = 10; out BH = display flag (0 colour, 1 mono),
// BL = memory code (0-3). A card without an EGA BIOS leaves BL at 10 and BH unchanged.
void bios_ega_info(int& bh, int& bl);

// ---- text memory of the back ends ------------------------------------------------
// Segment of the current text mode (B000 in mode 7, else B800) and the byte offset of
// the active page in it.
uint16_t video_text_segment();
uint32_t video_active_page_offset();
// Text rows and columns of the current mode (25 x 80 or 25 x 40); 0 columns in a
// graphics mode.
int video_text_columns();
bool video_in_graphics_mode();
// Raw pointer to the card's memory at a segment (nullptr when the card has none).
// Size in bytes through *size. The back ends read the active page through it.
const uint8_t* video_memory(uint16_t segment, uint32_t* size);
// Counter bumped by every write to display memory or the cursor; back ends compare it
// to decide whether anything changed since they last presented.
uint64_t video_change_count();

// ---- graphics modes ----------------------------------------------------------------
// bios_set_mode sets 6 (CGA, EGA, VGA), 14 and 16 (EGA, VGA colour) and 15 (EGA, VGA
// monochrome); the Hercules card reaches 720 x 348 through its mode-control port. Each
// graphics mode has a frame of one colour index per pixel, cleared when the mode is set.

// Graphics frame of the current mode; 0 x 0 in text modes.
int video_frame_width();
int video_frame_height();
// The frame's mode: 6, 14, 15, 16, or 20 for Hercules graphics; 0 without a frame.
int video_frame_mode();
// The frame's pixels, row after row (width x height bytes).
const uint8_t* video_frame_pixels();
// Stores colour k at (x, y) as the adapter's memory would hold it in the current mode:
// mode 20 (Hercules 720x348) and mode 6 (640x200): 1 bit (mode 20: k odd; mode 6: k != 0);
// modes 14 (640x200), 15 (640x350 mono), 16 (640x350): k & 15. Outside the frame: ignored.
void video_write_pixel(int x, int y, uint8_t k);
uint8_t video_read_pixel(int x, int y);                   // 0 outside the frame
void video_write_span(int y, int x1, int x2, uint8_t k);  // one row, clipped
// int 10h AX=1000h: one of the 16 palette registers (EGA/VGA; value & 63). Cards
// without them ignore the call and read 0. Each mode set loads the BIOS defaults.
void bios_set_palette_register(int index, uint8_t value);
uint8_t bios_get_palette_register(int index);
// CGA colour-select register (port 3D9): in mode 6 its low four bits are the colour of
// lit pixels. Mode 6 starts with 3F (bright white).
void video_set_cga_colour_select(uint8_t value);
uint8_t video_cga_colour_select();
// Hercules mode-control: true = 720x348 graphics, page 0 cleared, display on (the BIOS mode
// byte reads 6); false = back to 80x25 text timing with the page filled with blanks of attr 7
// (the BIOS mode byte reads 7). Other cards ignore it.
void video_set_hercules_graphics(bool graphics);

// A glyph the graphics text service drew, noted for the character cell of the screen's
// 80 x 25 grid it lies in, so a back end that shows characters can show it as one. The
// text began at dot column run_x; the glyph is the index-th pen step of it, its box
// `height` rows from `top` at dot column x, its rows one byte each (bit 7 leftmost), its
// dots written in colour k (stored as video_write_pixel stores it). A later glyph in the
// same cell takes its place; setting a mode forgets them all.
struct GraphicsGlyph {
    int run_x = 0, index = 0, x = 0, top = 0, height = 0;
    const uint8_t* rows = nullptr;
    uint8_t code = 0, k = 0;
};
void video_note_graphics_glyph(const GraphicsGlyph& glyph);

}  // namespace tw
