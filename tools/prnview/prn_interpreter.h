#pragma once
// Interprets a printer byte stream (dot-matrix text and bit images, LaserJet text and
// raster graphics) into pages of positioned text runs and dot bitmaps on Letter paper.
// Any byte stream is accepted: unknown codes are skipped, truncated sequences end the
// stream, counts are limited by the bytes that are really there.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tw::prnview {

// Letter paper in points (1/72 inch). The cursor model: x the left edge of the next
// character, y the top of the current print line. A dot-matrix head prints characters and
// bit images from y down; a LaserJet cursor stands on the baseline of the line, 3/4 of the
// line spacing below y, and raster graphics start there.
constexpr double PAGE_WIDTH = 612.0;
constexpr double PAGE_HEIGHT = 792.0;
constexpr double LEFT_MARGIN = 18.0;  // 1/4 inch
constexpr double TOP_MARGIN = 18.0;

// Glyph height of printed text in points: the font size whose capitals are 7 points
// (7 dots of a 9-pin head, about a 12-point typewriter face). Every pitch keeps it, as
// condensed print does on paper: narrower characters, not smaller ones.
constexpr double TEXT_EM = 9.6;

// Characters printed side by side at one pitch; `x`, `y` is the top left of the first
// character cell, `baseline` how far below y the characters stand.
struct TextRun {
    double x = 0, y = 0;
    double pitch = 7.2;     // points per character
    double baseline = 7.0;  // points from y down to the baseline
    std::string utf8;       // the characters, code page 437 translated to Unicode
    int count = 0;          // number of characters
};

// A block of dots: `width` x `height` cells, row by row, 1 for a dot.
struct Bitmap {
    double x = 0, y = 0;
    double dot_width = 1.2, dot_height = 1.0;
    int width = 0, height = 0;
    std::vector<uint8_t> dots;
};

struct Page {
    std::vector<TextRun> text;
    std::vector<Bitmap> images;
};

struct Document {
    std::vector<Page> pages;
};

Document interpret(const uint8_t* data, size_t size);

// UTF-8 text of a code page 437 byte (32 to 255).
const char* cp437_utf8(uint8_t byte);

// All text of a page as lines, for tests and diagnostics: runs sorted by position, each
// line padded with blanks to the runs' columns (column = (x - LEFT_MARGIN) / pitch).
std::string page_text(const Page& page);

}  // namespace tw::prnview
