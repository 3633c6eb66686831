#include "platform/console_fonts.h"

#include <zlib.h>

namespace tw {
namespace {

// A console font holds at most 512 glyphs of 32 x 32 dots and its Unicode table; nothing
// near this size is a font.
constexpr size_t MAX_FONT_BYTES = 1 << 20;

std::string& folder() {
    static std::string f = "/usr/share/consolefonts";
    return f;
}

bool read_gzip_or_plain(const std::string& path, std::vector<uint8_t>& bytes) {
    gzFile file = gzopen(path.c_str(), "rb");  // reads plain files unchanged too
    if (!file) return false;
    bytes.clear();
    uint8_t chunk[8192];
    bool ok = true;
    for (;;) {
        int n = gzread(file, chunk, sizeof chunk);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        if (bytes.size() + static_cast<size_t>(n) > MAX_FONT_BYTES) {
            ok = false;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    gzclose(file);
    return ok;
}

}  // namespace

void set_console_font_folder(const std::string& f) { folder() = f; }
const std::string& console_font_folder() { return folder(); }

bool read_console_font(const std::string& name, std::vector<uint8_t>& bytes, std::string* error) {
    for (const char* suffix : {".psf.gz", ".psf"}) {
        if (read_gzip_or_plain(folder() + "/" + name + suffix, bytes)) return true;
    }
    bytes.clear();
    if (error) *error = folder() + "/" + name + ".psf.gz cannot be read";
    return false;
}

}  // namespace tw
