#pragma once
// Golden pictures of graphics frames: colour indices (0..15) stored as an indexed PNG with
// the 16 standard PC colours, so a golden file can be looked at as the picture it is.
// The reader takes back exactly what the writer writes (8-bit indexed, no interlace).
#include <cstdint>
#include <string>
#include <vector>

namespace tw::testing {

struct IndexFrame {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // width x height colour indices, row after row
    bool operator==(const IndexFrame&) const = default;
};

[[nodiscard]] bool write_index_png(const std::string& path, const IndexFrame& frame);
[[nodiscard]] bool read_index_png(const std::string& path, IndexFrame& frame);

}  // namespace tw::testing
