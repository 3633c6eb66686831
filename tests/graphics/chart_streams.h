#pragma once
// The dot strips of a printed stock chart, read back from its printer stream for the
// tests: the ESC "K" strips of the dot-matrix stream, or the LaserJet raster rows folded
// back into strips of 8.
#include <cstdint>
#include <string>
#include <vector>

#include "support/golden_file.h"

namespace tw::testing {

// A golden chart stream of the chart tests (beside this file, in golden/), which the
// printer stream tests read as well.
inline std::string chart_golden_path(const std::string& name) { return golden_path(__FILE__, name); }

constexpr int STREAM_STRIP_COLUMNS = 480;

// The strips in stream order, each as 480 column bytes (top dot in 0x80).
inline std::vector<std::vector<uint8_t>> stream_strips(const std::string& s) {
    std::vector<std::vector<uint8_t>> strips;
    const std::string dot_matrix = "\x1bK\xe0\x01";
    const std::string raster = "\x1b*b60W";
    for (size_t at = s.find(dot_matrix); at != std::string::npos; at = s.find(dot_matrix, at + 1)) {
        const size_t from = at + dot_matrix.size();
        if (from + STREAM_STRIP_COLUMNS > s.size()) break;
        strips.emplace_back(s.begin() + static_cast<long>(from),
                            s.begin() + static_cast<long>(from + STREAM_STRIP_COLUMNS));
    }
    int row = 0;
    for (size_t at = s.find(raster); at != std::string::npos; at = s.find(raster, at + 1)) {
        if (at + raster.size() + STREAM_STRIP_COLUMNS / 8 > s.size()) break;
        if (row == 0) strips.emplace_back(STREAM_STRIP_COLUMNS, 0);
        for (int x = 0; x < STREAM_STRIP_COLUMNS; ++x)
            if (static_cast<uint8_t>(s[at + raster.size() + x / 8]) & (0x80 >> (x % 8)))
                strips.back()[static_cast<size_t>(x)] |= static_cast<uint8_t>(0x80 >> row);
        row = (row + 1) % 8;
    }
    return strips;
}

}  // namespace tw::testing
