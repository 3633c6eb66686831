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

LoadedSet& loaded(int height) { return g_sets[height == 8 ? 0 : height == 14 ? 1 : 2]; }

// The fonts of a cell height, first choice first. The PC's own 8 x 16 set comes with
// console-data; the Uni2 fonts of console-setup-linux stand in for it and are the 8 x 14
// and 8 x 8 sets. A later font only gives the codes an earlier one lacks.
std::vector<std::string> font_names(int height) {
    if (height == 16) return {"default8x16", "Uni2-VGA16"};
    return {"Uni2-VGA" + std::to_string(height)};
}

const char* package_of(const std::string& name) {
    return name == "default8x16" ? "console-data" : "console-setup-linux";
}

// Reads the fonts of the chain into `set`; false with set.error when the first font
// that can be read is unusable or none can be read at all.
bool read_fonts(int height, LoadedSet& set) {
    bool any = false;
    std::string missing;
    for (const std::string& name : font_names(height)) {
        std::vector<uint8_t> bytes;
        std::string why;
        if (!read_console_font(name, bytes, &why)) {
            if (!missing.empty()) missing += "; ";
            missing += why + " (install the " + package_of(name) + " package)";
            continue;
        }
        std::vector<uint8_t> glyphs;
        std::vector<bool> found;
        if (PsfResult r = decode_psf_cp437(bytes.data(), bytes.size(), height, CODES, glyphs, &found);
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

void complete_set(int height, LoadedSet& set) {
    for (int code = 0xB0; code <= 0xDF; ++code) {
        if (draw_box_glyph(static_cast<uint8_t>(code), height, &set.glyphs[static_cast<size_t>(code * height)]))
            set.found[code] = true;
    }
    if (height == 16) return;
    const uint8_t* tall = screen_font_glyphs(16);
    if (!tall) return;
    const LoadedSet& tall_set = loaded(16);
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
