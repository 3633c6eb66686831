// The display seam: builds the DisplayFrame from the emulated adapter's state.
#include "platform/display_frame.h"

#include <algorithm>
#include <cstring>

#include "platform/cp437.h"
#include "platform/video.h"
#include "platform/video_frame_store.h"

namespace tw {
namespace {

// Also the number of lines display_text and display_attributes write for a graphics frame, whose
// own rows are 0.
constexpr int TEXT_ROWS = 25;

// Value a CGA colour number has in a 200-line palette register (bits 0-2 blue, green,
// red; bit 4 intensity).
uint8_t register_of_cga(int colour) { return static_cast<uint8_t>((colour & 7) | ((colour & 8) << 1)); }

// What a palette register value shows on the display the mode drives.
Rgb colour_200_line(uint8_t v) { return cga_colour((v & 7) | ((v & 0x10) ? 8 : 0)); }

// Each primary adds up a strong bit (0-2, worth 0xAA) and a weak bit (3-5, worth 0x55). 0x14 has
// bits 2 and 4 set, which gives red 0xAA, green 0x55 and no blue: brown.
Rgb colour_350_line(uint8_t v) {
    auto level = [v](int primary, int secondary) {
        return static_cast<uint8_t>(((v >> primary) & 1) * 0xAA + ((v >> secondary) & 1) * 0x55);
    };
    return {level(2, 5), level(1, 4), level(0, 3)};
}

// Only bits 3 and 4 count: 0x08 gives grey level 0xAA, 0x18 gives 0xFF.
Rgb colour_monochrome(uint8_t v) {
    uint8_t l = static_cast<uint8_t>(((v & 0x08) ? 0xAA : 0) + ((v & 0x10) ? 0x55 : 0));
    return {l, l, l};
}

void fill_palette(DisplayFrame& f, Adapter adapter) {
    // The registers as read are the starting point; the cases below overwrite them where the
    // adapter's colours are fixed.
    for (int i = 0; i < 16; ++i) f.palette[i] = bios_get_palette_register(i);
    const bool cga = adapter == Adapter::cga || adapter == Adapter::cga_bw;
    switch (f.mode) {
        case 20:
            // Hercules: a set bit lights the pixel at normal intensity.
            std::memset(f.palette, 0, sizeof f.palette);
            // Odd indices are those with bit 0, the pixel bit, set.
            for (int i = 1; i < 16; i += 2) f.palette[i] = 0x08;
            for (int i = 0; i < 16; ++i) f.colours[i] = colour_monochrome(f.palette[i]);
            break;
        case 6:
            if (cga) {
                // One foreground colour for every index but 0. Colour select 15 is stored as 0x17,
                // which colour_200_line turns back into colour 15.
                f.palette[0] = 0;
                std::fill(f.palette + 1, f.palette + 16, register_of_cga(video_cga_colour_select() & 15));
            }
            for (int i = 0; i < 16; ++i) f.colours[i] = colour_200_line(f.palette[i]);
            break;
        case 14:
            for (int i = 0; i < 16; ++i) f.colours[i] = colour_200_line(f.palette[i]);
            break;
        // Masking the index with 5 leaves registers 0, 1, 4 and 5 in use: index 7 shows register
        // 5, index 10 shows register 0. f.palette itself keeps all 16 values.
        case 15:
            // Only planes 0 and 2 reach a monochrome display.
            for (int i = 0; i < 16; ++i) f.colours[i] = colour_monochrome(f.palette[i & 5]);
            break;
        case 16:
            for (int i = 0; i < 16; ++i) f.colours[i] = colour_350_line(f.palette[i]);
            break;
        // The colours come from the fixed table here; what the registers hold reaches f.palette
        // alone.
        default:
            if (cga) {
                for (int i = 0; i < 16; ++i) f.palette[i] = register_of_cga(i);
            }
            for (int i = 0; i < 16; ++i) f.colours[i] = cga_colour(i);
            break;
    }
}

void fill_text(DisplayFrame& f) {
    f.columns = video_text_columns();
    f.rows = f.columns > 0 ? TEXT_ROWS : 0;
    // Cells that lie beyond the end of video memory keep this blank, a space with attribute 7.
    f.cells.assign(static_cast<size_t>(f.rows * f.columns), 0x0720);
    uint32_t size = 0;
    const uint8_t* memory = video_memory(video_text_segment(), &size);
    if (!memory) return;
    const uint32_t base = video_active_page_offset();
    for (int i = 0; i < f.rows * f.columns; ++i) {
        // Two bytes a cell: with 80 columns, row 1 column 0 is i = 80, 160 bytes past the page's
        // start.
        uint32_t at = base + 2u * static_cast<uint32_t>(i);
        if (at + 1 < size)
            f.cells[static_cast<size_t>(i)] = static_cast<uint16_t>(memory[at] | (memory[at + 1] << 8));
    }
    bios_get_cursor(bda_active_page(), f.cursor.row, f.cursor.column);
    bios_get_cursor_shape(f.cursor.start, f.cursor.end);
    // Bit 5 of the start line switches the cursor off, and so does a start line below the end
    // line. The position must also lie inside the grid.
    f.cursor.visible = (f.cursor.start & 0x20) == 0 && (f.cursor.start & 0x1F) <= (f.cursor.end & 0x1F) &&
                       f.cursor.row < f.rows && f.cursor.column < f.columns;
}

}  // namespace

Rgb cga_colour(int colour) {
    static const Rgb TABLE[16] = {
        {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
        {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
        {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
        {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
    };
    // The mask keeps any number inside the table, so 16 wraps to black.
    return TABLE[colour & 15];
}

// Every field is set or cleared, because DisplayChanges passes in an old frame whose contents must
// not show through.
void display_frame_into(DisplayFrame& f) {
    const Adapter adapter = video_adapter();
    // Read ahead of the contents, so a change counted while the frame is being built still leaves
    // DisplayChanges::pending() true.
    f.change_count = video_change_count();
    f.mode = video_frame_mode() != 0 ? video_frame_mode() : bda_video_mode();
    f.graphics = video_in_graphics_mode();
    f.blink = video_blink_enabled();
    f.monochrome = video_text_segment() == 0xB000 && !f.graphics;
    if (f.mode == 15 || f.mode == 20) f.monochrome = true;
    f.width = video_frame_width();
    f.height = video_frame_height();
    const uint8_t* pixels = video_frame_pixels();
    f.pixels.assign(pixels, pixels + static_cast<size_t>(f.width) * static_cast<size_t>(f.height));
    f.cursor = DisplayCursor{};
    if (f.graphics) {
        f.rows = f.columns = 0;
        f.cells.clear();
        f.cursor.visible = false;
        video_graphics_text_into(f.text);
    } else {
        f.text.clear();
        fill_text(f);
    }
    // Needs f.mode, which picks the palette rules.
    fill_palette(f, adapter);
}

bool display_shows_pixels() { return video_in_graphics_mode(); }

DisplayFrame display_frame() {
    DisplayFrame f;
    display_frame_into(f);
    return f;
}

// Bit 7 means either blinking or a bright background. 0x9F is white on blue, blinking, when
// `blink` is set, and steady white on background 9 when it is not.
CellLook cell_look(uint8_t attribute, bool blink, bool monochrome) {
    CellLook l;
    int fg = attribute & 0x0F;
    int bg = (attribute >> 4) & 0x07;
    const bool top = (attribute & 0x80) != 0;
    l.blink = top && blink;
    if (top && !blink) bg |= 8;
    if (!monochrome) {
        l.foreground = static_cast<uint8_t>(fg);
        l.background = static_cast<uint8_t>(bg);
        return l;
    }
    // A monochrome monitor knows normal, intense, underlined, reverse and blank.
    const int fore = fg & 7, back = bg & 7;
    // Set ahead of the early returns, so an invisible or reverse cell can carry it too.
    l.intense = (fg & 8) != 0;
    if (fore == 0 && back == 0) {
        l.invisible = true;
        l.foreground = l.background = 0;
        return l;
    }
    if (back == 7 && fore == 0) {
        l.reverse = true;
        l.foreground = 0;
        // With blinking off, 0xF0 gives the bright ground 15; 0x70 gives 7.
        l.background = (bg & 8) ? 15 : 7;
        return l;
    }
    // 0x01 and 0x09 are underlined, 0x11 is not.
    l.underline = fore == 1 && back == 0;
    l.foreground = l.intense ? 15 : 7;
    l.background = 0;
    return l;
}

std::string display_text(const DisplayFrame& f) {
    std::string out;
    const int columns = f.columns == 0 ? 80 : f.columns;
    for (int r = 0; r < TEXT_ROWS; ++r) {
        std::string line;
        // A length in bytes, not columns, since a character may take several bytes in UTF-8. It
        // moves on only at a cell that is neither space nor 0, so blanks inside a line stay and
        // those at its end are cut.
        size_t kept = 0;
        for (int c = 0; c < columns; ++c) {
            uint8_t ch = static_cast<uint8_t>(f.cell(r, c) & 0xFF);
            append_utf8(line, cp437_to_unicode(ch));
            if (ch != 0x20 && ch != 0x00) kept = line.size();
        }
        line.resize(kept);
        out += line;
        out += '\n';
    }
    return out;
}

std::string display_attributes(const DisplayFrame& f) {
    static const char HEX[] = "0123456789ABCDEF";
    std::string out;
    // Without columns the width is 80, and cell() answers 0x0720 outside the grid, so a graphics
    // frame gives 25 rows of "07".
    const int columns = f.columns == 0 ? 80 : f.columns;
    for (int r = 0; r < TEXT_ROWS; ++r) {
        for (int c = 0; c < columns; ++c) {
            uint8_t a = static_cast<uint8_t>(f.cell(r, c) >> 8);
            out += HEX[a >> 4];
            out += HEX[a & 15];
        }
        out += '\n';
    }
    return out;
}

bool DisplayChanges::pending() const { return !taken_ || video_change_count() != now_.change_count; }

const DisplayFrame& DisplayChanges::take() {
    // The last frame becomes the one to compare with, and the older one's buffers are reused. The
    // reference returned earlier therefore shows new contents after this call.
    std::swap(now_, before_);
    display_frame_into(now_);
    // A different shape or mode makes a cell by cell comparison meaningless, so it counts as a
    // full repaint, as does the first take.
    const bool same_shape = taken_ && !fresh_ && now_.graphics == before_.graphics && now_.rows == before_.rows &&
                            now_.columns == before_.columns && now_.width == before_.width &&
                            now_.height == before_.height && now_.mode == before_.mode;
    if (!same_shape) {
        fresh_ = true;
    }
    // A palette change alone recolours the picture while the indices stay equal, hence the second
    // comparison.
    pixels_changed_ = fresh_ || now_.pixels != before_.pixels ||
                      std::memcmp(now_.colours, before_.colours, sizeof now_.colours) != 0;
    taken_ = true;
    // Copied before fresh_ is cleared: repaint_ describes this take, fresh_ the next.
    repaint_ = fresh_;
    fresh_ = false;
    return now_;
}

bool DisplayChanges::cell_changed(int row, int column) const {
    if (repaint_) return true;
    // A switch of the blink setting alters how attributes with bit 7 look, so it marks every cell.
    return now_.cell(row, column) != before_.cell(row, column) || now_.blink != before_.blink;
}

}  // namespace tw
