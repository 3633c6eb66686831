// Screen, keyboard, video mode, speaker and adapter detection on the virtual PC's video
// BIOS, video memory, keyboard BIOS and timer. Each operation is the thin wrapper the
// original was around the BIOS; the emulated hardware answers underneath.
#include "tui/screen.h"

#include <bit>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/video.h"

namespace tw {

int16_t current_video_mode = 0;
int16_t board_code = BOARD_NONE;
int16_t colour_display = 1;

namespace {

constexpr uint16_t COLOUR_SEGMENT = 0xB800;
constexpr uint16_t MONO_SEGMENT = 0xB000;
constexpr uint16_t CGA_STATUS_PORT = 0x3DA;
constexpr uint16_t HERCULES_STATUS_PORT = 0x3BA;
constexpr uint16_t HERCULES_CONFIG_PORT = 0x3BF;

int active_page() { return bda_active_page(); }

// Writes FC to segment:offset, reads it back and restores the old byte: true when the
// memory responds.
bool memory_responds(uint16_t segment, uint16_t offset) {
    uint8_t old = mem_read(segment, offset);
    mem_write(segment, offset, 0xFC);
    bool ok = mem_read(segment, offset) == 0xFC;
    mem_write(segment, offset, old);
    return ok;
}

bool hercules_memory_responds() {
    return memory_responds(MONO_SEGMENT, 0x7FFE) && memory_responds(MONO_SEGMENT, 0x7FFF);
}

// The Hercules card's status port shows vertical retrace in bit 7, which a plain
// monochrome adapter leaves constant; its memory runs beyond the 4 KB of that adapter.
bool hercules_test() {
    bool seen = false;
    for (int i = 0; i < 4096 && !seen; ++i) seen = (port_in(HERCULES_STATUS_PORT) & 0x80) != 0;
    if (!seen) return false;
    if (hercules_memory_responds()) return true;
    port_out(HERCULES_CONFIG_PORT, 1);
    return hercules_memory_responds();
}

uint16_t cells_segment() { return is_monochrome_display() ? MONO_SEGMENT : COLOUR_SEGMENT; }

// On a CGA in a text mode, video memory is touched only during retrace, against snow.
bool needs_retrace_sync(uint16_t segment) {
    uint8_t ega = bda_ega_info();
    if (ega != 0 && (ega & 0x08) == 0) return false;
    if (bda_video_mode() > 3) return false;
    return segment != MONO_SEGMENT;
}

void wait_status_bit(uint8_t bit) {
    // Wait for the end of the current interval, then for the next one to begin; the
    // emulated status port toggles, so this never spins long.
    for (int i = 0; i < 65536 && (port_in(CGA_STATUS_PORT) & bit) != 0; ++i) {}
    for (int i = 0; i < 65536 && (port_in(CGA_STATUS_PORT) & bit) == 0; ++i) {}
}

// Copies `count` cells between video memory and a buffer, in retrace intervals when the
// adapter needs it: blocks of at most 240 cells in vertical retrace while more than 94
// cells remain, the rest cell by cell in horizontal retrace. op(first, cells) copies the
// cells first .. first + cells - 1 as one block.
template <typename Op>
void copy_cells(uint16_t segment, int count, Op op) {
    if (count <= 0) return;
    if (!needs_retrace_sync(segment)) {
        op(0, count);
        return;
    }
    int done = 0;
    while (count - done > 94) {
        int block = count - done > 240 ? 240 : count - done;
        wait_status_bit(0x08);
        op(done, block);
        done += block;
    }
    for (; done < count; ++done) {
        wait_status_bit(0x01);
        op(done, 1);
    }
}

// Cells are character then attribute in memory: the low byte first. A little-endian
// host keeps a 16-bit word so, and copies cell buffers to and from video memory whole;
// elsewhere the cells go through these, a chunk at a time.
[[maybe_unused]] void cells_to_bytes(const uint16_t* cells, int count, uint8_t* bytes) {
    for (int i = 0; i < count; ++i) {
        bytes[2 * i] = static_cast<uint8_t>(cells[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<uint8_t>(cells[i] >> 8);
    }
}

[[maybe_unused]] void bytes_to_cells(const uint8_t* bytes, int count, uint16_t* cells) {
    for (int i = 0; i < count; ++i) cells[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
}

constexpr int CHUNK_CELLS = 256;

}  // namespace

uint8_t cell_attribute(int fg, int bg) {
    int back = (bg & 7) << 4;
    if (fg >= 16) return static_cast<uint8_t>(0x80 | back | ((fg - 16) & 0x0F));
    return static_cast<uint8_t>(back | (fg & 0x0F));
}

void put_cells(int count, int character, int fg, int bg) {
    if (count <= 0) return;
    bios_write_char_attr(active_page(), static_cast<uint8_t>(character), cell_attribute(fg, bg), count);
}

void put_text(const char* text, int fg, int bg) {
    if (!text) return;
    bios_write_string(active_page(), text, cell_attribute(fg, bg));
}

void put_char_only(int count, int character) {
    if (count <= 0) return;
    bios_write_char(active_page(), static_cast<uint8_t>(character), count);
}

void set_cursor(int row, int column) { bios_set_cursor(active_page(), row, column); }

void get_cursor(int& row, int& column) { bios_get_cursor(active_page(), row, column); }

void cursor_right() {
    int row = 0, column = 0;
    get_cursor(row, column);
    set_cursor(row, column + 1);
}

int cursor_left() {
    int row = 0, column = 0;
    get_cursor(row, column);
    if (column == 0) return -1;
    set_cursor(row, column - 1);
    return 0;
}

void read_video_state(int& mode, int& columns, int& page) { bios_read_state(mode, columns, page); }

int set_cursor_shape(int hidden, int first_line, int last_line) {
    if (first_line < 0 || first_line > 13 || last_line < 0 || last_line > 13) return -1;
    uint8_t start = static_cast<uint8_t>(first_line);
    if (hidden) start |= 0x20;
    bios_set_cursor_shape(start, static_cast<uint8_t>(last_line));
    return 0;
}

bool is_monochrome_display() { return ((bda_equipment_word() >> 4) & 3) == 3; }

void read_screen_cells(int count, int cell_offset, uint16_t* buffer) {
    if (!buffer || count <= 0 || cell_offset < 0) return;
    uint16_t segment = cells_segment();
    uint32_t offset = 2u * static_cast<uint32_t>(cell_offset) + active_page() * 4096u;
    copy_cells(segment, count, [&](int first, int cells) {
        if constexpr (std::endian::native == std::endian::little) {
            mem_read_block(segment, static_cast<uint16_t>(offset + 2u * first),
                           reinterpret_cast<uint8_t*>(buffer + first), 2u * cells);
            return;
        }
        uint8_t bytes[2 * CHUNK_CELLS];
        for (int done = 0; done < cells;) {
            int n = cells - done < CHUNK_CELLS ? cells - done : CHUNK_CELLS;
            mem_read_block(segment, static_cast<uint16_t>(offset + 2u * (first + done)), bytes, 2u * n);
            bytes_to_cells(bytes, n, buffer + first + done);
            done += n;
        }
    });
}

void write_screen_cells(int count, int cell_offset, const uint16_t* buffer) {
    if (!buffer || count <= 0 || cell_offset < 0) return;
    uint16_t segment = cells_segment();
    uint32_t offset = 2u * static_cast<uint32_t>(cell_offset) + active_page() * 4096u;
    copy_cells(segment, count, [&](int first, int cells) {
        if constexpr (std::endian::native == std::endian::little) {
            mem_write_block(segment, static_cast<uint16_t>(offset + 2u * first),
                            reinterpret_cast<const uint8_t*>(buffer + first), 2u * cells);
            return;
        }
        uint8_t bytes[2 * CHUNK_CELLS];
        for (int done = 0; done < cells;) {
            int n = cells - done < CHUNK_CELLS ? cells - done : CHUNK_CELLS;
            cells_to_bytes(buffer + first + done, n, bytes);
            mem_write_block(segment, static_cast<uint16_t>(offset + 2u * (first + done)), bytes, 2u * n);
            done += n;
        }
    });
}

int key_waiting() { return bios_key_waiting() ? 1 : 0; }

int read_key(int& code) {
    BiosKey key = bios_read_key();
    if (key.character == 0) {
        code = key.scan == 0 ? static_cast<int>(KEY_CTRL_C) : key.scan;
        return 1;
    }
    code = key.character;
    return key.character == 3 ? 1 : 0;
}

void flush_keys() {
    int code = 0;
    while (key_waiting()) read_key(code);
}

void detect_display(int& video_mode, int16_t& board, int16_t& colour) {
    const int command_line_mode = video_mode;
    board = BOARD_NONE;
    video_mode = get_video_mode();

    bool vga = false;
    int active = 0, alternate = 0;
    if (bios_display_combination(active, alternate) == 0x1A && (active == 7 || active == 8)) vga = true;

    int bh = 0, bl = 0x10;
    bios_ega_info(bh, bl);
    if (bl >= 0 && bl <= 3 && (bh == 0 || bh == 1)) {
        board = vga ? BOARD_VGA : BOARD_EGA;
        colour = bh == 0 ? 1 : 0;
        return;
    }

    if (memory_responds(COLOUR_SEGMENT, 0) && video_mode != 7 && command_line_mode != 7) {
        board = BOARD_CGA;
        colour = video_mode == 2 ? 0 : 1;
        return;
    }

    if (memory_responds(MONO_SEGMENT, 0)) {
        colour = 0;
        board = hercules_test() ? BOARD_HERCULES : BOARD_MDA;
    }
}

int get_video_mode() {
    if (current_video_mode != 0) return current_video_mode;
    int mode = 0, columns = 0, page = 0;
    bios_read_state(mode, columns, page);
    return mode;
}

int set_bios_mode(int mode) {
    bios_set_mode(mode);
    current_video_mode = static_cast<int16_t>(mode);
    return 0;
}

void play_tone(int frequency, int ticks) {
    if (frequency > 0) {
        uint32_t divisor = 1193180u / static_cast<uint32_t>(frequency);
        if (divisor > 0xFFFF) divisor = 0xFFFF;
        if (divisor == 0) divisor = 1;
        port_out(0x43, 0xB6);  // channel 2, low then high byte, square wave
        port_out(0x42, static_cast<uint8_t>(divisor & 0xFF));
        port_out(0x42, static_cast<uint8_t>(divisor >> 8));
        port_out(0x61, static_cast<uint8_t>(port_in(0x61) | 0x03));
    }
    clock_wait_ticks(ticks);
    port_out(0x61, static_cast<uint8_t>(port_in(0x61) & ~0x03));
}

void beep() { play_tone(500, 4); }

}  // namespace tw
