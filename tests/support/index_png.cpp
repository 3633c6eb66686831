/*
 * Writes a frame of colour indices as a palette PNG and reads such a file back. The writer puts a
 * filter byte before each row, packs all rows with zlib and wraps the parts in chunks; the reader
 * walks the chunks, joins the packed data, unpacks it and strips the filter bytes again. The
 * reader takes only what this writer produces in depth, colour type and filtering, so it is no
 * general PNG reader.
 */
#include "support/index_png.h"

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace tw::testing {
namespace {

const uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// In index order, as the pixels refer to it: a pixel of 6 shows as 170, 85, 0.
const uint8_t COLOURS[16][3] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                                {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                                {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                                {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};

// Highest byte first, as PNG stores numbers: 320 becomes 0, 0, 1, 64.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}
uint32_t get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    // The length counts the data alone, while the CRC covers type and data, so its start is taken
    // after the length is written.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

}  // namespace

bool write_index_png(const std::string& path, const IndexFrame& frame) {
    std::vector<uint8_t> png(SIGNATURE, SIGNATURE + 8), header, palette, raw;
    put32(header, static_cast<uint32_t>(frame.width));
    put32(header, static_cast<uint32_t>(frame.height));
    // Eight bits a pixel, colour type 3 (palette), then compression, filter and interlace all 0.
    header.insert(header.end(), {8, 3, 0, 0, 0});
    for (const auto& c : COLOURS) palette.insert(palette.end(), c, c + 3);
    for (int y = 0; y < frame.height; ++y) {
        raw.push_back(0);
        const uint8_t* row = frame.pixels.data() + static_cast<size_t>(y) * frame.width;
        // Keeps the index inside the 16 palette entries: 17 is stored as 1. The frame must hold
        // width x height pixels.
        for (int x = 0; x < frame.width; ++x) raw.push_back(row[x] & 15);
    }
    // The bound is only room to pack into; compress2 sets size to the bytes used, and packed is
    // cut to that.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(size);
    if (compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) return false;
    packed.resize(size);
    chunk(png, "IHDR", header);
    chunk(png, "PLTE", palette);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", {});
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(out);
}

bool read_index_png(const std::string& path, IndexFrame& frame) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (png.size() < 8 || std::memcmp(png.data(), SIGNATURE, 8) != 0) return false;
    std::vector<uint8_t> packed;
    // Past the signature check the old frame is gone, even when the read fails later.
    frame = IndexFrame{};
    for (size_t p = 8; p + 12 <= png.size();) {
        const uint32_t length = get32(&png[p]);
        // A chunk takes 12 bytes besides its data: length, type and CRC. One that claims more than
        // the file holds ends the read before its data is touched.
        if (p + 12 + length > png.size()) return false;
        const uint8_t* type = &png[p + 4];
        const uint8_t* data = &png[p + 8];
        if (std::memcmp(type, "IHDR", 4) == 0 && length >= 13) {
            frame.width = static_cast<int>(get32(data));
            frame.height = static_cast<int>(get32(data + 4));
            if (data[8] != 8 || data[9] != 3 || data[12] != 0 || frame.width > 4096 || frame.height > 4096)
                return false;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            // PNG allows the packed stream to be split over several IDAT chunks, so they are
            // joined before unpacking.
            packed.insert(packed.end(), data, data + length);
        }
        p += 12 + length;
    }
    // One filter byte and the pixels: a 320 x 200 frame unpacks to 321 x 200 = 64200 bytes, and
    // any other size is refused.
    const size_t stride = static_cast<size_t>(frame.width) + 1;
    std::vector<uint8_t> raw(stride * static_cast<size_t>(frame.height));
    uLongf size = static_cast<uLongf>(raw.size());
    if (frame.width <= 0 ||
        uncompress(raw.data(), &size, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
        size != raw.size())
        return false;
    for (int y = 0; y < frame.height; ++y) {
        if (raw[y * stride] != 0) return false;  // the writer never filters
        frame.pixels.insert(frame.pixels.end(), raw.begin() + static_cast<std::ptrdiff_t>(y * stride + 1),
                            raw.begin() + static_cast<std::ptrdiff_t>((y + 1) * stride));
    }
    return true;
}

}  // namespace tw::testing
