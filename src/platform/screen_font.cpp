#include "platform/screen_font.h"

#include <algorithm>
#include <vector>

#include "platform/box_glyphs.h"
#include "platform/console_fonts.h"
#include "platform/psf_font.h"

namespace tw {
namespace {

constexpr int CODES = 256;

struct LoadedSet {
    bool tried = false;
    std::vector<uint8_t> glyphs;
    std::vector<bool> found;  // the codes some font (or the line geometry) gave
    std::string error;
};

LoadedSet g_sets[3];

// Any height but 8 and 14 falls into the last slot, so the caller must reject unsupported heights
// first.
LoadedSet& loaded(int height) { return g_sets[height == 8 ? 0 : height == 14 ? 1 : 2]; }

// The fonts of a cell height, first choice first. console-data has the PC's own 8 x 16
// set and the 8 x 8 set in the order of code page 865, which differs from 437 only in
// codes 9B, 9D and AF; the Uni2 fonts of console-setup-linux stand in for them (their 8 x
// 8 Greek letters and triangles are wrong) and are the 8 x 14 set. A later font only
// gives the codes an earlier one lacks.
struct FontFile {
    std::string name;
    const char* package;
    bool in_code_page_order;  // no Unicode table is read: glyph n is code n
};

std::vector<FontFile> font_files(int height) {
    if (height == 16)
        return {{"default8x16", "console-data", false}, {"Uni2-VGA16", "console-setup-linux", false}};
    if (height == 8) return {{"cp865-8x8", "console-data", true}, {"Uni2-VGA8", "console-setup-linux", false}};
    return {{"Uni2-VGA14", "console-setup-linux", false}};
}

// A font in code page 865 order: its glyphs by code, but for the three codes where 865
// has other characters than 437.
PsfResult decode_code_page_865(const std::vector<uint8_t>& bytes, int height, std::vector<uint8_t>& glyphs,
                               std::vector<bool>& found) {
    const PsfResult r = decode_psf_in_order(bytes.data(), bytes.size(), height, CODES, glyphs);
    if (r != PsfResult::ok) return r;
    found.assign(CODES, true);
    found[0] = false;
    for (int code : {0x9B, 0x9D, 0xAF}) found[static_cast<size_t>(code)] = false;
    return r;
}

// Reads the fonts of the chain into `set`; false with set.error when the first font
// that can be read is unusable or none can be read at all.
bool read_fonts(int height, LoadedSet& set) {
    bool any = false;
    std::string missing;
    for (const FontFile& file : font_files(height)) {
        const std::string& name = file.name;
        std::vector<uint8_t> bytes;
        std::string why;
        if (!read_console_font(name, bytes, &why)) {
            if (!missing.empty()) missing += "; ";
            missing += why + " (install the " + file.package + " package)";
            continue;
        }
        std::vector<uint8_t> glyphs;
        std::vector<bool> found;
        if (PsfResult r = file.in_code_page_order
                              ? decode_code_page_865(bytes, height, glyphs, found)
                              : decode_psf_cp437(bytes.data(), bytes.size(), height, CODES, glyphs, &found);
            r != PsfResult::ok) {
            if (any) continue;  // a stand-in that cannot be used gives nothing
            set.error = "font file " + name + " unusable: " + psf_result_text(r);
            return false;
        }
        // An empty glyph for a character that has dots is a hole in the font, not a glyph.
        for (int code = 1; code < CODES; ++code) {
            if (code == ' ' || code == 0xFF || !found[code]) continue;
            const auto first = glyphs.begin() + code * height;
            found[code] = std::any_of(first, first + height, [](uint8_t row) { return row != 0; });
        }
        if (!any) {
            set.glyphs = std::move(glyphs);
            set.found = std::move(found);
            any = true;
            continue;
        }
        for (int code = 0; code < CODES; ++code) {
            if (set.found[code] || !found[code]) continue;
            std::copy_n(glyphs.begin() + code * height, height, set.glyphs.begin() + code * height);
            set.found[code] = true;
        }
    }
    if (!any) set.error = "font file missing: " + missing;
    return any;
}

// A glyph of the 8 x 16 set fitted into a shorter cell, for the few characters the
// shorter sets lack: the 14-row cell drops the first and last rows (which the 16-row
// glyphs keep empty), the 8-row cell joins each pair of rows.
void fit_glyph(const uint8_t* tall, int height, uint8_t* out) {
    for (int y = 0; y < height; ++y)
        out[y] = height == 14 ? tall[y + 1] : static_cast<uint8_t>(tall[2 * y] | tall[2 * y + 1]);
}

int differing_dots(const uint8_t* a, const uint8_t* b, int height) {
    int n = 0;
    for (int y = 0; y < height; ++y) n += __builtin_popcount(static_cast<unsigned>(a[y] ^ b[y]));
    return n;
}

// A font whose table lists a character under another character's glyph (the 8-row Uni2
// font shows several Greek letters as line pieces or as their neighbours) gives two codes
// one glyph where the 8 x 16 set has two. Of such a pair, the code whose glyph lies
// further from its own 8 x 16 shape is marked missing, to be fitted from that set; a line
// or block character, drawn from its geometry, is always the right one.
void drop_borrowed_glyphs(int height, const uint8_t* tall, LoadedSet& set) {
    uint8_t fitted[CODES][16];
    for (int code = 0; code < CODES; ++code) fit_glyph(tall + code * 16, height, fitted[code]);
    const uint8_t* g = set.glyphs.data();
    std::vector<bool> borrowed(CODES, false);
    for (int a = 1; a < CODES; ++a) {
        if (!set.found[a] || a == ' ' || a == 0xFF) continue;
        for (int b = a + 1; b < CODES; ++b) {
            if (!set.found[b] || b == 0xFF || !std::equal(g + a * height, g + (a + 1) * height, g + b * height))
                continue;
            if (std::equal(tall + a * 16, tall + (a + 1) * 16, tall + b * 16))
                continue;  // one glyph on the PC too
            const bool a_box = is_box_glyph(static_cast<uint8_t>(a)),
                       b_box = is_box_glyph(static_cast<uint8_t>(b));
            if (a_box != b_box) {
                borrowed[a_box ? b : a] = true;
            } else {
                const bool a_further = differing_dots(g + a * height, fitted[a], height) >
                                       differing_dots(g + b * height, fitted[b], height);
                borrowed[a_further ? a : b] = true;
            }
        }
    }
    for (int code = 0; code < CODES; ++code)
        if (borrowed[code] && !is_box_glyph(static_cast<uint8_t>(code))) set.found[code] = false;
}

void complete_set(int height, LoadedSet& set) {
    for (int code = 0xB0; code <= 0xDF; ++code) {
        if (draw_box_glyph(static_cast<uint8_t>(code), height, &set.glyphs[static_cast<size_t>(code * height)]))
            set.found[code] = true;
    }
    if (height == 16) return;
    const uint8_t* tall = screen_font_glyphs(16);
    if (!tall) return;
    const LoadedSet& tall_set = loaded(16);
    drop_borrowed_glyphs(height, tall, set);
    for (int code = 1; code < CODES; ++code) {
        if (set.found[code] || !tall_set.found[code]) continue;
        fit_glyph(tall + code * 16, height, &set.glyphs[static_cast<size_t>(code * height)]);
        set.found[code] = true;
    }
}

}  // namespace

int text_cell_height(Adapter adapter) {
    switch (adapter) {
        case Adapter::vga:
        case Adapter::vga_mono: return 16;
        case Adapter::cga:
        case Adapter::cga_bw: return 8;
        default: return 14;
    }
}

const uint8_t* screen_font_glyphs(int height, std::string* error) {
    if (height != 8 && height != 14 && height != 16) {
        if (error) *error = "no character set of " + std::to_string(height) + " rows";
        return nullptr;
    }
    LoadedSet& set = loaded(height);
    if (!set.tried) {
        set.tried = true;
        if (read_fonts(height, set)) {
            complete_set(height, set);
        } else {
            set.glyphs.clear();
            set.found.clear();
        }
    }
    if (set.glyphs.empty()) {
        if (error) *error = set.error;
        return nullptr;
    }
    return set.glyphs.data();
}

bool screen_font_has(int height, uint8_t code) {
    if (!screen_font_glyphs(height)) return false;
    const LoadedSet& set = loaded(height);
    return set.found[code];
}

void reset_screen_fonts() {
    for (LoadedSet& set : g_sets) set = LoadedSet{};
}

}  // namespace tw
