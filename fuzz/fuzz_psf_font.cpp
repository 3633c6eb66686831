// The console font decoder on arbitrary bytes: the header's counts and sizes and the
// Unicode table are untrusted, so the decoder must stay inside the bytes and end.
// fuzz-libs: tw_graphics tw_storage tw_platform
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/cp437.h"
#include "platform/psf_font.h"

// Two small fonts to mutate: version 1 with a 16-bit table, version 2 with UTF-8.
extern "C" size_t tw_fuzz_seed(int index, std::vector<uint8_t>* out) {
    if (index > 1) return 0;
    const int glyphs = 256, height = index == 0 ? 8 : 14;
    std::vector<uint8_t> f;
    if (index == 0) {
        f = {0x36, 0x04, 0x02, static_cast<uint8_t>(height)};
    } else {
        const uint32_t header[8] = {
            0x864AB572u, 0, 32, 1, glyphs, static_cast<uint32_t>(height), static_cast<uint32_t>(height), 8};
        for (uint32_t v : header)
            for (int b = 0; b < 4; ++b) f.push_back(static_cast<uint8_t>(v >> (8 * b)));
    }
    for (int g = 0; g < glyphs * height; ++g) f.push_back(static_cast<uint8_t>(g * 37));
    for (int g = 0; g < glyphs; ++g) {
        const char32_t ch = tw::cp437_to_unicode(static_cast<uint8_t>(g));
        if (index == 0) {
            f.insert(f.end(), {static_cast<uint8_t>(ch), static_cast<uint8_t>(ch >> 8), 0xFF, 0xFF});
        } else {
            std::string utf8;
            tw::append_utf8(utf8, ch);
            f.insert(f.end(), utf8.begin(), utf8.end());
            f.push_back(0xFE);
            f.push_back('x');
            f.push_back(0xFF);
        }
    }
    *out = f;
    return out->size();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (int height : {8, 14}) {
        std::vector<uint8_t> glyphs;
        const int codes = height == 8 ? 128 : 256;
        if (tw::decode_psf_cp437(data, size, height, codes, glyphs) == tw::PsfResult::ok &&
            glyphs.size() != static_cast<size_t>(codes * height))
            std::abort();
    }
    return 0;
}
