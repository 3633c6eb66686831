// The emulated display adapters: their memory maps, status and configuration ports, the
// BIOS data area words the video BIOS keeps, and the video BIOS services.
//
// Memory the cards answer at (real-mode linear addresses):
//   vga, ega, cga, cga-bw   B8000-BFFFF colour text memory (CGA: 16 KB, mirrored twice)
//   vga-mono, ega-mono      B0000-B7FFF monochrome text memory (32 KB)
//   hercules                B0000-B7FFF page 0; B8000-BFFFF page 1 only after the
//                           configuration port (3BF) has bit 1 set
//   mda                     B0000-B7FFF: 4 KB, mirrored over the whole range
// Status ports: 3DA on colour cards (bit 0 horizontal, bit 3 vertical retrace), 3BA on
// monochrome cards; only the Hercules card shows vertical retrace in bit 7 of 3BA.
#include "platform/video.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/speaker.h"
#include "platform/video_frame_store.h"

namespace tw {
namespace {

struct AdapterInfo {
    Adapter adapter;
    const char* name;
    bool colour_memory;    // answers at B800
    bool mono_memory;      // answers at B000
    uint32_t memory_size;  // bytes of text memory on the card (before mirroring)
    bool ega_bios;         // answers AH=12 BL=10
    bool vga_bios;         // answers AX=1A00
    bool mono_display;     // drives a monochrome display
    int boot_mode;         // text mode after power-on
};

constexpr AdapterInfo ADAPTERS[] = {
    {Adapter::vga, "vga", true, false, 0x8000, true, true, false, 3},
    {Adapter::vga_mono, "vga-mono", false, true, 0x8000, true, true, true, 7},
    {Adapter::ega, "ega", true, false, 0x8000, true, false, false, 3},
    {Adapter::ega_mono, "ega-mono", false, true, 0x8000, true, false, true, 7},
    {Adapter::cga, "cga", true, false, 0x4000, false, false, false, 3},
    {Adapter::cga_bw, "cga-bw", true, false, 0x4000, false, false, false, 2},
    {Adapter::hercules, "hercules", false, true, 0x8000, false, false, true, 7},
    {Adapter::mda, "mda", false, true, 0x1000, false, false, true, 7},
};

struct VideoState {
    const AdapterInfo* info = &ADAPTERS[0];
    std::vector<uint8_t> colour_mem = std::vector<uint8_t>(0x8000);
    std::vector<uint8_t> mono_mem = std::vector<uint8_t>(0x8000);
    bool blink = true;
    uint8_t hercules_config = 0;  // port 3BF
    uint32_t status_reads = 0;    // drives the toggling retrace bits
    // BIOS data area
    uint16_t equipment = 0;
    uint8_t mode = 3;
    uint16_t columns = 80;
    uint16_t page_size = 4096;
    uint8_t page = 0;
    uint16_t crt_port = 0x3D4;
    uint8_t ega_info = 0;
    uint8_t cursor_start = 6, cursor_end = 7;
    uint8_t cursor_row[8] = {}, cursor_col[8] = {};
    uint64_t changes = 0;
};

// Called for every BIOS call of the text layer (and so for every character it writes):
// kept inline so a call costs the guard test, not a call of its own.
[[gnu::always_inline]] inline VideoState& state() {
    static VideoState s;
    return s;
}

void changed() {
    ++state().changes;
    backend_video_changed();
}

// Fills the whole of a card's text memory with blanks of attribute 7.
void fill_blanks(std::vector<uint8_t>& mem) {
    for (size_t i = 0; i + 1 < mem.size(); i += 2) {
        mem[i] = 0x20;
        mem[i + 1] = 0x07;
    }
}

bool text_mode(int mode) { return mode <= 3 || mode == 7; }

bool mode_supported(const AdapterInfo& a, int mode) {
    if (a.mono_display) {
        if (mode == 7) return true;
        if (a.adapter == Adapter::hercules) return mode == 20;
        if (a.ega_bios) return mode == 15 || (a.vga_bios && mode == 17);
        return false;
    }
    if (mode >= 0 && mode <= 6) return true;
    if (a.ega_bios && mode >= 13 && mode <= 16) return true;
    if (a.vga_bios && mode >= 17 && mode <= 19) return true;
    return false;
}

// Where segment:offset lands in the card's memory, or nullptr when nothing answers.
// *run receives how many bytes from there on are contiguous in the card's memory and in
// the segment (at least 1): up to the end of the card's memory or of its mirror, the end
// of its address range, or the offset's wrap at 64 KB.
uint8_t* map_run(uint16_t segment, uint16_t offset, uint32_t* run) {
    VideoState& s = state();
    uint32_t linear = (static_cast<uint32_t>(segment) << 4) + offset;
    const AdapterInfo& a = *s.info;
    uint32_t in_segment = 0x10000u - offset;
    uint8_t* p = nullptr;
    uint32_t n = 1;
    if (linear >= 0xB8000 && linear < 0xC0000) {
        uint32_t at = linear - 0xB8000;
        if (a.colour_memory) {
            uint32_t index = at % a.memory_size;
            p = &s.colour_mem[index];
            n = std::min(a.memory_size - index, 0xC0000u - linear);
        } else if (a.adapter == Adapter::hercules && (s.hercules_config & 0x02)) {
            p = &s.colour_mem[at];
            n = 0xC0000u - linear;
        }
    } else if (linear >= 0xB0000 && linear < 0xB8000) {
        if (a.mono_memory) {
            uint32_t index = (linear - 0xB0000) % a.memory_size;
            p = &s.mono_mem[index];
            n = std::min(a.memory_size - index, 0xB8000u - linear);
        }
    }
    *run = std::min(n, in_segment);
    return p;
}

uint8_t* map(uint16_t segment, uint16_t offset) {
    uint32_t run = 0;
    return map_run(segment, offset, &run);
}

// Linear cell index of the cursor in a page, and the page's memory.
uint8_t* page_memory(int page, uint32_t* size) {
    VideoState& s = state();
    uint32_t mem_size = 0;
    uint16_t seg = video_text_segment();
    uint8_t* base = const_cast<uint8_t*>(video_memory(seg, &mem_size));
    if (!base) return nullptr;
    uint32_t start = static_cast<uint32_t>(page) * s.page_size;
    if (start + s.page_size > mem_size) return nullptr;
    *size = s.page_size;
    return base + start;
}

int clamp_page(int page) { return page < 0 ? 0 : (page > 7 ? 7 : page); }

}  // namespace

bool adapter_from_name(const std::string& name, Adapter& adapter) {
    for (const AdapterInfo& a : ADAPTERS) {
        if (name == a.name) {
            adapter = a.adapter;
            return true;
        }
    }
    return false;
}

const char* adapter_name(Adapter adapter) {
    for (const AdapterInfo& a : ADAPTERS)
        if (a.adapter == adapter) return a.name;
    return "?";
}

void video_install(Adapter adapter, bool blink) {
    VideoState& s = state();
    for (const AdapterInfo& a : ADAPTERS)
        if (a.adapter == adapter) s.info = &a;
    s.blink = blink;
    s.hercules_config = 0;
    std::fill(s.colour_mem.begin(), s.colour_mem.end(), 0);
    std::fill(s.mono_mem.begin(), s.mono_mem.end(), 0);
    // Equipment word: one diskette drive, initial video mode switches, one serial and
    // one parallel port.
    uint16_t video_bits = s.info->mono_display ? 3 : 2;
    s.equipment = static_cast<uint16_t>(0x0001 | (video_bits << 4) | (1u << 9) | (1u << 14));
    s.ega_info = s.info->ega_bios ? static_cast<uint8_t>(s.info->mono_display ? 0x62 : 0x60) : 0;
    bios_set_mode(s.info->boot_mode);
}

Adapter video_adapter() { return state().info->adapter; }
bool video_blink_enabled() { return state().blink; }

uint8_t mem_read(uint16_t segment, uint16_t offset) {
    uint8_t* p = map(segment, offset);
    return p ? *p : 0xFF;
}

void mem_write(uint16_t segment, uint16_t offset, uint8_t value) {
    uint8_t* p = map(segment, offset);
    if (!p) return;
    *p = value;
    changed();
}

bool mem_present(uint16_t segment, uint16_t offset) { return map(segment, offset) != nullptr; }

void mem_read_block(uint16_t segment, uint16_t offset, uint8_t* out, uint32_t bytes) {
    while (bytes > 0) {
        uint32_t run = 0;
        const uint8_t* p = map_run(segment, offset, &run);
        run = std::min(run, bytes);
        if (p) {
            std::memcpy(out, p, run);
        } else {
            std::memset(out, 0xFF, run);
        }
        out += run;
        bytes -= run;
        offset = static_cast<uint16_t>(offset + run);
    }
}

void mem_write_block(uint16_t segment, uint16_t offset, const uint8_t* in, uint32_t bytes) {
    bool any = false;
    while (bytes > 0) {
        uint32_t run = 0;
        uint8_t* p = map_run(segment, offset, &run);
        run = std::min(run, bytes);
        if (p) {
            // memmove: a mirrored card may map source and target onto the same bytes.
            std::memmove(p, in, run);
            any = true;
        }
        in += run;
        bytes -= run;
        offset = static_cast<uint16_t>(offset + run);
    }
    if (any) changed();
}

uint8_t port_in(uint16_t port) {
    VideoState& s = state();
    const AdapterInfo& a = *s.info;
    if (port == 0x42 || port == 0x43 || port == 0x61) return speaker_port_in(port);
    if (port == 0x3DA && !a.mono_display) {
        uint32_t n = s.status_reads++;
        uint8_t v = 0;
        if (n % 4 >= 2) v |= 0x01;    // horizontal retrace / display disabled
        if (n % 64 >= 48) v |= 0x08;  // vertical retrace
        return v;
    }
    if (port == 0x3BA && a.mono_display) {
        uint32_t n = s.status_reads++;
        uint8_t v = (n % 4 >= 2) ? 0x01 : 0x00;
        if (a.adapter == Adapter::hercules && n % 64 >= 48) v |= 0x80;
        return v;
    }
    return 0xFF;
}

void port_out(uint16_t port, uint8_t value) {
    VideoState& s = state();
    if (port == 0x42 || port == 0x43 || port == 0x61) {
        speaker_port_out(port, value);
        return;
    }
    if (port == 0x3BF && s.info->adapter == Adapter::hercules) s.hercules_config = value & 0x03;
}

uint16_t bda_equipment_word() { return state().equipment; }
uint8_t bda_video_mode() { return state().mode; }
uint16_t bda_columns() { return state().columns; }
uint8_t bda_active_page() { return state().page; }
uint16_t bda_crt_port() { return state().crt_port; }
uint8_t bda_ega_info() { return state().ega_info; }
uint16_t bda_page_size() { return state().page_size; }

void bios_set_mode(int mode) {
    VideoState& s = state();
    int m = mode & 0x7F;  // bit 7 asks the BIOS to keep the memory; we always clear
    if (!mode_supported(*s.info, m)) return;
    s.mode = static_cast<uint8_t>(m);
    s.columns = (m == 0 || m == 1) ? 40 : 80;
    s.page_size = (m == 0 || m == 1) ? 2048 : (text_mode(m) ? 4096 : 16384);
    s.page = 0;
    s.crt_port = m == 7 || m == 15 || m == 17 || m == 20 ? 0x3B4 : 0x3D4;
    if (s.crt_port == 0x3B4 && !s.info->mono_display) s.crt_port = 0x3D4;
    std::memset(s.cursor_row, 0, sizeof s.cursor_row);
    std::memset(s.cursor_col, 0, sizeof s.cursor_col);
    if (m == 7) {
        s.cursor_start = 11;
        s.cursor_end = 12;
    } else {
        s.cursor_start = 6;
        s.cursor_end = 7;
    }
    std::vector<uint8_t>& mem = (m == 7 || s.info->mono_display) ? s.mono_mem : s.colour_mem;
    if (text_mode(m)) {
        fill_blanks(mem);
    } else {
        std::fill(mem.begin(), mem.end(), 0);
    }
    // Any BIOS mode set programs the CRT controller for that mode: a Hercules card
    // leaves its graphics timing.
    video_frame_reset(s.info->adapter, m);
    changed();
}

void bios_set_cursor_shape(uint8_t start, uint8_t end) {
    VideoState& s = state();
    s.cursor_start = start & 0x3F;
    s.cursor_end = end & 0x1F;
    changed();
}

void bios_get_cursor_shape(uint8_t& start, uint8_t& end) {
    start = state().cursor_start;
    end = state().cursor_end;
}

void bios_set_cursor(int page, int row, int column) {
    VideoState& s = state();
    page = clamp_page(page);
    s.cursor_row[page] = static_cast<uint8_t>(row);
    s.cursor_col[page] = static_cast<uint8_t>(column);
    changed();
}

void bios_get_cursor(int page, int& row, int& column) {
    VideoState& s = state();
    page = clamp_page(page);
    row = s.cursor_row[page];
    column = s.cursor_col[page];
}

void bios_set_active_page(int page) {
    VideoState& s = state();
    uint32_t size = 0;
    uint32_t mem_size = 0;
    if (!video_memory(video_text_segment(), &mem_size)) return;
    size = s.page_size;
    if (page < 0 || page > 7 || static_cast<uint32_t>(page + 1) * size > mem_size) return;
    s.page = static_cast<uint8_t>(page);
    changed();
}

static void scroll(bool up, int lines, uint8_t attr, int top, int left, int bottom, int right) {
    VideoState& s = state();
    if (!text_mode(s.mode)) return;
    uint32_t size = 0;
    uint8_t* mem = page_memory(s.page, &size);
    if (!mem) return;
    int cols = s.columns;
    top = std::max(top, 0);
    left = std::max(left, 0);
    bottom = std::min(bottom, 24);
    right = std::min(right, cols - 1);
    if (top > bottom || left > right) return;
    int height = bottom - top + 1;
    if (lines <= 0 || lines > height) lines = height;
    auto cell = [&](int r, int c) { return mem + 2 * (r * cols + c); };
    const size_t row_bytes = 2u * static_cast<size_t>(right - left + 1);
    for (int i = 0; i < height; ++i) {
        int r = up ? top + i : bottom - i;
        int from = up ? r + lines : r - lines;
        bool blank = up ? from > bottom : from < top;
        uint8_t* d = cell(r, left);
        if (blank) {
            for (size_t k = 0; k < row_bytes; k += 2) {
                d[k] = 0x20;
                d[k + 1] = attr;
            }
        } else {
            std::memcpy(d, cell(from, left), row_bytes);  // one row of cells at a time
        }
    }
    changed();
}

void bios_scroll_up(int lines, uint8_t attr, int top, int left, int bottom, int right) {
    scroll(true, lines, attr, top, left, bottom, right);
}

void bios_scroll_down(int lines, uint8_t attr, int top, int left, int bottom, int right) {
    scroll(false, lines, attr, top, left, bottom, right);
}

void bios_read_char_attr(int page, uint8_t& character, uint8_t& attr) {
    VideoState& s = state();
    character = 0;
    attr = 0;
    uint32_t size = 0;
    page = clamp_page(page);
    uint8_t* mem = page_memory(page, &size);
    if (!mem || !text_mode(s.mode)) return;
    uint32_t at = 2u * (s.cursor_row[page] * s.columns + s.cursor_col[page]);
    if (at + 1 >= size) return;
    character = mem[at];
    attr = mem[at + 1];
}

static void write_cells(int page, uint8_t character, const uint8_t* attr, int count) {
    VideoState& s = state();
    if (count <= 0 || !text_mode(s.mode)) return;
    uint32_t size = 0;
    page = clamp_page(page);
    uint8_t* mem = page_memory(page, &size);
    if (!mem) return;
    uint32_t at = 2u * (s.cursor_row[page] * s.columns + s.cursor_col[page]);
    for (int i = 0; i < count && at + 1 < size; ++i, at += 2) {
        mem[at] = character;
        if (attr) mem[at + 1] = *attr;
    }
    changed();
}

void bios_write_char_attr(int page, uint8_t character, uint8_t attr, int count) {
    write_cells(page, character, &attr, count);
}

void bios_write_char(int page, uint8_t character, int count) { write_cells(page, character, nullptr, count); }

void bios_write_string(int page, const char* text, uint8_t attr) {
    VideoState& s = state();
    if (!text || !*text) return;
    page = clamp_page(page);
    uint32_t size = 0;
    uint8_t* mem = text_mode(s.mode) ? page_memory(page, &size) : nullptr;
    for (; *text; ++text) {
        uint32_t at = 2u * (s.cursor_row[page] * s.columns + s.cursor_col[page]);
        if (mem && at + 1 < size) {
            mem[at] = static_cast<uint8_t>(*text);
            mem[at + 1] = attr;
        }
        s.cursor_col[page] = static_cast<uint8_t>(s.cursor_col[page] + 1);
    }
    changed();
}

void bios_read_state(int& mode, int& columns, int& page) {
    VideoState& s = state();
    mode = s.mode;
    columns = s.columns;
    page = s.page;
}

void bios_set_blink(bool blink) {
    state().blink = blink;
    changed();
}

int bios_display_combination(int& active, int& alternate) {
    const AdapterInfo& a = *state().info;
    if (!a.vga_bios) return 0x00;  // AL unchanged: the call is not supported
    active = a.mono_display ? 7 : 8;
    alternate = 0;
    return 0x1A;
}

void bios_ega_info(int& bh, int& bl) {
    const AdapterInfo& a = *state().info;
    if (!a.ega_bios) return;
    bh = a.mono_display ? 1 : 0;
    bl = 3;  // 256 KB
}

uint16_t video_text_segment() { return state().mode == 7 ? 0xB000 : 0xB800; }

uint32_t video_active_page_offset() { return static_cast<uint32_t>(state().page) * state().page_size; }

int video_text_columns() { return text_mode(state().mode) ? state().columns : 0; }

bool video_in_graphics_mode() { return !text_mode(state().mode); }

const uint8_t* video_memory(uint16_t segment, uint32_t* size) {
    VideoState& s = state();
    const AdapterInfo& a = *s.info;
    if (segment == 0xB800) {
        if (a.colour_memory) {
            if (size) *size = a.memory_size;
            return s.colour_mem.data();
        }
        if (a.adapter == Adapter::hercules && (s.hercules_config & 0x02)) {
            if (size) *size = 0x8000;
            return s.colour_mem.data();
        }
    } else if (segment == 0xB000 && a.mono_memory) {
        if (size) *size = a.memory_size;
        return s.mono_mem.data();
    }
    if (size) *size = 0;
    return nullptr;
}

uint64_t video_change_count() { return state().changes; }

void video_note_change() { changed(); }

void video_set_hercules_graphics(bool graphics) {
    VideoState& s = state();
    if (s.info->adapter != Adapter::hercules) return;
    s.page = 0;
    s.columns = 80;
    std::memset(s.cursor_row, 0, sizeof s.cursor_row);
    std::memset(s.cursor_col, 0, sizeof s.cursor_col);
    if (graphics) {
        // Page 0 cleared and shown; the BIOS mode byte says "graphics" to the BIOS.
        std::fill(s.mono_mem.begin(), s.mono_mem.end(), 0);
        s.mode = 6;
        s.page_size = 0x8000;
        video_frame_reset(s.info->adapter, 20);
    } else {
        fill_blanks(s.mono_mem);
        s.mode = 7;
        s.page_size = 4096;
        video_frame_reset(s.info->adapter, 7);
    }
    changed();
}

}  // namespace tw
