#include "graphics/rom_fonts.h"

#include <vector>

#include "platform/psf_font.h"
#include "platform/console_fonts.h"

namespace tw {
namespace {

struct LoadedFont {
    bool tried = false;
    std::vector<uint8_t> glyphs;
    std::string error;
};

LoadedFont loaded[2];

struct RomFontSource {
    const char* file;
    int height;
    int codes;
};
constexpr RomFontSource SOURCES[2] = {{"Uni2-VGA8", 8, 128}, {"Uni2-VGA14", 14, 256}};

}  // namespace

const uint8_t* rom_font_glyphs(RomFont font, std::string* error) {
    const int i = font == RomFont::set_8x8 ? 0 : 1;
    LoadedFont& f = loaded[i];
    if (!f.tried) {
        f.tried = true;
        std::vector<uint8_t> bytes;
        std::string why;
        if (!read_console_font(SOURCES[i].file, bytes, &why)) {
            f.error = "Font file missing: " + why + " (install the console-setup-linux package)";
        } else {
            PsfResult r = decode_psf_cp437(bytes.data(), bytes.size(), SOURCES[i].height, SOURCES[i].codes, f.glyphs);
            if (r != PsfResult::ok) {
                f.glyphs.clear();
                f.error = std::string("Font file ") + SOURCES[i].file + " unusable: " + psf_result_text(r);
            }
        }
    }
    if (f.glyphs.empty()) {
        if (error) *error = f.error;
        return nullptr;
    }
    return f.glyphs.data();
}

bool rom_fonts_available(std::string* error) {
    return rom_font_glyphs(RomFont::set_8x8, error) && rom_font_glyphs(RomFont::set_8x14, error);
}

void reset_rom_fonts() {
    for (LoadedFont& f : loaded) f = LoadedFont{};
}

}  // namespace tw
