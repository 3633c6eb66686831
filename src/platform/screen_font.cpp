/*
 * Loads the glyph table of a cell height on first request and answers later requests from a static
 * store. A failure is stored as well, with its reason, until reset_screen_fonts empties the store.
 */
#include "platform/screen_font.h"

#include <vector>

#include "platform/console_fonts.h"
#include "platform/psf_font.h"

namespace tw {
namespace {

struct LoadedSet {
    bool tried = false;
    std::vector<uint8_t> glyphs;
    std::string error;
};

LoadedSet g_sets[3];

// Any height but 8 and 14 falls into the last slot, so the caller must reject unsupported heights
// first.
LoadedSet& loaded(int height) { return g_sets[height == 8 ? 0 : height == 14 ? 1 : 2]; }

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
        // Set before reading, so a failed attempt is not repeated on each call.
        set.tried = true;
        const std::string name = "Uni2-VGA" + std::to_string(height);
        std::vector<uint8_t> bytes;
        std::string why;
        if (!read_console_font(name, bytes, &why)) {
            set.error = "font file missing: " + why + " (install the console-setup-linux package)";
        } else if (PsfResult r = decode_psf_cp437(bytes.data(), bytes.size(), height, 256, set.glyphs);
                   r != PsfResult::ok) {
            // An empty table is the sign of failure tested below.
            set.glyphs.clear();
            set.error = "font file " + name + " unusable: " + psf_result_text(r);
        }
    }
    if (set.glyphs.empty()) {
        if (error) *error = set.error;
        return nullptr;
    }
    // The pointer refers to the stored vector and is dangling after reset_screen_fonts.
    return set.glyphs.data();
}

void reset_screen_fonts() {
    for (LoadedSet& set : g_sets) set = LoadedSet{};
}

}  // namespace tw
