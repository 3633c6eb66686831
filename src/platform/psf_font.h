#pragma once
// Decodes a PC Screen Font (PSF) file into a code page 437 glyph table: the glyph of each
// code is the font's glyph for that code's Unicode character, found through the font's
// Unicode table. The fonts are 8 dots wide, one byte per glyph row.
//
// PSF version 1 (all numbers little-endian):
//   offset size  field
//   0      2     magic 36 04
//   2      1     mode: bit 0 = 512 glyphs (else 256), bit 1 or bit 2 = a Unicode table follows
//   3      1     bytes per glyph (= rows, the glyphs are 8 dots wide)
//   4      n     the glyphs, then the Unicode table: per glyph 16-bit code points ending
//                in FFFF; FFFE starts the sequences of combined characters (ignored)
// PSF version 2:
//   0      4     magic 72 B5 4A 86
//   4      4     version (0)
//   8      4     header size (offset of the glyphs)
//   12     4     flags: bit 0 = a Unicode table follows
//   16     4     number of glyphs
//   20     4     bytes per glyph
//   24     4     height (rows)
//   28     4     width (dots)
//   then the glyphs, then the Unicode table: per glyph UTF-8 characters ending in FF;
//   FE starts the sequences (ignored)
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tw {

enum class PsfResult {
    ok,
    not_psf,          // no PSF magic
    truncated,        // the glyphs or the table run past the end of the bytes
    wrong_shape,      // not 8 dots wide, or not the height asked for
    no_unicode_table  // the glyphs cannot be matched to code page 437
};

// Fills `glyphs` with `codes` glyphs of `height` bytes each, code 0 first, in code page
// 437 order. Codes whose character the font lacks (and code 0) get an empty glyph; with
// `found`, (*found)[code] tells which codes the font has.
[[nodiscard]] PsfResult decode_psf_cp437(const uint8_t* data, size_t size, int height, int codes,
                                         std::vector<uint8_t>& glyphs, std::vector<bool>* found = nullptr);

// Fills `glyphs` with the font's first `codes` glyphs in the order the file holds them,
// for a font laid out in a code page's order (with or without a Unicode table).
[[nodiscard]] PsfResult decode_psf_in_order(const uint8_t* data, size_t size, int height, int codes,
                                            std::vector<uint8_t>& glyphs);

const char* psf_result_text(PsfResult result);

}  // namespace tw
