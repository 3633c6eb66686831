/*
 * Turns the bytes of a PSF console font, in either header version, into a flat array of glyph
 * rows, one byte per row of 8 pixels. read_layout reduces both headers to one PsfLayout and checks
 * the glyph area against the file size; the later steps index the data on the strength of that
 * check. From there one decoder places glyphs by character through the font's Unicode table, and
 * the other copies them in file order. Both clear the output first and fill it only after the last
 * check, so a refused font leaves it empty.
 */
#include "platform/psf_font.h"

#include <map>

#include "platform/cp437.h"

namespace tw {
namespace {

// Little-endian numbers of the font header (the virtual PC sits below the block codecs).
uint32_t get_u32(const uint8_t* p, int offset) {
    p += offset;
    // Each byte is widened before its shift; a top byte of 0x80 or more shifted by 24 as a plain
    // int would not fit. The caller guarantees that four bytes are there.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
uint16_t get_u16(const uint8_t* p, int offset) { return static_cast<uint16_t>(p[offset] | p[offset + 1] << 8); }

struct PsfLayout {
    size_t glyph_offset = 0;
    size_t glyph_count = 0;
    size_t bytes_per_glyph = 0;
    size_t height = 0;
    size_t width = 0;
    bool has_table = false;
    bool utf8_table = false;
};

// Fills `l` before the size check, so its fields can be relied on only when the result is ok.
PsfResult read_layout(const uint8_t* data, size_t size, PsfLayout& l) {
    if (size >= 4 && data[0] == 0x36 && data[1] == 0x04) {
        l.glyph_offset = 4;
        // Bit 0 of the mode byte doubles the glyph count, and bit 1 or 2 announces a table: mode 3
        // means 512 glyphs with a table.
        l.glyph_count = (data[2] & 1) ? 512 : 256;
        l.bytes_per_glyph = data[3];
        l.height = data[3];
        l.width = 8;
        l.has_table = (data[2] & 6) != 0;
        l.utf8_table = false;
    } else if (size >= 32 && data[0] == 0x72 && data[1] == 0xB5 && data[2] == 0x4A && data[3] == 0x86) {
        l.glyph_offset = get_u32(data, 8);
        l.has_table = (get_u32(data, 12) & 1) != 0;
        l.glyph_count = get_u32(data, 16);
        l.bytes_per_glyph = get_u32(data, 20);
        l.height = get_u32(data, 24);
        l.width = get_u32(data, 28);
        l.utf8_table = true;
        if (l.glyph_offset < 32) return PsfResult::not_psf;
    } else {
        return PsfResult::not_psf;
    }
    // The offset is tested first so that the subtraction cannot wrap, and the two limits keep the
    // product at 2^28 or less. With 256 glyphs of 16 bytes at offset 4, the file needs at least
    // 4100 bytes.
    if (l.glyph_offset > size || l.glyph_count > (1u << 16) || l.bytes_per_glyph > 4096 ||
        l.glyph_count * l.bytes_per_glyph > size - l.glyph_offset)
        return PsfResult::truncated;
    return PsfResult::ok;
}

// The glyph number of each character of the Unicode table (the first glyph that lists
// it wins). The table ends early when the bytes end.
std::map<char32_t, size_t> read_unicode_table(const uint8_t* data, size_t size, const PsfLayout& l) {
    std::map<char32_t, size_t> glyph_of;
    size_t pos = l.glyph_offset + l.glyph_count * l.bytes_per_glyph;
    for (size_t glyph = 0; glyph < l.glyph_count && pos < size; ++glyph) {
        // After a sequence marker, the rest of this glyph's entries spell combinations of
        // characters, not single ones, so they are read past but not recorded. The flag starts
        // afresh for the next glyph.
        bool in_sequence = false;
        if (l.utf8_table) {
            while (pos < size && data[pos] != 0xFF) {
                if (data[pos] == 0xFE) {
                    in_sequence = true;
                    ++pos;
                    continue;
                }
                char32_t ch = 0;
                int n = decode_utf8(reinterpret_cast<const char*>(data + pos), size - pos, ch);
                if (n <= 0) {
                    ++pos;  // a malformed byte is passed over
                    continue;
                }
                pos += static_cast<size_t>(n);
                if (!in_sequence) glyph_of.emplace(ch, glyph);
            }
            // Steps over the 0xFF that ends this glyph's list; if the data ran out instead, the
            // outer loop stops.
            ++pos;
        } else {
            // Needs two whole bytes per entry, so a lone last byte is ignored.
            while (pos + 1 < size) {
                const char32_t ch = get_u16(data + pos, 0);
                pos += 2;
                if (ch == 0xFFFF) break;
                if (ch == 0xFFFE) {
                    in_sequence = true;
                    continue;
                }
                if (!in_sequence) glyph_of.emplace(ch, glyph);
            }
        }
    }
    return glyph_of;
}

// Characters that stand for a code whose own character the font does not list.
struct Alternate {
    int code;
    char32_t ch;
};
// Order matters: for one code the earlier row is tried first, and the search stops changing once a
// glyph is found.
constexpr Alternate ALTERNATES[] = {{0x10, U'\u25B6'}, {0x10, U'\u25B8'}, {0x11, U'\u25C0'}, {0x11, U'\u25C2'}};

}  // namespace

PsfResult decode_psf_cp437(const uint8_t* data, size_t size, int height, int codes, std::vector<uint8_t>& glyphs,
                           std::vector<bool>* found) {
    glyphs.clear();
    if (!data) return PsfResult::not_psf;
    PsfLayout l;
    PsfResult r = read_layout(data, size, l);
    if (r != PsfResult::ok) return r;
    // One byte per row is required, because the copy below moves `height` bytes for each glyph.
    if (l.width != 8 || l.height != static_cast<size_t>(height) || l.bytes_per_glyph != l.height)
        return PsfResult::wrong_shape;
    if (!l.has_table) return PsfResult::no_unicode_table;
    const std::map<char32_t, size_t> glyph_of = read_unicode_table(data, size, l);
    // A font whose table lacks the plain letters cannot be a code page 437 font.
    if (!glyph_of.count(U'A') || !glyph_of.count(U'z')) return PsfResult::no_unicode_table;

    // Zero fill leaves codes without a glyph blank. Code 0 is never looked up, so it stays blank
    // and is marked not found.
    glyphs.assign(static_cast<size_t>(codes) * static_cast<size_t>(height), 0);
    if (found) found->assign(static_cast<size_t>(codes), false);
    for (int code = 1; code < codes; ++code) {
        auto it = glyph_of.find(cp437_to_unicode(static_cast<uint8_t>(code)));
        // Fonts often list the pointers of 10 and 11 by their neighbours in Unicode.
        for (const Alternate& a : ALTERNATES)
            if (it == glyph_of.end() && a.code == code) it = glyph_of.find(a.ch);
        if (it == glyph_of.end()) continue;
        if (found) (*found)[static_cast<size_t>(code)] = true;
        // The glyph number is below glyph_count, so the source lies inside the area read_layout
        // checked. At height 16, code 65 fills output bytes 1040 to 1055.
        const uint8_t* src = data + l.glyph_offset + it->second * l.bytes_per_glyph;
        std::copy(src, src + height, glyphs.begin() + static_cast<std::ptrdiff_t>(code) * height);
    }
    return PsfResult::ok;
}

// Takes glyph n as code n and ignores any Unicode table, so a font without one is accepted. Fewer
// glyphs than `codes` is refused, which keeps the copy within the glyph area.
PsfResult decode_psf_in_order(const uint8_t* data, size_t size, int height, int codes,
                              std::vector<uint8_t>& glyphs) {
    glyphs.clear();
    if (!data) return PsfResult::not_psf;
    PsfLayout l;
    PsfResult r = read_layout(data, size, l);
    if (r != PsfResult::ok) return r;
    if (l.width != 8 || l.height != static_cast<size_t>(height) || l.bytes_per_glyph != l.height ||
        l.glyph_count < static_cast<size_t>(codes))
        return PsfResult::wrong_shape;
    const uint8_t* first = data + l.glyph_offset;
    glyphs.assign(first, first + static_cast<size_t>(codes) * l.bytes_per_glyph);
    return PsfResult::ok;
}

const char* psf_result_text(PsfResult result) {
    switch (result) {
        case PsfResult::ok: return "ok";
        case PsfResult::not_psf: return "not a PSF console font";
        case PsfResult::truncated: return "the font file is cut short";
        case PsfResult::wrong_shape: return "the glyphs are not of the expected size";
        case PsfResult::no_unicode_table: return "the font has no usable Unicode table";
    }
    return "";
}

}  // namespace tw
